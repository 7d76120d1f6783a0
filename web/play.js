// The games the page starts besides a plain one: today's run (the game with
// --daily, every player on the same presents) and races (--race, up to four
// ghosts' runs written into the game's files). Either is a fresh start of the
// page, as watching is: what to start waits in sessionStorage across the
// reload, and Play again starts the same again. While one plays, a line under
// the picture names the day, and each ghost with its score and the gap.
import * as game from "./game.js";
import * as store from "./store.js";

export const mostGhosts = 4;
const modeLine = document.getElementById("mode");
const dayLine = document.getElementById("day-line");
const raceLine = document.getElementById("race-line");

// The leaderboard's today, where a server answers: a day's run is that day's,
// whatever the browser's clock says; else the game's own clock decides.
let serverDay = "";
export function setToday(day) {
  if (!store.isDay(day)) return;
  serverDay = day;
  if (game.game.daily) showDay(game.game.daily);
}
// (Date.now, as the game's own clock reads it.)
export const today = () => serverDay || new Date(Date.now()).toISOString().slice(0, 10);

// ---- starting ----

// Starts the page again on `start` ({daily} or {ghosts}).
function startAfresh(start) {
  const trouble = store.keepStart(start);
  if (trouble) return game.say(`This browser cannot hold the game to start (${trouble}).`);
  location.reload();
}
export const playDaily = () => startAfresh({ daily: serverDay });

// ghosts: [{name, label, bytes}], the first one's start the player's. A run
// the game's reader refuses is said, and the game plays on.
export function race(ghosts) {
  for (const ghost of ghosts) {
    const read = game.readRun(ghost.bytes);
    if (read && read.trouble) return game.say(`SNOWTREK cannot race ${ghost.label}: ${read.trouble}.`);
  }
  startAfresh({ ghosts: ghosts.slice(0, mostGhosts) });
}

// What this start plays, for the line and for Play again.
let started = null;
function startKept(start) {
  started = start;
  if (start.ghosts) {
    const files = Object.fromEntries(start.ghosts.map((g, i) => [`/ghost-${i + 1}.snowtrek-replay`, g.bytes]));
    game.startWith(["--race", ...Object.keys(files)], files);
    showRace({ run: 0, ghosts: start.ghosts.map(() => ({ score: 0, running: true })) });
  } else {
    game.startWith(start.daily ? ["--daily", start.daily] : ["--daily"]);
  }
}
// Called before the game starts: true when a day's run or a race was kept for it.
export function prepareKept() {
  const start = store.takeStart();
  if (start) startKept(start);
  return !!start;
}
// A race a link names, its ghosts fetched: it starts without a reload.
export const raceAtStart = ghosts => startKept({ ghosts: ghosts.slice(0, mostGhosts) });
game.beforePlayAgain.push(() => { if (started) store.keepStart(started); });
// A start the game refuses (a ghost's run it cannot play) is said over a plain
// game. (The runtime also ends, with no status, some time after a game has.)
game.on("refused", event => {
  if (!started || event.handled || game.game.playing || game.game.ended) return;
  event.handled = true;
  const what = started.ghosts ? "race these runs" : "play the day's run";
  store.keepNotice(`SNOWTREK cannot ${what}: ${event.said || "status " + event.status}.`);
  location.reload();
});

// ---- the line while it plays ----

const minus = "\u2212";
function gapText(gap, name) {
  if (gap === 0) return `level with ${name}`;
  return `${gap > 0 ? "+" : minus}${Math.abs(gap).toLocaleString("en")} on ${name}`;
}
function showRace(event) {
  if (!started || !started.ghosts || !Array.isArray(event.ghosts)) return;
  const parts = [`you ${store.pad6(event.run)}`];
  for (const [i, ghost] of event.ghosts.entries()) {
    const name = started.ghosts[i] ? started.ghosts[i].name : "the ghost";
    parts.push(`${name} ${store.pad6(ghost.score)}, ${gapText(event.run - ghost.score, name)}` +
               (ghost.running ? "" : ", ended"));
  }
  raceLine.textContent = parts.join(" \u00B7 ");
  showLine();
}
function showDay(day) {
  dayLine.textContent = day === today() ? `Today's run, ${day}` : `The day's run of ${day}`;
  showLine();
}
function showLine() {
  const shown = !!(dayLine.textContent || raceLine.textContent);
  if (modeLine.hidden === !shown) return;
  modeLine.hidden = !shown;
  game.fit();
}
game.on("*", event => {
  if (event.state !== "playing" && event.state !== "paused") return;
  if (event.daily && !dayLine.textContent.endsWith(event.daily)) showDay(event.daily);
  if (event.ghosts) showRace(event);
});
