// The leaderboard, where the page is served by the leaderboard server (which
// says so in a header of every file of the site; a plain host is never asked
// for it): the top ten of all time or of today with headings, the rows of this
// browser's runs marked, its latest ranked run's rank even outside the ten
// ("57th of 1,234") with the rows around it; each ranked run to watch, race or
// share, and a race list that starts up to four ghosts together; and the kept
// best run and today's run offered whenever they have not been sent.
// It stands beside the picture, below it, or in an overlay (game.fit()
// chooses): 🏆 or L opens the overlay, pausing play, and Escape closes it.
import * as game from "./game.js";
import * as play from "./play.js";
import * as runs from "./runs.js";
import * as store from "./store.js";

const board = document.getElementById("board");
const rows = board.querySelector("tbody");
const offer = document.getElementById("offer");
const nameField = document.getElementById("name");
const receipt = document.getElementById("receipt");
const yours = document.getElementById("yours");
const closeButton = document.getElementById("board-close");
const title = document.getElementById("board-title");
const tabs = { all: document.getElementById("tab-all"), today: document.getElementById("tab-today") };
const openButton = runs.smallButton("\u{1F3C6} Leaderboard", () => open(), "Leaderboard (L)");
const sendButtons = { best: runs.smallButton("Send best run", () => showOffer(true, "best")),
                      daily: runs.smallButton("Send today's run", () => showOffer(true, "daily")) };
openButton.hidden = sendButtons.best.hidden = sendButtons.daily.hidden = true;
// Rows shown on each side of the player's run when it is outside the ten.
const around = 2;

const ordinal = n => {
  const tens = n % 100, ones = n % 10;
  const suffix = tens >= 11 && tens <= 13 ? "th" : ones === 1 ? "st" : ones === 2 ? "nd" : ones === 3 ? "rd" : "th";
  return n.toLocaleString("en") + suffix;
};

async function answerOf(response) {
  const type = response.headers.get("Content-Type") || "";
  return /json/.test(type) ? response.json().catch(() => ({})) : {};
}

// ---- the table ----

// A run's name for buttons and lines: "Ivy's run, rank 3" (today: "rank 3 today").
const labelOf = (run, table) => runs.rankedLabel(run) + (table === "today" ? " today" : "");

function rowOf(run, mine, table) {
  const row = document.createElement("tr");
  if (mine) row.className = "mine";
  // The date as month and day (the year in its title): three buttons share the row.
  const cells = [run.rank, run.name, store.pad6(run.score), String(run.date).slice(5, 10)];
  for (const [i, text] of cells.entries()) {
    const cell = row.insertCell();
    cell.className = ["rank", "name", "score", "date"][i];
    cell.textContent = text;  // names are the players' own text, never markup
  }
  row.cells[1].title = run.name;
  row.cells[3].title = String(run.date).slice(0, 10);
  if (mine) row.cells[1].append(Object.assign(document.createElement("span"), { className: "you", textContent: " (you)" }));
  const label = labelOf(run, table);
  const raceButton = runs.smallButton("Race", () => pickRanked(run, label), `Race ${label}`);
  raceButton.dataset.pick = "run " + run.id;
  raceButton.setAttribute("aria-pressed", String(picked(raceButton.dataset.pick)));
  row.insertCell().append(
    runs.smallButton("Watch", () => watchRanked(run), `Watch ${label}`), raceButton,
    runs.smallButton("Share", () => runs.share(`SNOWTREK: ${label}`, runs.linkTo("run=" + run.id)), `Share ${label}`));
  return row;
}

async function watchRanked(run) {
  try {
    const { label, bytes } = await runs.fetchRanked(run.id);
    runs.watch(label, bytes);
  } catch (e) {
    game.say(`${runs.rankedLabel(run)} could not be fetched: ${e.message}.`);
  }
}

async function getJson(path) {
  try {
    const response = await fetch(path, { cache: "no-store" });
    return response.ok ? await answerOf(response) : null;
  } catch (e) {
    return null;
  }
}

// The tables as last fetched: {runs, count, day}, null where the server gave none.
const tables = { all: null, today: null };
let shownTable = "all";

// The player's run in `table`: its id and where to ask for the rows around it.
function yoursIn(table) {
  if (table === "all") return { id: store.sentIds().pop(), around: "api/top" };
  const day = tables.today && tables.today.day;
  return { id: day ? store.sentOnDay(day) : undefined, around: `api/daily/${day}` };
}

// The rows of `table`, and below them the player's own run where it is not
// among them, with the rows around it.
async function rowsOf(table) {
  const top = tables[table];
  const mine = new Set(store.sentIds());
  const shown = top.runs.map(run => rowOf(run, mine.has(run.id), table));
  const { id, around: aroundPath } = yoursIn(table);
  if (id === undefined) return { shown, said: "" };
  let rank = 0, of = top.count;
  const inTop = top.runs.find(r => r.id === id);
  if (inTop) {
    rank = inTop.rank;
  } else {
    const run = await getJson(`api/runs/${id}`);
    // A day's table ranks each name's best run of the day (dailyBest, its id),
    // which may be another run of the same name.
    if (run) [rank, of] = table === "all" ? [run.rank, run.of || of] : [run.dailyRank, run.dailyOf || of];
    const placed = table === "today" && run && Number.isInteger(run.dailyBest) ? run.dailyBest : id;
    if (rank) {
      const near = await getJson(`${aroundPath}?around=${placed}&n=${around}`);
      // A server that cannot tell the rows around gives the run's own row alone.
      const rows = near && Array.isArray(near.runs) && near.runs.some(r => r.id === placed) ? near.runs : [{ ...run, rank }];
      const below = rows.filter(r => !top.runs.some(t => t.id === r.id));
      const gap = document.createElement("tr");
      gap.className = "gap";
      gap.insertCell().textContent = "\u2026";
      if (below.length) shown.push(gap, ...below.map(r => rowOf(r, mine.has(r.id), table)));
    }
  }
  if (!rank) return { shown, said: "" };
  const place = ordinal(rank) + (Number.isInteger(of) && of > 0 ? ` of ${of.toLocaleString("en")}` : "");
  return { shown, said: table === "all" ? `Your latest run sent is ${place}.` : `Your run today is ${place}.` };
}

async function fetchTables() {
  const [all, today] = await Promise.all([getJson("api/top"), getJson("api/daily")]);
  tables.all = all && Array.isArray(all.runs) ? all : null;
  tables.today = today && Array.isArray(today.runs) ? today : null;
  if (tables.today) play.setToday(tables.today.day);
}

async function showTable() {
  await fetchTables();
  if (!tables.all) return;
  if (!tables.today) shownTable = "all";
  tabs.today.hidden = !tables.today;
  await drawTable();
  if (board.hidden) {
    board.hidden = false;
    openButton.hidden = false;
    showOffer(false);
  }
  runs.showRuns();
  drawPicks();
  game.fit();
}

async function drawTable() {
  const table = shownTable;
  const { shown, said } = await rowsOf(table);
  if (table !== shownTable) return;  // another tab was chosen meanwhile
  for (const [name, tab] of Object.entries(tabs)) tab.setAttribute("aria-pressed", String(name === table));
  title.textContent = table === "all" ? "Leaderboard: the top ten" : `Today's top ten, ${tables.today.day}`;
  rows.replaceChildren(...shown);
  yours.textContent = said;
  game.fit();
}
for (const [name, tab] of Object.entries(tabs))
  tab.addEventListener("click", () => {
    shownTable = name;
    drawTable();
  });

// ---- the race list: up to four ghosts, raced together ----

// Each pick: {key, label, name, fetch: async () => bytes}; the first one's
// start is the player's.
const picks = [];
const picksList = document.getElementById("race-picks");
const picksSaid = document.getElementById("race-said");
const picked = key => picks.some(p => p.key === key);

function togglePick(pick) {
  const at = picks.findIndex(p => p.key === pick.key);
  if (at >= 0) picks.splice(at, 1);
  else if (picks.length < play.mostGhosts) picks.push(pick);
  else return game.say(`A race holds ${play.mostGhosts} ghosts at most: take one off first.`);
  drawPicks();
}
const pickRanked = (run, label) => togglePick({ key: "run " + run.id, label, name: run.name,
                                                fetch: async () => (await runs.fetchRanked(run.id)).bytes });
function pickBest() {
  const best = store.keptRun("best");
  if (best) togglePick({ key: "best", label: "your best run", name: "your best", fetch: async () => best.bytes });
}
const leader = () => tables.today && tables.today.runs[0];
const bestButton = runs.smallButton("Add your best run", pickBest);
const leaderButton = runs.smallButton("Add today's leader", () => pickRanked(leader(), labelOf(leader(), "today")));
const startButton = runs.smallButton("Start the race", () => racePicks());
const clearButton = runs.smallButton("Clear", () => { picks.length = 0; drawPicks(); }, "Clear the race list");
document.getElementById("race-buttons").append(startButton, bestButton, leaderButton, clearButton);

function drawPicks() {
  for (const button of rows.querySelectorAll("button[data-pick]"))
    button.setAttribute("aria-pressed", String(picked(button.dataset.pick)));
  document.getElementById("race-list").hidden = picks.length === 0;
  picksList.replaceChildren(...picks.map(pick => {
    const item = document.createElement("li");
    item.textContent = pick.label + " ";
    item.append(runs.smallButton("\u00D7", () => togglePick(pick), `Take ${pick.label} off the race`));
    return item;
  }));
  picksSaid.textContent = picks.length ? `${picks.length} of ${play.mostGhosts} ghosts to race` : "";
  const full = picks.length >= play.mostGhosts;
  bestButton.hidden = full || picked("best") || !store.keptRun("best");
  leaderButton.hidden = full || !leader() || picked("run " + leader().id);
  game.fit();
}

// Fetches every pick's run and starts the race; a run that cannot be fetched is said.
async function racePicks() {
  const ghosts = [];
  for (const pick of picks) {
    try {
      ghosts.push({ name: pick.name, label: pick.label, bytes: await pick.fetch() });
    } catch (e) {
      return game.say(`${pick.label} could not be fetched: ${e.message}.`);
    }
  }
  if (ghosts.length) play.race(ghosts);
}

// ---- the overlay ----

const isOverlay = () => game.boardPlace === "overlay";
// Open, the overlay is a dialog: Tab goes round its controls until it closes.
function showOverlay(shown) {
  document.body.classList.toggle("board-open", shown);
  game.dialog.element = shown ? board : null;
  if (shown) board.setAttribute("role", "dialog"), board.setAttribute("aria-modal", "true");
  else board.removeAttribute("role"), board.removeAttribute("aria-modal");
}
function open() {
  if (board.hidden) return;
  if (isOverlay()) {
    game.pause();
    showOverlay(true);
  }
  (board.querySelector("tbody button") || closeButton).focus();
}
function close() {
  if (!document.body.classList.contains("board-open")) return false;
  showOverlay(false);
  game.canvas.focus();
  return true;
}
game.overlays.push(close);
closeButton.addEventListener("click", close);
game.onKey("l", () => (document.body.classList.contains("board-open") ? close() : open()));

// ---- the offer ----

// A kept run the server would rank and has not: the best always, the day's
// best while its day lasts and a day's grace after (the server's rule).
const graceDays = 1;
function sendable(which) {
  const kept = store.keptRun(which);
  if (!kept || board.hidden || store.sentId(kept.bytes) !== undefined) return null;
  if (which === "daily" && kept.day && Date.parse(play.today()) - Date.parse(kept.day) > graceDays * 86400000) return null;
  return kept;
}
// The run the form offers: "best" or "daily".
let offering = "best";
const offerWhat = { best: () => "Your best run", daily: kept => runs.dayRunName(kept).replace(/^t/, "T") };

// The kept runs not yet ranked, each with its button; the form offers the one
// asked for (`asked`: the player pressed its Send button, so the field takes
// the focus, in the overlay where that is the board's place), else the first.
function showOffer(asked, which) {
  const kept = { best: sendable("best"), daily: sendable("daily") };
  for (const [name, button] of Object.entries(sendButtons)) button.hidden = !kept[name];
  if (kept.daily) sendButtons.daily.textContent = `Send ${runs.dayRunName(kept.daily)}`;
  runs.showRuns();
  if (which && kept[which]) offering = which;
  else if (!kept[offering]) offering = kept.best ? "best" : "daily";
  const run = kept[offering];
  if (!run) {
    offer.hidden = true;
    return;
  }
  document.getElementById("offer-what").textContent = offerWhat[offering](run);
  document.getElementById("offered").textContent = run.score === null ? "" : store.pad6(run.score);
  if (offer.hidden) nameField.value = store.savedName();
  offer.hidden = false;
  if (!asked) return;
  if (isOverlay()) {
    game.pause();
    showOverlay(true);
  }
  nameField.focus();
}
document.getElementById("not-now").addEventListener("click", () => {
  offer.hidden = true;
  close() || game.canvas.focus();
});
// Typing a name holds a running game.
nameField.addEventListener("focus", game.pause);

offer.addEventListener("submit", async event => {
  event.preventDefault();
  const name = nameField.value.trim(), run = store.keptRun(offering);
  if (!run) return;
  if (!name) {
    game.say("The run needs a name: type one, not only spaces.");
    nameField.focus();
    return;
  }
  store.saveName(name);
  receipt.textContent = "sending\u2026";
  let said;
  try {
    const response = await fetch("api/runs?name=" + encodeURIComponent(name), {
      method: "POST", body: run.bytes, headers: { "Content-Type": "application/octet-stream" } });
    const answer = await answerOf(response);
    if (!response.ok) {
      const wait = Number(response.headers.get("Retry-After"));
      throw new Error((answer.error || `the server answered ${response.status}`) +
                      (wait > 0 ? `; try again in ${wait} s` : ""));
    }
    store.rememberSent(run.bytes, answer.id, answer.day);
    said = `${answer.name}'s ${store.pad6(answer.score)} is ranked ${answer.rank}` +
           (answer.dailyRank ? `, and ${ordinal(answer.dailyRank)} on ${answer.day}.` : ".");
    // A day's run sent shows its day's table.
    if (answer.dailyRank && tables.today && answer.day === tables.today.day) shownTable = "today";
    offer.hidden = true;
    showOffer(false);
    showTable();
  } catch (e) {
    said = `The run was not ranked: ${e.message}.`;
  }
  receipt.textContent = said;
  game.say(said);
});

game.on("kept", event => {
  if (event.run !== "best" && event.run !== "daily") return;
  showOffer(false);
  drawPicks();  // a best to add to the race list
});

// The table comes once the game runs, so that it never holds up the first
// frame; it is asked for only where the site says the server answers it.
game.on("running", async () => {
  try {
    const page = await fetch("./", { method: "HEAD", cache: "no-store" });
    if (page.headers.get("X-Snowtrek-Leaderboard") !== "api/") return;
  } catch (e) {
    return;  // no network: no table
  }
  runs.addToRuns(sendButtons.best, sendButtons.daily, openButton);
  showTable();
});
