// The page's runs: the best and the last run this browser keeps (the game
// writes them to localStorage as base64, src/backend/web.cpp), watched in the
// canvas, saved as files, and files opened to watch; and, where the page is
// served by the leaderboard server, the top ten beside the game and the best
// run offered to it. Loaded after the page's own script, whose names it uses.
//
// Watching is a fresh start of the game, as Play again is: the run's bytes wait
// in sessionStorage across a reload, and the game starts with --watch on them,
// written into its file system before main.
"use strict";

const runKey = which => "snowtrek.run." + which;
const watchKey = "snowtrek.watch";
const watchFile = "/watched.snowtrek-replay";
const largestRun = 1 << 20;  // the game refuses larger files unread
const pad6 = n => String(n).padStart(6, "0");

const base64Of = bytes => {
  let text = "";
  for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
  return btoa(text);
};
const bytesOf = base64 => Uint8Array.from(atob(base64), c => c.charCodeAt(0));

// A browser that refuses storage throws on the mere mention of it.
function stored(area, key) {
  try {
    return window[area].getItem(key);
  } catch (e) {
    return null;
  }
}

// ---- watching ----

// The run this page was loaded to watch, taken at once so that the next
// reload plays.
let watching = null;
try {
  const kept = stored("sessionStorage", watchKey);
  if (kept !== null) {
    sessionStorage.removeItem(watchKey);
    watching = JSON.parse(kept);
  }
} catch (e) {
  console.warn("SNOWTREK: the run to watch was lost: " + e.message);
  watching = null;
}

// Loads the page again to watch `run` (base64); a browser that will not keep
// it across the reload says so, and the game plays on.
function watch(label, run) {
  try {
    sessionStorage.setItem(watchKey, JSON.stringify({ label, run }));
  } catch (e) {
    notice.textContent = `This browser cannot hold the run to watch it (${e.message}).`;
    return;
  }
  location.reload();
}

if (watching) {
  document.body.classList.add("watching");
  document.getElementById("watched").textContent = watching.label;
  Module.arguments = ["--watch", watchFile];
  Module.preRun = [() => Module.FS.writeFile(watchFile, bytesOf(watching.run))];
  // The viewer names what it refuses, or where a run went astray, on stderr.
  let trouble = "";
  const printErr = Module.printErr;
  Module.printErr = text => {
    if (text.startsWith(`snowtrek: ${watchFile}: `)) trouble = text.slice(`snowtrek: ${watchFile}: `.length);
    printErr(text);
  };
  // A file the game refuses ends it before it starts.
  const onExit = Module.onExit;
  Module.onExit = status => {
    if (status === 0) return;
    if (!trouble) return onExit(status);
    fail(`SNOWTREK cannot play ${watching.label}: ${trouble}.`, true, "Play");
  };
  // The viewer shows no status: its first title is where the page takes up a
  // running game (the sound, the page left, the table).
  let titled = false;
  Module.onTitle = title => {
    if (!titled) titled = true, Module.onStatus(false, 0);
    const state = title.replace(/^SNOWTREK replay, /, "");
    document.getElementById("watched").textContent = `${watching.label}: ${state}`;
    if (state === "ended" && !ended)
      gameOver(trouble ? `The replay went astray: ${trouble}. ` : "The replay has ended. ");
  };
  Module.onGameOver = () => gameOver(ended ? notice.firstChild.textContent : "You left the replay. ");
}

// ---- the kept runs: watch, save, open ----

const runsLine = document.getElementById("runs");
const fileInput = Object.assign(document.createElement("input"),
                                { type: "file", accept: ".snowtrek-replay", hidden: true });
document.body.appendChild(fileInput);

function smallButton(text, action) {
  const button = document.createElement("button");
  button.textContent = text;
  button.addEventListener("click", event => {
    event.currentTarget.blur();  // keys go back to the game
    canvas.focus();
    action();
  });
  return button;
}

// A kept run as a file named by its date (the header's, bytes 36 to 43, in the
// player's time) and score: 2026-12-17-1432-001600.snowtrek-replay.
function runFileName(bytes, score) {
  let name = "snowtrek";
  if (bytes.length >= 44) {
    const d = new Date(Number(new DataView(bytes.buffer).getBigInt64(36, true)) * 1000);
    const two = n => String(n).padStart(2, "0");
    if (!isNaN(d))
      name = `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}-${two(d.getHours())}${two(d.getMinutes())}`;
  }
  if (/^[0-9]{1,10}$/.test(score || "")) name += "-" + pad6(score);
  return name + ".snowtrek-replay";
}

function saveRun(which) {
  const kept = stored("localStorage", runKey(which));
  if (!kept) return;
  const bytes = bytesOf(kept);
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  link.download = runFileName(bytes, stored("localStorage", runKey(which) + ".score"));
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// A file from the player's disk, to watch; the game itself judges what is in it.
function openRun(file) {
  if (!file) return;
  if (file.size > largestRun) {
    notice.textContent = `${file.name} is no SNOWTREK run: it is larger than any replay (${kb(file.size)}).`;
    return;
  }
  file.arrayBuffer().then(buffer => watch(file.name, base64Of(new Uint8Array(buffer))),
    e => { notice.textContent = `${file.name} could not be read: ${e.message}.`; });
}
fileInput.addEventListener("change", () => {
  openRun(fileInput.files[0]);
  fileInput.value = "";
});
canvas.addEventListener("dragover", event => {
  if ([...event.dataTransfer.types].includes("Files")) event.preventDefault();
});
canvas.addEventListener("drop", event => {
  event.preventDefault();
  openRun(event.dataTransfer.files[0]);
});

function showRuns() {
  const parts = [];
  const best = stored("localStorage", runKey("best")), last = stored("localStorage", runKey("last"));
  if (best) parts.push(smallButton("Watch best run", () => watch("the best run", best)),
                       smallButton("Save best run", () => saveRun("best")));
  if (last) parts.push(smallButton("Save last run", () => saveRun("last")));
  parts.push(smallButton("Open a run\u2026", () => fileInput.click()));
  runsLine.replaceChildren(...parts);
  fit();
}
showRuns();

// ---- the leaderboard ----

// Where the page is served by the leaderboard server; a plain host answers
// api/top with an error or a page, and a page without a network not at all:
// then there is no table and nothing to say.
const boardRows = board.querySelector("tbody");
const offer = document.getElementById("offer");
const nameField = document.getElementById("name");
const receipt = document.getElementById("receipt");

async function answerOf(response) {
  const type = response.headers.get("Content-Type") || "";
  return /json/.test(type) ? response.json() : {};
}

async function showBoard() {
  let top;
  try {
    const response = await fetch("api/top", { cache: "no-store" });
    if (!response.ok) return;
    top = await answerOf(response);
  } catch (e) {
    return;
  }
  if (!Array.isArray(top.runs)) return;
  boardRows.replaceChildren(...top.runs.map(run => {
    const row = document.createElement("tr");
    const cells = [run.rank, run.name, pad6(run.score), String(run.date).slice(0, 10)];
    for (const [i, text] of cells.entries()) {
      const cell = row.insertCell();
      cell.className = ["rank", "name", "score", "date"][i];
      cell.textContent = text;  // names are the players' own text, never markup
    }
    row.insertCell().appendChild(smallButton("watch", () => watchRanked(run)));
    return row;
  }));
  if (board.hidden) {
    board.hidden = false;
    fit();
  }
}

async function watchRanked(run) {
  const label = `${run.name}'s run, rank ${run.rank}`;
  try {
    const response = await fetch(`api/runs/${encodeURIComponent(run.id)}/replay`, { cache: "no-store" });
    if (!response.ok) throw new Error(`the server answered ${response.status}`);
    watch(label, base64Of(new Uint8Array(await response.arrayBuffer())));
  } catch (e) {
    receipt.textContent = `${label} could not be fetched: ${e.message}.`;
  }
}

// A game that made the best score offers its run, under the name given last.
function offerBest(score) {
  if (board.hidden) return;
  document.getElementById("offered").textContent = pad6(score);
  nameField.value = stored("localStorage", "snowtrek.name") || "";
  receipt.textContent = "";
  offer.hidden = false;
}

offer.addEventListener("submit", async event => {
  event.preventDefault();
  const name = nameField.value.trim(), run = stored("localStorage", runKey("best"));
  if (!name || !run) return;
  try {
    localStorage.setItem("snowtrek.name", name);
  } catch (e) {
    // the name is not remembered; the run still goes
  }
  offer.hidden = true;
  nameField.blur();
  canvas.focus();
  receipt.textContent = "sending\u2026";
  try {
    const response = await fetch("api/runs?name=" + encodeURIComponent(name), {
      method: "POST", body: bytesOf(run), headers: { "Content-Type": "application/octet-stream" } });
    const answer = await answerOf(response);
    if (!response.ok) throw new Error(answer.error || `the server answered ${response.status}`);
    receipt.textContent = `${answer.name}'s ${pad6(answer.score)} is ranked ${answer.rank}.`;
    showBoard();
  } catch (e) {
    receipt.textContent = `The run was not ranked: ${e.message}.`;
    offer.hidden = false;
  }
});

// The table comes once the game runs, so that it never holds up the first frame.
const onStatus = Module.onStatus;
let boardAsked = false;
Module.onStatus = (paused, best) => {
  onStatus(paused, best);
  if (!boardAsked) boardAsked = true, showBoard();
};
Module.onRunKept = (which, score) => {
  showRuns();
  if (which === "best") offerBest(score);
};
