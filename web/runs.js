// The page's runs: the best, the last and the day's best run this browser
// keeps, watched in the canvas, raced, saved as files, shared by a link, and
// files and links opened to watch or race. Watching is a fresh start of the
// game, as Play again is: the run's bytes wait in sessionStorage across a
// reload (or come in the page's link), and the game starts with --watch on them.
import * as game from "./game.js";
import * as play from "./play.js";
import * as store from "./store.js";

const runsLine = document.getElementById("runs");
const watched = document.getElementById("watched");
// A run of one's own travels inside its link, without its state hashes (the
// game makes them again as it plays it), up to this many characters of
// base64url; a longer one is offered as a file.
export const longestLink = 1000;

export function smallButton(text, action, label) {
  const button = document.createElement("button");
  button.type = "button";
  button.textContent = text;
  if (label) button.setAttribute("aria-label", label);
  button.addEventListener("click", action);
  return button;
}

// ---- watching ----

// Starts the page again to watch `bytes`, first asking the game's reader: a
// file it refuses is said under the picture, and the game plays on.
export function watch(label, bytes) {
  const read = game.readRun(bytes);
  if (read && read.trouble) return game.say(`SNOWTREK cannot play ${label}: ${read.trouble}.`);
  const trouble = store.keepForWatching(label, bytes);
  if (trouble) return game.say(`This browser cannot hold the run to watch it (${trouble}).`);
  location.reload();
}

let watching = null;
function watchAtStart(label, bytes) {
  watching = { label };
  document.body.classList.add("watching");
  watched.textContent = label;
  game.startWatching(bytes);
}

// A ranked run from the leaderboard: its row, then its file.
export async function fetchRanked(id) {
  const answer = await fetch(`api/runs/${encodeURIComponent(id)}`, { cache: "no-store" });
  const run = /json/.test(answer.headers.get("Content-Type") || "") ? await answer.json() : {};
  if (!answer.ok) throw new Error(run.error || `the server answered ${answer.status}`);
  const file = await fetch(`api/runs/${encodeURIComponent(id)}/replay`, { cache: "no-store" });
  if (!file.ok) throw new Error(`the server answered ${file.status}`);
  return { name: run.name, label: rankedLabel(run), bytes: new Uint8Array(await file.arrayBuffer()) };
}
export const rankedLabel = run => `${run.name}'s run, rank ${run.rank}`;

// What the link names: #run=42 a ranked run, #r=... a run carried inside it,
// #race=42 or #race=42,57 ranked runs to race.
function linked() {
  const m = /^#(run|r|race)=(.+)$/.exec(location.hash);
  return m && { kind: m[1], value: m[2] };
}
const rankedId = /^[0-9]{1,18}$/;
// Runs named by the page's link, fetched or decoded; the link is taken, so
// that Play again plays.
async function startLinked(link) {
  history.replaceState(null, "", location.pathname + location.search);
  if (link.kind === "race") {
    try {
      const ids = link.value.split(",");
      if (ids.length > play.mostGhosts || !ids.every(id => rankedId.test(id)))
        throw new Error(`the link names no ranked runs, or more than ${play.mostGhosts}`);
      const ghosts = [];
      for (const id of ids) ghosts.push(await fetchRanked(id));
      play.raceAtStart(ghosts);
    } catch (e) {
      return `The linked runs cannot be raced: ${e.message}.`;
    }
    return "";
  }
  try {
    if (link.kind === "r") return watchAtStart("the shared run", store.bytesOfBase64Url(link.value));
    if (!rankedId.test(link.value)) throw new Error("the link names no run");
    const { label, bytes } = await fetchRanked(link.value);
    watchAtStart(label, bytes);
  } catch (e) {
    return `The linked run cannot be watched: ${e.message}.`;
  }
  return "";
}

// What the game starts with: a run kept across the reload, a day's run or a
// race kept so, or a link's; and a line left by the page before it started again.
export async function prepare() {
  const said = store.takeNotice() || "";
  const kept = store.takeWatching();
  if (kept) {
    watchAtStart(kept.label, kept.bytes);
    return said;
  }
  if (play.prepareKept()) return said;
  const link = linked();
  return (link && await startLinked(link)) || said;
}

// A link opened while the page runs: a game in progress is lost only when the
// player says so.
addEventListener("hashchange", () => {
  const link = linked();
  if (!link) return;
  const what = link.kind === "race" ? "race the linked runs" : "watch the linked run";
  if (game.game.playing && !game.game.ended && !watching &&
      !confirm(`Leave the game in progress to ${what}?`)) {
    history.replaceState(null, "", location.pathname + location.search);
    return;
  }
  location.reload();
});

game.on("*", event => {
  if (!watching || !["watching", "paused", "ended"].includes(event.state)) return;
  const state = event.state === "ended" ? "ended" : `${event.speed}x${event.state === "paused" ? ", paused" : ""}`;
  watched.textContent = `${watching.label}: ${state}`;
  if (event.state !== "ended" || game.game.ended) return;
  if (!game.game.playing && event.trouble) {
    // Refused before its first tick (a link's run): said over a fresh game.
    watching.refused = `SNOWTREK cannot play ${watching.label}: ${event.trouble}.`;
    return;
  }
  game.gameOver(event.trouble ? `The replay went astray: ${event.trouble}. ` : "The replay has ended. ");
});
game.on("refused", event => {
  if (!watching || !watching.refused) return;
  event.handled = true;
  store.keepNotice(watching.refused);
  location.reload();
});
game.on("over", () => { if (watching && !game.game.ended) game.gameOver("You left the replay. "); });

// ---- the kept runs: watch, save, share, open ----

const fileInput = Object.assign(document.createElement("input"),
                                { type: "file", accept: ".snowtrek-replay", hidden: true });
fileInput.setAttribute("aria-label", "Open a run");
document.body.appendChild(fileInput);

// A kept run as a file named by its date (the header's, in the player's time)
// and score: 2026-12-17-1432-001600.snowtrek-replay.
function runFileName(bytes, score) {
  let name = "snowtrek";
  const read = game.readRun(bytes);
  const d = new Date(read && !read.trouble ? read.date * 1000 : NaN);
  const two = n => String(n).padStart(2, "0");
  if (!isNaN(d))
    name = `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}-${two(d.getHours())}${two(d.getMinutes())}`;
  if (score !== null) name += "-" + store.pad6(score);
  return name + ".snowtrek-replay";
}

function saveRun(which) {
  const kept = store.keptRun(which);
  if (!kept) return;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([kept.bytes], { type: "application/octet-stream" }));
  link.download = runFileName(kept.bytes, kept.score);
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// A link: the Web Share API on a phone, else the clipboard, said either way.
export async function share(title, url) {
  try {
    if (game.touch && navigator.share) {
      await navigator.share({ title, url });
      return;
    }
    await navigator.clipboard.writeText(url);
    game.say(`Link copied: ${url}`);
  } catch (e) {
    if (e.name !== "AbortError") game.say(`The link, to copy: ${url}`);
  }
}
export const linkTo = fragment => location.origin + location.pathname + location.search + "#" + fragment;

function shareBest() {
  const kept = store.keptRun("best");
  if (!kept) return;
  const carried = store.base64UrlOf(game.linkOfRun(kept.bytes) || kept.bytes);
  if (carried.length > longestLink) {
    game.say(`This run is too long for a link (${carried.length} characters): share the file Save best run gives.`);
    return;
  }
  share("A SNOWTREK run", linkTo("r=" + carried));
}

// A file from the player's disk, to watch; the game itself judges what is in it.
function openRun(file) {
  if (!file) return;
  if (file.size > game.largestRun()) {
    game.say(`${file.name} is no SNOWTREK run: it is larger than any replay (${game.kb(file.size)}).`);
    return;
  }
  file.arrayBuffer().then(buffer => watch(file.name, new Uint8Array(buffer)),
    e => game.say(`${file.name} could not be read: ${e.message}.`));
}
fileInput.addEventListener("change", () => {
  openRun(fileInput.files[0]);
  fileInput.value = "";
});
game.canvas.addEventListener("dragover", event => {
  if ([...event.dataTransfer.types].includes("Files")) event.preventDefault();
});
game.canvas.addEventListener("drop", event => {
  event.preventDefault();
  openRun(event.dataTransfer.files[0]);
});

// On a phone held sideways the picture takes the whole height: the runs' line
// waits in an overlay that the touch buttons' ☰ opens (pausing play), and
// closes as soon as one of its buttons is pressed, or on Escape.
const padButton = document.querySelector("#touch button.runs");
function closeRunsPanel() {
  if (!document.body.classList.contains("runs-open")) return false;
  document.body.classList.remove("runs-open");
  return true;
}
padButton.addEventListener("click", () => {
  if (closeRunsPanel()) return;
  game.pause();
  document.body.classList.add("runs-open");
  runsLine.querySelector("button").focus();
});
runsLine.addEventListener("click", event => { if (event.target.closest("button")) closeRunsPanel(); }, true);
game.overlays.push(() => closeRunsPanel() && (game.canvas.focus(), true));

// Buttons the board adds to the runs' line (Send best run, the board's own).
const extra = [];
export function addToRuns(...buttons) {
  extra.push(...buttons);
  showRuns();
}

// The day's best as the line names it: today's, or an earlier day's.
export const dayRunName = kept => (!kept.day || kept.day === play.today() ? "today's run" : `the run of ${kept.day}`);

export function showRuns() {
  const parts = [smallButton("Today's run", play.playDaily, "Play today's run")];
  const best = store.keptRun("best"), last = store.keptRun("last"), daily = store.keptRun("daily");
  if (best) parts.push(smallButton("Watch best run", () => watch("the best run", best.bytes)),
                       smallButton("Race best run", () => play.race([{ name: "your best", label: "your best run", bytes: best.bytes }])),
                       smallButton("Save best run", () => saveRun("best")),
                       smallButton("Share best run", shareBest));
  if (daily) parts.push(smallButton(`Watch ${dayRunName(daily)}`, () => watch(dayRunName(daily), daily.bytes)),
                        smallButton(`Save ${dayRunName(daily)}`, () => saveRun("daily")));
  if (last) parts.push(smallButton("Save last run", () => saveRun("last")));
  parts.push(smallButton("Open a run\u2026", () => fileInput.click()));
  runsLine.replaceChildren(...parts, ...extra.filter(button => !button.hidden));
  game.fit();
}
game.on("kept", event => {
  store.keepRun(event.run, event.bytes, event.score, event.run === "daily" ? game.game.daily : "");
  showRuns();
});
showRuns();
