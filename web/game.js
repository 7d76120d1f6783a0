// The game in the page: its loading, with a bar and every failure in words;
// the picture's fitting; the keys, the touch buttons, fullscreen and sound; and
// the one hook the game speaks through (Module.onGame, src/backend/web.cpp),
// passed on to whoever listens with on(state, fn).
import * as store from "./store.js";

export const canvas = document.getElementById("screen");
const lines = document.getElementById("lines");
export const notice = document.getElementById("notice");
const touchPad = document.getElementById("touch");
const board = document.getElementById("board");
export const kb = bytes => Math.round(bytes / 1024) + " KB";

if (matchMedia("(pointer: coarse)").matches || "ontouchstart" in window) document.body.classList.add("touch");
export const touch = document.body.classList.contains("touch");

// ---- the game's events ----

const listeners = {};
export function on(state, fn) {
  (listeners[state] = listeners[state] || []).push(fn);
}
// The game calls in from its loop: a listener's fault is the page's, said on
// the console, and never stops the game.
function heard(event) {
  for (const fn of [...(listeners[event.state] || []), ...(listeners["*"] || [])]) {
    try {
      fn(event);
    } catch (e) {
      console.error("SNOWTREK page:", e);
    }
  }
}

// What went wrong before the game could start, in words; a Retry button where
// trying again may mend it (the connection), none where it cannot (the site
// itself lacks or spoils a file).
export function fail(text, retry, label = "Retry") {
  const error = document.getElementById("error");
  error.textContent = text + " ";
  if (retry) {
    const again = document.createElement("button");
    again.className = "large";
    again.textContent = label;
    again.addEventListener("click", () => location.reload());
    error.appendChild(again);
    again.focus();
  }
  document.body.classList.add("failed");
}

// A line under the picture that says what just happened; the game keeps its state.
export function say(text) {
  notice.textContent = text;
}

// ---- the picture: the largest whole number of device pixels per game pixel ----

// Every game pixel the same size on any display: k device pixels square, the
// canvas's corner on a device pixel, room left for the lines under it and for
// the touch buttons below it, or beside it on a screen held sideways. In
// fullscreen the picture comes first, and the lines go beside it where there
// is room. The leaderboard never takes room from the picture: it stands beside
// it where the picture keeps its size, below it on a screen held upright
// where room is left, else in an overlay (boardPlace says which).
let fittedRatio = 0;
const turn = document.getElementById("turn");
const boardWidth = 300, boardGap = 16, boardBelowLeast = 160;
export let boardPlace = "overlay";
const scaleIn = (width, height, side, below, ratio) =>
  Math.max(1, Math.floor(Math.min((width - 2 * side) * ratio / 320, (height - below) * ratio / 240)));
// A phone held upright suggests turning it only where that gives a larger
// picture. Sideways, the screen's long side is the width; the height is its
// short side less the browser's bars, taken to be as tall as they are now; the
// steering buttons stand at one side, the rest in a column at the other, and
// the lines (but this one) under the picture.
function largerSideways(ratio) {
  // The lines as they stand sideways: without this one, the runs' line behind ☰.
  const upright = !document.body.classList.contains("sideways");
  document.body.classList.add("sideways");
  const linesHeight = lines.offsetHeight -
    (turn.offsetParent ? turn.offsetHeight + parseFloat(getComputedStyle(turn).marginTop) : 0);
  if (upright) document.body.classList.remove("sideways");
  const now = scaleIn(innerWidth, innerHeight, 0, lines.offsetHeight + touchPad.offsetHeight, ratio);
  const long = Math.max(screen.width, screen.height), short = Math.min(screen.width, screen.height);
  const bars = Math.max(0, long - innerHeight);
  const [steering, keys] = touchPad.children;
  const columns = Math.max(steering.offsetWidth, ...[...keys.children].map(part => part.offsetWidth)) + 16;
  return scaleIn(long, short - bars, columns, linesHeight, ratio) > now;
}

export function fit() {
  const ratio = devicePixelRatio || 1;
  const sideways = touch && innerWidth > innerHeight;
  const full = !!document.fullscreenElement;
  lines.classList.remove("aside");
  document.body.classList.toggle("sideways", sideways);
  if (touch) document.body.classList.toggle("larger-sideways", !sideways && largerSideways(ratio));
  let side = 0, below = lines.offsetHeight;
  if (sideways) side = Math.max(...[...touchPad.children].map(group => group.offsetWidth)) + 16;
  else if (touch) below += touchPad.offsetHeight;
  // The picture, centred in the room left of `right`.
  const place = (room, right) => {
    const k = scaleIn(innerWidth - right, innerHeight, side, room, ratio);
    return { k, x: ((innerWidth - right) * ratio - 320 * k) / 2, y: (innerHeight - room) * ratio / 2 - 120 * k };
  };
  let at = place(below, 0), aside = false;
  if (full && !touch) {
    const alone = place(0, 0);
    if (alone.x / ratio >= 120) at = alone, aside = true;
  }
  const withBoard = place(below, boardWidth + boardGap);
  const boardKnown = !board.hidden;
  const slack = innerHeight - below - 240 * at.k / ratio;
  if (boardKnown && !touch && !aside && withBoard.k === at.k) boardPlace = "beside", at = withBoard;
  else if (boardKnown && touch && !sideways && slack >= boardBelowLeast) boardPlace = "below", at.y = 0;
  else boardPlace = "overlay";
  for (const where of ["beside", "below", "overlay"]) document.body.classList.toggle("board-" + where, boardPlace === where);
  if (aside) lines.classList.add("aside");
  const { k, x, y } = at;
  // The browser draws the canvas's corner on a device pixel only where that is
  // also a whole CSS pixel (every fourth at 125 %, every other at 150 %, every
  // tenth at 110 %). The browser keeps the ratio as a 32-bit float (1.1 reads
  // 1.100000023841858), so n CSS pixels are a whole number of device pixels
  // when they come within a thousandth of one.
  const whole = device => {
    const near = Math.round(device / ratio);
    for (let d = 0; d < 64; d++)
      for (const n of [near - d, near + d]) if (Math.abs(n * ratio - Math.round(n * ratio)) < 1e-3) return n;
    return device / ratio;
  };
  const style = document.documentElement.style;
  fittedRatio = ratio;
  const top = Math.max(0, whole(y)), bottom = top + 240 * k / ratio;
  style.setProperty("--x", whole(x) + "px");
  style.setProperty("--y", top + "px");
  style.setProperty("--w", 320 * k + "px");
  style.setProperty("--h", 240 * k + "px");
  style.setProperty("--shrink", 1 / ratio);
  style.setProperty("--below", bottom + "px");
  style.setProperty("--board-x", (x + 320 * k) / ratio + boardGap + "px");
  style.setProperty("--board-w", boardWidth + "px");
  // Below the picture: from the lines' end to the touch buttons' top.
  style.setProperty("--board-top", bottom + lines.offsetHeight + "px");
  style.setProperty("--board-bottom", touchPad.offsetHeight + "px");
  lines.style.right = boardPlace === "beside" ? boardWidth + boardGap + "px" : "0px";
}
// Browsers tell of a new device pixel ratio (zoom, another monitor) unevenly,
// often with no resize: a look at each frame costs nothing and misses none.
function watchRatio() {
  if (devicePixelRatio !== fittedRatio) fit();
  requestAnimationFrame(watchRatio);
}
addEventListener("resize", fit);
watchRatio();

// ---- the game's state, as the page sees it ----

// `daily`: the day of the day's run being played ("2026-12-17"), as the game says.
export const game = { playing: false, ended: false, daily: "" };
// Play pauses, as when the player leaves the page: for an overlay, a field
// being typed in, the page hidden. The story and the credits only stand still
// while the page is hidden.
export function pause() {
  if (game.playing && !game.ended && Module._pageLeft) Module._pageLeft();
}
document.addEventListener("visibilitychange", () => { if (document.hidden) pause(); });
addEventListener("blur", pause);

// Play again starts the page afresh; whoever started this game the way it
// was (a day's run, a race) keeps it for the next start first.
export const beforePlayAgain = [];
export function playAgain() {
  for (const fn of beforePlayAgain) fn();
  location.reload();
}

// The game asks for the run it kept before as `which` (a day's best, to
// compare with the one it made): its bytes, or null. Another day's best is
// none of this day's.
function loadRun(which) {
  const kept = store.keptRun(which);
  if (!kept || (which === "daily" && kept.day && game.daily && kept.day !== game.daily)) return null;
  return kept.bytes;
}

// ---- fullscreen: the button, the F key; Escape leaves it before it quits ----

let leftFullscreenAt = -1e9;
function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
    return;
  }
  document.documentElement.requestFullscreen({ navigationUI: "hide" }).then(() => {
    // A phone turns to the game's side where it can.
    if (touch && screen.orientation && screen.orientation.lock) screen.orientation.lock("landscape").catch(() => {});
  }, e => console.warn("SNOWTREK stays in its window: " + e.message));
}
if (document.fullscreenEnabled) {
  for (const element of document.querySelectorAll(".full")) element.hidden = false;
  for (const button of document.querySelectorAll("button.full")) button.addEventListener("click", toggleFullscreen);
}
document.addEventListener("fullscreenchange", () => {
  const full = !!document.fullscreenElement;
  if (!full) leftFullscreenAt = performance.now();
  document.body.classList.toggle("fullscreen", full);
  document.querySelector("#controls button.full").textContent = full ? "F leave fullscreen" : "F fullscreen";
  document.getElementById("esc").textContent = full ? "Esc leave fullscreen" : "Esc quit";
  fit();
  canvas.focus();
});

// ---- the keys: the game's while the picture has the focus, the page's controls' else ----

// Escape closes an overlay before it does anything else: each overlay adds
// what closes it, which says whether it was open.
export const overlays = [];
// The overlay open now, a dialog: Tab goes round its own controls.
export const dialog = { element: null };
function tabWithin(event) {
  const inside = [...dialog.element.querySelectorAll("button, input")].filter(e => e.getClientRects().length && !e.disabled);
  if (!inside.length) return;
  const at = inside.indexOf(document.activeElement);
  const next = at < 0 ? 0 : (at + (event.shiftKey ? inside.length - 1 : 1)) % inside.length;
  inside[next].focus();
  take(event);
}
// The game's keyboard listeners are on the document, after these. A key on a
// control of the page (a button, the name field) is the control's alone: Tab
// moves on, Enter and Space press, letters are typed. Tab from the picture
// leaves it. Escape is the browser's way out of fullscreen and the game's quit:
// in fullscreen, or just after the browser has taken it to leave, it never
// reaches the game. Once the game has ended, Return, Space and B play again.
const onControl = target => target instanceof Element && target !== canvas &&
  target !== document.body && target !== document.documentElement;
let keyTaken = "";
function take(event) {
  keyTaken = event.key;
  event.stopImmediatePropagation();
  event.preventDefault();
}
const pageKeys = { f: null, l: null };
export function onKey(letter, fn) {
  pageKeys[letter] = fn;
}
const typing = target => target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;
addEventListener("keydown", event => {
  if (event.key === "Escape" && overlays.some(close => close())) return take(event);
  if (event.key === "Tab" && dialog.element) return tabWithin(event);
  const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
  const letter = event.key.toLowerCase();
  // The page's own letters (B once the game has ended) work from its buttons
  // too, not from a field being typed in.
  const pageLetter = plain && (["f", "l"].includes(letter) || (letter === "b" && game.ended));
  if (onControl(event.target) && !(pageLetter && !typing(event.target))) {
    event.stopImmediatePropagation();
    if (event.key === "Escape" && typing(event.target)) event.target.blur(), canvas.focus();
    return;
  }
  if (event.key === "Tab") return event.stopImmediatePropagation();
  if (event.key === "Escape" && (document.fullscreenElement || performance.now() - leftFullscreenAt < 500)) {
    take(event);
    if (document.fullscreenElement) document.exitFullscreen();
  } else if (game.ended && ["Enter", " ", "b", "B"].includes(event.key)) {
    take(event);
    if (!event.repeat) playAgain();
  } else if (plain && !event.repeat && letter === "f" && document.fullscreenEnabled) {
    toggleFullscreen();
  } else if (plain && letter === "l" && pageKeys.l) {
    take(event);
    if (!event.repeat) pageKeys.l();
  }
}, true);
for (const type of ["keyup", "keypress"])
  addEventListener(type, event => {
    if (onControl(event.target)) return event.stopImmediatePropagation();
    if (type === "keyup" && event.key === keyTaken) keyTaken = "", event.stopImmediatePropagation();
  }, true);

// ---- the on-screen buttons ----

// They hold the same keys the keyboard does, so they act exactly as the pad's
// buttons; ⏸ is a P. Once the game has ended, B plays again.
const quitButton = document.querySelector('#touch button[aria-label="quit"]');
for (const button of document.querySelectorAll("#touch button[data-key]")) {
  const key = Number(button.dataset.key);
  const hold = held => event => {
    event.preventDefault();
    // A new game comes when the touch ends, so that nothing of it lands on the new page.
    if (game.ended && event.type === "pointerup" && button.getAttribute("aria-label") === "B") playAgain();
    if (held && (game.ended || (button === quitButton && !quitConfirmed()))) return;
    if (held && button.setPointerCapture) button.setPointerCapture(event.pointerId);
    button.classList.toggle("held", held);
    if (Module._setTouchKey) Module._setTouchKey(key, held ? 1 : 0);
  };
  button.addEventListener("pointerdown", hold(true));
  for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) button.addEventListener(type, hold(false));
}
// The page never scrolls under a thumb, but the board's own list may.
addEventListener("touchmove", event => { if (!event.target.closest("#board")) event.preventDefault(); }, { passive: false });

// QUIT stands among buttons a thumb reaches for, so a tap alone only asks; a
// second one within 3 s quits. (Esc on a keyboard quits at once.)
const quitQuestion = "tap QUIT again to quit";
let quitAsked = 0;
function forgetQuit() {
  clearTimeout(quitAsked);
  quitAsked = 0;
  quitButton.classList.remove("asking");
  if (notice.textContent === quitQuestion) notice.textContent = game.playing && !soundIsOn() ? soundPrompt : "";
}
function quitConfirmed() {
  if (quitAsked) {
    forgetQuit();
    return true;
  }
  quitAsked = setTimeout(forgetQuit, 3000);
  quitButton.classList.add("asking");
  notice.textContent = quitQuestion;
  return false;
}

// ---- sound ----

// Browsers hold sound back until the player has pressed something, and count
// only some events as that press (a touch on its end, not its start): every
// likely one tries again until the sound runs.
const soundPrompt = touch ? "touch the screen for sound" : "press any key for sound";
const soundEvents = ["pointerdown", "pointerup", "touchend", "click", "keydown"];
function soundIsOn() {
  return Module.audioContext && Module.audioContext.state === "running";
}
function wakeSound() {
  if (Module.audioContext && !soundIsOn()) Module.audioContext.resume().catch(() => {});
}
function soundChanged() {
  if (!soundIsOn()) return;
  for (const type of soundEvents) removeEventListener(type, wakeSound, true);
  if (notice.textContent === soundPrompt) notice.textContent = "";
}
for (const type of soundEvents) addEventListener(type, wakeSound, true);

// ---- the game and the page ----

function showStatus(paused, best) {
  const parts = [];
  if (best > 0) parts.push("best " + store.pad6(best));
  if (paused) parts.push(touch ? "paused: tap the pause button to go on" : "paused: press P to go on");
  document.getElementById("status").textContent = parts.join(" \u00B7 ");
}

// The game has ended (Esc, QUIT, Back on a pad), or a replay: the page says so
// and how to play again, and leaves only the buttons that still do something.
export function gameOver(what = "The game has ended. ") {
  game.playing = false;
  game.ended = true;
  forgetQuit();
  document.body.classList.add("ended");
  notice.textContent = what;
  const again = document.createElement("button");
  again.className = "large";
  again.textContent = "Play again";
  again.addEventListener("click", playAgain);
  notice.append(again, touch ? " or tap B" : " or press Return, Space or B");
  fit();
  again.focus();
}

// The game's first pass (or a replay's first state): its sound is set up, and
// the page takes up a running game.
function running() {
  if (game.playing || game.ended) return;
  game.playing = true;
  if (!soundIsOn() && !notice.textContent) notice.textContent = soundPrompt;
  if (Module.audioContext) Module.audioContext.addEventListener("statechange", soundChanged);
  soundChanged();
  keepForOffline();
  heard({ state: "running" });
}
on("playing", event => { running(); showStatus(false, event.score); });
on("*", event => { if (event.daily) game.daily = event.daily; });
on("paused", event => { running(); if (event.speed === undefined) showStatus(true, event.score); });
on("watching", running);
on("over", () => { if (!game.ended && !document.body.classList.contains("watching")) gameOver(); });

// Once the game runs, its files are kept for playing without a network.
function keepForOffline() {
  if (!("serviceWorker" in navigator)) return;
  navigator.serviceWorker.register("sw.js").catch(e => console.warn("SNOWTREK is not kept for offline play: " + e.message));
}

let lastError = "";
const Module = window.Module = {
  canvas: canvas,
  // The game decodes its own pictures; the browser need not.
  noImageDecoding: true,
  noAudioDecoding: true,
  // Each frame is written whole, so the canvas is never read back.
  screenIsReadOnly: true,
  // What the game prints as it goes (each picture it loads) is for whoever
  // debugs it, not for every player's console.
  print: text => console.debug(text),
  printErr: text => { console.warn(text); lastError = text; },
  arguments: [],
  preRun: [],
  onRuntimeInitialized: () => { if (notice.textContent.startsWith("starting")) notice.textContent = ""; canvas.focus(); },
  onGame: heard,
  loadBest: store.loadBest,
  saveBest: store.saveBest,
  loadRun,
  onAbort: what => {
    console.error("SNOWTREK aborted:", what);
    fail("SNOWTREK could not start: its game code (snowtrek.wasm) did not load. Try again, or another browser.", true);
  },
  onExit: status => {
    if (status === 0) return;
    const refused = { state: "refused", status, said: lastError };
    heard(refused);
    if (!refused.handled) fail("SNOWTREK stopped while starting: " + (lastError || "status " + status) + ".");
  },
};

// What the game's reader makes of a file ({trouble, date, score, ticks}), or
// null before the game runs.
export function readRun(bytes) {
  if (!Module.calledRun || !Module._readRun) return null;
  Module.runToRead = bytes;
  Module._readRun();
  delete Module.runToRead;
  return Module.runRead;
}
// What a run's link carries in place of its file (the game makes the file
// again when it watches it), or null before the game runs or for a file it
// refuses.
export function linkOfRun(bytes) {
  if (!Module.calledRun || !Module._linkRun) return null;
  Module.runToLink = bytes;
  Module._linkRun();
  delete Module.runToLink;
  const { trouble, bytes: link } = Module.runLink;
  delete Module.runLink;
  return trouble ? null : link;
}
export const largestRun = () => (Module._largestRunBytes ? Module._largestRunBytes() : 1 << 20);

// The game started with `args` (--watch, --daily, --race), the runs they name
// ({path: bytes}) written into its file system before main.
export function startWith(args, files = {}) {
  Module.arguments = args;
  Module.preRun.push(() => { for (const [path, bytes] of Object.entries(files)) Module.FS.writeFile(path, bytes); });
}
export function startWatching(bytes) {
  const file = "/watched.snowtrek-replay";
  startWith(["--watch", file], { [file]: bytes });
}

// ---- loading: the game's code and data, with a bar, and every failure in words ----

// The page asks for the game's files by their version, so that a host may keep
// them for good; the build writes it in, and their sizes for the bar.
const version = "?v=@GAME_VERSION@";
const progress = document.createElement("progress");
progress.max = @WASM_BYTES@ + @DATA_BYTES@;
let received = 0;
function showProgress() {
  progress.value = received;
  notice.firstChild.textContent = `loading ${Math.min(99, Math.floor(100 * received / progress.max))} % `;
}

// A failure to start, and whether trying again may mend it: a connection that
// failed or broke off may do better, a file the site lacks or spoils will not.
class LoadError extends Error {
  constructor(text, retry) {
    super(text);
    this.retry = retry;
  }
}
const siteBroken = "The site is broken, not your connection: tell whoever runs it";
const tryAgain = "Check the connection and try again";
// The first download that broke off: the compiler, which reads one, says only
// that its input ended.
let brokenDownload = null;

// The file's bytes as they arrive, counted for the bar; a download that breaks
// off, or ends short of the length the server gave, ends the stream with a LoadError.
async function download(file) {
  let response;
  try {
    response = await fetch(file + version);
  } catch (e) {
    throw new LoadError(`could not download ${file}: the connection failed. ${tryAgain}`, true);
  }
  const answered = `the server answered ${response.status} ${response.statusText}`.trim();
  if (response.status >= 500) throw new LoadError(`the server could not send ${file} (${answered}). Try again later`, true);
  if (!response.ok) throw new LoadError(`${file} is missing from the site (${answered}). ${siteBroken}`, false);
  // A compressed answer's length is not the file's.
  const size = response.headers.get("Content-Encoding") ? 0 : Number(response.headers.get("Content-Length")) || 0;
  const reader = response.body.getReader();
  let got = 0;
  const broke = (controller, text) => {
    brokenDownload = brokenDownload || new LoadError(`${text}. ${tryAgain}`, true);
    controller.error(brokenDownload);
  };
  return new ReadableStream({
    async pull(controller) {
      let part;
      try {
        part = await reader.read();
      } catch (e) {
        return broke(controller, `the download of ${file} broke off after ${kb(got)}` + (size ? ` of ${kb(size)}` : ""));
      }
      if (part.done && size && got < size) return broke(controller, `the download of ${file} was cut short at ${kb(got)} of ${kb(size)}`);
      if (part.done) return controller.close();
      got += part.value.length;
      received += part.value.length;
      showProgress();
      controller.enqueue(part.value);
    },
  });
}

async function readAll(stream) {
  const reader = stream.getReader(), parts = [];
  let length = 0;
  for (let part; !(part = await reader.read()).done; length += part.value.length) parts.push(part.value);
  const bytes = new Uint8Array(length);
  for (let i = 0, at = 0; i < parts.length; at += parts[i++].length) bytes.set(parts[i], at);
  return bytes;
}

// The game's code compiles as it arrives (the answer the compiler reads is
// ours, so it is application/wasm whatever the host calls it).
async function compileWhileDownloading() {
  const body = await download("snowtrek.wasm");
  try {
    return await WebAssembly.compileStreaming(new Response(body, { headers: { "Content-Type": "application/wasm" } }));
  } catch (e) {
    throw brokenDownload || new LoadError(`snowtrek.wasm is damaged (${e.message}). ${siteBroken}`, false);
  }
}

// `ready` settles once the page knows what the game is to start with (a run
// to watch, from a reload or a link), fetched meanwhile.
async function load(ready) {
  notice.textContent = "loading ";
  notice.appendChild(progress);
  const [compiled, data] = await Promise.all([compileWhileDownloading(), download("snowtrek.data").then(readAll)]);
  // snowtrek.js asks for its code with the imports it provides, and for its
  // data with the size it was built with.
  Module.instantiateWasm = (imports, receive) => {
    WebAssembly.instantiate(compiled, imports).then(instance => receive(instance, compiled),
      e => fail(`SNOWTREK could not start: its game code did not run (${e.message}). Try another browser.`, false));
    return {};
  };
  Module.getPreloadedPackage = (name, size) => {
    if (data.length === size) return data.buffer;
    fail(`SNOWTREK could not start: snowtrek.data is ${kb(data.length)} where the game needs ${kb(size)}; ` +
         `the site's copy is damaged or cut short. ${siteBroken}.`, false);
    throw new Error("snowtrek.data has the wrong size");
  };
  const said = await ready;
  notice.textContent = said || "starting\u2026";
  const script = document.createElement("script");
  script.src = "snowtrek.js" + version;
  script.onerror = () => fail(`SNOWTREK could not start: could not download its code (snowtrek.js). ${tryAgain}.`, true);
  document.body.appendChild(script);
}

// Starts the game once `ready` (a promise of a line to show, or none) settles.
export function start(ready) {
  if (typeof WebAssembly !== "object" || !WebAssembly.compileStreaming || !window.fetch || !window.ReadableStream) {
    fail("SNOWTREK needs a browser with WebAssembly (any current Firefox, Chrome, Edge or Safari).");
    return;
  }
  load(ready).catch(e => fail(`SNOWTREK could not start: ${e.message}.`, e instanceof LoadError ? e.retry : true));
}
