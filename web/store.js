// What this browser keeps for the game, and the one place its keys, rules and
// encodings are written: the best score, the best and the last run (base64),
// the name given last, the runs sent to the leaderboard, and what waits for
// the next start (a run to watch, a notice). The game hands its score and runs
// to the page (src/backend/web.cpp) and never reads storage itself.

const keys = {
  best: "snowtrek.best",                       // the best score, digits
  run: which => "snowtrek.run." + which,       // "best" or "last", base64
  runScore: which => `snowtrek.run.${which}.score`,
  name: "snowtrek.name",                       // the name the last run was sent under
  sent: "snowtrek.sent",                       // {hash: id} of runs the server ranked
  watch: "snowtrek.watch",                     // sessionStorage: {label, run} to watch after a reload
  notice: "snowtrek.notice",                   // sessionStorage: a line for the next start
};
// A score as it may be kept: a whole number the game's 32 bits hold.
const scorePattern = /^[0-9]{1,10}$/;
const largestScore = 2147483647;
export const isScore = text => scorePattern.test(text || "") && Number(text) <= largestScore;
// Sent runs remembered at most; the oldest go first.
const sentKept = 50;

export const pad6 = n => String(n).padStart(6, "0");

// ---- base64, and its URL form (- and _ for + and /, no padding) ----

export function base64Of(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
  return btoa(text);
}
export const bytesOf = base64 => Uint8Array.from(atob(base64), c => c.charCodeAt(0));
export const base64UrlOf = bytes => base64Of(bytes).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
// Throws on anything that is not base64url.
export function bytesOfBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error("the link's run is not base64url");
  return bytesOf(text.replace(/-/g, "+").replace(/_/g, "/"));
}

// ---- the two storage areas ----

// A browser that refuses storage throws on the mere mention of it; a full one
// throws on a write. Reads give null then, writes say whether they held.
function read(area, key) {
  try {
    return window[area].getItem(key);
  } catch (e) {
    return null;
  }
}
function write(area, key, value) {
  try {
    if (value === null) window[area].removeItem(key);
    else window[area].setItem(key, value);
    return "";
  } catch (e) {
    return e.message;
  }
}
// A value for the next start only: read once, then gone.
function take(key) {
  const value = read("sessionStorage", key);
  if (value !== null) write("sessionStorage", key, null);
  return value;
}

// ---- the best score ----

export function loadBest() {
  const kept = read("localStorage", keys.best);
  if (kept === null) return 0;
  if (isScore(kept)) return Number(kept);
  console.warn("snowtrek: the best score kept in this browser is damaged; counting from 0");
  return 0;
}
export function saveBest(best) {
  const kept = read("localStorage", keys.best);
  if (isScore(kept) && Number(kept) >= best) return;
  const trouble = write("localStorage", keys.best, String(best));
  if (trouble) console.warn("snowtrek: this browser did not keep the best score: " + trouble);
}

// ---- the kept runs ----

// A full or refused storage loses the run, not the game. A score is only ever
// written after its own run, and dropped when it could not be, so it never
// names another run.
export function keepRun(which, bytes, score) {
  const trouble = write("localStorage", keys.run(which), base64Of(bytes));
  if (trouble) {
    console.warn("snowtrek: this browser did not keep the run: " + trouble);
    return false;
  }
  if (write("localStorage", keys.runScore(which), String(score))) write("localStorage", keys.runScore(which), null);
  return true;
}
// {bytes, score} of the run kept as `which`, or null.
export function keptRun(which) {
  const kept = read("localStorage", keys.run(which));
  if (!kept) return null;
  try {
    const score = read("localStorage", keys.runScore(which));
    return { bytes: bytesOf(kept), score: isScore(score) ? Number(score) : null };
  } catch (e) {
    return null;  // not base64: nothing a player can use
  }
}

// ---- the leaderboard's side ----

export const savedName = () => read("localStorage", keys.name) || "";
export const saveName = name => write("localStorage", keys.name, name);

// A run is known by the CRC-32 its file ends with (docs/replay.md) and its
// length: two runs of one player that share both do not happen.
export function runHash(bytes) {
  const tail = [...bytes.subarray(Math.max(0, bytes.length - 4))].map(b => b.toString(16).padStart(2, "0")).join("");
  return `${bytes.length}-${tail}`;
}
function sentRuns() {
  try {
    const sent = JSON.parse(read("localStorage", keys.sent) || "{}");
    return sent && typeof sent === "object" && !Array.isArray(sent) ? sent : {};
  } catch (e) {
    return {};
  }
}
// The server's id for a run sent from this browser, or undefined.
export const sentId = bytes => sentRuns()[runHash(bytes)];
// Ids of every run this browser has had ranked, the latest last.
export const sentIds = () => Object.values(sentRuns()).filter(Number.isInteger);
export function rememberSent(bytes, id) {
  const sent = Object.entries(sentRuns()).filter(([hash]) => hash !== runHash(bytes));
  sent.push([runHash(bytes), id]);
  write("localStorage", keys.sent, JSON.stringify(Object.fromEntries(sent.slice(-sentKept))));
}

// ---- across a reload ----

// The run to watch when the page starts again ({label, run: base64}); "" when
// it was kept, else why not.
export const keepForWatching = (label, bytes) =>
  write("sessionStorage", keys.watch, JSON.stringify({ label, run: base64Of(bytes) }));
export function takeWatching() {
  const kept = take(keys.watch);
  if (kept === null) return null;
  try {
    const { label, run } = JSON.parse(kept);
    return { label: String(label), bytes: bytesOf(run) };
  } catch (e) {
    console.warn("snowtrek: the run to watch was lost: " + e.message);
    return null;
  }
}
export const keepNotice = text => write("sessionStorage", keys.notice, text);
export const takeNotice = () => take(keys.notice);
