// What this browser keeps for the game, and the one place its keys, rules and
// encodings are written: the best score, the best, the last and the day's best
// run (base64), the name given last, the runs sent to the leaderboard, and what
// waits for the next start (a run to watch, a day's run or a race, a notice). The game hands its score and runs
// to the page (src/backend/web.cpp) and never reads storage itself.

const keys = {
  best: "snowtrek.best",                       // the best score, digits
  run: which => "snowtrek.run." + which,       // one of keptRuns, base64
  runScore: which => `snowtrek.run.${which}.score`,
  runDay: which => `snowtrek.run.${which}.day`, // "2026-12-17": the day of the day's best
  name: "snowtrek.name",                       // the name the last run was sent under
  sent: "snowtrek.sent",                       // {hash: id} of runs the server ranked
  sentDays: "snowtrek.sent.days",              // {"2026-12-17": id}: the day's run sent last, each day
  watch: "snowtrek.watch",                     // sessionStorage: {label, run} to watch after a reload
  start: "snowtrek.start",                     // sessionStorage: {daily: day} or {ghosts: [{name, label, run}]}
  notice: "snowtrek.notice",                   // sessionStorage: a line for the next start
};
// A score as it may be kept: a whole number the game's 32 bits hold.
const scorePattern = /^[0-9]{1,10}$/;
const largestScore = 2147483647;
export const isScore = text => scorePattern.test(text || "") && Number(text) <= largestScore;
// Sent runs remembered at most, and days of runs sent; the oldest go first.
const sentKept = 50;
const sentDaysKept = 7;
// The runs the game keeps: its best, its last and the day's best.
export const keptRuns = ["best", "last", "daily"];
// A day as the game and the server name it.
export const isDay = text => /^[0-9]{4}-[0-9]{2}-[0-9]{2}$/.test(text || "");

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
// The same holds for the day of a day's run.
export function keepRun(which, bytes, score, day) {
  if (!keptRuns.includes(which)) return false;
  const trouble = write("localStorage", keys.run(which), base64Of(bytes));
  if (trouble) {
    console.warn("snowtrek: this browser did not keep the run: " + trouble);
    return false;
  }
  if (write("localStorage", keys.runScore(which), String(score))) write("localStorage", keys.runScore(which), null);
  const dayKey = keys.runDay(which);
  if (write("localStorage", dayKey, isDay(day) ? day : null)) write("localStorage", dayKey, null);
  return true;
}
// {bytes, score, day} of the run kept as `which`, or null; day is "" when unknown.
export function keptRun(which) {
  if (!keptRuns.includes(which)) return null;
  const kept = read("localStorage", keys.run(which));
  if (!kept) return null;
  try {
    const score = read("localStorage", keys.runScore(which)), day = read("localStorage", keys.runDay(which));
    return { bytes: bytesOf(kept), score: isScore(score) ? Number(score) : null, day: isDay(day) ? day : "" };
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
// A kept JSON object; anything else is none.
function keptObject(key) {
  try {
    const kept = JSON.parse(read("localStorage", key) || "{}");
    return kept && typeof kept === "object" && !Array.isArray(kept) ? kept : {};
  } catch (e) {
    return {};
  }
}
const sentRuns = () => keptObject(keys.sent);
const sentDays = () => keptObject(keys.sentDays);
// The server's id for a run sent from this browser, or undefined.
export const sentId = bytes => sentRuns()[runHash(bytes)];
// Ids of every run this browser has had ranked, the latest last.
export const sentIds = () => Object.values(sentRuns()).filter(Number.isInteger);
// A day's run (the receipt names its day) is remembered for its day too.
export function rememberSent(bytes, id, day) {
  const sent = Object.entries(sentRuns()).filter(([hash]) => hash !== runHash(bytes));
  sent.push([runHash(bytes), id]);
  write("localStorage", keys.sent, JSON.stringify(Object.fromEntries(sent.slice(-sentKept))));
  if (!isDay(day)) return;
  const days = Object.entries(sentDays()).filter(([d]) => d !== day);
  days.push([day, id]);
  write("localStorage", keys.sentDays, JSON.stringify(Object.fromEntries(days.sort().slice(-sentDaysKept))));
}
// The id of the day's run this browser had ranked last on `day`, or undefined.
export const sentOnDay = day => (Number.isInteger(sentDays()[day]) ? sentDays()[day] : undefined);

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
// What the game starts with after a reload, besides a run to watch: a day's
// run ({daily: "2026-12-17"}, or "" for the game's own today) or a race
// ({ghosts: [{name, label, bytes}]}); "" when it was kept, else why not.
export function keepStart(start) {
  const kept = start.ghosts ? { ghosts: start.ghosts.map(g => ({ name: g.name, label: g.label, run: base64Of(g.bytes) })) }
                            : { daily: start.daily };
  return write("sessionStorage", keys.start, JSON.stringify(kept));
}
export function takeStart() {
  const kept = take(keys.start);
  if (kept === null) return null;
  try {
    const { daily, ghosts } = JSON.parse(kept);
    if (Array.isArray(ghosts))
      return { ghosts: ghosts.map(g => ({ name: String(g.name), label: String(g.label), bytes: bytesOf(g.run) })) };
    return { daily: isDay(daily) ? daily : "" };
  } catch (e) {
    console.warn("snowtrek: the game to start was lost: " + e.message);
    return null;
  }
}
export const keepNotice = text => write("sessionStorage", keys.notice, text);
export const takeNotice = () => take(keys.notice);
