// The leaderboard, where the page is served by the leaderboard server (which
// says so in a header of every file of the site; a plain host is never asked
// for it): the top ten with headings, the rows of this browser's runs marked,
// its latest ranked run's rank even outside the ten; each ranked run to watch
// or share; and the kept best run offered whenever it has not been sent.
// It stands beside the picture, below it, or in an overlay (game.fit()
// chooses): 🏆 or L opens the overlay, pausing play, and Escape closes it.
import * as game from "./game.js";
import * as runs from "./runs.js";
import * as store from "./store.js";

const board = document.getElementById("board");
const rows = board.querySelector("tbody");
const offer = document.getElementById("offer");
const nameField = document.getElementById("name");
const receipt = document.getElementById("receipt");
const yours = document.getElementById("yours");
const closeButton = document.getElementById("board-close");
const openButton = runs.smallButton("\u{1F3C6} Leaderboard", () => open(), "Leaderboard (L)");
const sendButton = runs.smallButton("Send best run", () => showOffer(true));
openButton.hidden = sendButton.hidden = true;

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

function rowOf(run, mine) {
  const row = document.createElement("tr");
  if (mine) row.className = "mine";
  const cells = [run.rank, run.name, store.pad6(run.score), String(run.date).slice(0, 10)];
  for (const [i, text] of cells.entries()) {
    const cell = row.insertCell();
    cell.className = ["rank", "name", "score", "date"][i];
    cell.textContent = text;  // names are the players' own text, never markup
  }
  row.cells[1].title = run.name;
  if (mine) row.cells[1].append(Object.assign(document.createElement("span"), { className: "you", textContent: " (you)" }));
  const label = runs.rankedLabel(run);
  row.insertCell().append(
    runs.smallButton("Watch", () => watchRanked(run), `Watch ${label}`),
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

async function showTable() {
  let top;
  try {
    const response = await fetch("api/top", { cache: "no-store" });
    if (!response.ok) return;
    top = await answerOf(response);
  } catch (e) {
    return;
  }
  if (!Array.isArray(top.runs)) return;
  const mine = new Set(store.sentIds());
  const shown = top.runs.map(run => rowOf(run, mine.has(run.id)));
  // This browser's latest ranked run, where it is not among the ten.
  const latest = store.sentIds().pop();
  yours.textContent = "";
  if (latest !== undefined) {
    let run = top.runs.find(r => r.id === latest);
    if (!run) {
      try {
        const response = await fetch(`api/runs/${latest}`, { cache: "no-store" });
        if (response.ok) run = await answerOf(response);
      } catch (e) {
        // the ten alone
      }
      if (run && run.rank) {
        const gap = document.createElement("tr");
        gap.className = "gap";
        gap.insertCell().textContent = "\u2026";
        shown.push(gap, rowOf(run, true));
      }
    }
    if (run && run.rank) yours.textContent = `Your latest run sent is ${ordinal(run.rank)}.`;
  }
  rows.replaceChildren(...shown);
  if (board.hidden) {
    board.hidden = false;
    openButton.hidden = false;
    runs.showRuns();
    showOffer(false);
  }
  game.fit();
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

// The kept best, when this server has not ranked it; `asked`: the player
// pressed Send best run, so the field takes the focus (in the overlay where
// that is the board's place).
function showOffer(asked) {
  const best = store.keptRun("best");
  const unsent = !board.hidden && best && store.sentId(best.bytes) === undefined;
  sendButton.hidden = !unsent;
  runs.showRuns();
  if (!unsent) {
    offer.hidden = true;
    return;
  }
  document.getElementById("offered").textContent = best.score === null ? "" : store.pad6(best.score);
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
  const name = nameField.value.trim(), best = store.keptRun("best");
  if (!best) return;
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
      method: "POST", body: best.bytes, headers: { "Content-Type": "application/octet-stream" } });
    const answer = await answerOf(response);
    if (!response.ok) {
      const wait = Number(response.headers.get("Retry-After"));
      throw new Error((answer.error || `the server answered ${response.status}`) +
                      (wait > 0 ? `; try again in ${wait} s` : ""));
    }
    store.rememberSent(best.bytes, answer.id);
    said = `${answer.name}'s ${store.pad6(answer.score)} is ranked ${answer.rank}.`;
    offer.hidden = true;
    showOffer(false);
    showTable();
  } catch (e) {
    said = `The run was not ranked: ${e.message}.`;
  }
  receipt.textContent = said;
  game.say(said);
});

game.on("kept", event => { if (event.run === "best") showOffer(false); });

// The table comes once the game runs, so that it never holds up the first
// frame; it is asked for only where the site says the server answers it.
game.on("running", async () => {
  try {
    const page = await fetch("./", { method: "HEAD", cache: "no-store" });
    if (page.headers.get("X-Snowtrek-Leaderboard") !== "api/") return;
  } catch (e) {
    return;  // no network: no table
  }
  runs.addToRuns(sendButton, openButton);
  showTable();
});
