// What the page's tests share: Debian's headless Chromium driven by
// puppeteer-core, the site served by site_server.js, pages with a clock the
// test moves, reads that carry no user gesture, and the frame comparisons.
"use strict";
const { execFileSync, spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");
const { serveSite } = require("./site_server");

let failures = 0;
function check(ok, what, detail) {
  console.log(`${ok ? "ok" : "not ok"} - ${what}${ok || !detail ? "" : ": " + detail}`);
  if (!ok) failures++;
  return ok;
}

const sleep = ms => new Promise(r => setTimeout(r, ms));

// Installed before the page's own scripts: the clock, a record of every sound
// buffer the game hands to Web Audio, and readers of the canvas.
function pageHooks() {
  let now = 1e12;
  Date.now = () => now;
  window.__advance = ms => { now += ms; };
  window.__sound = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    let peak = 0;
    if (this.buffer) for (const v of this.buffer.getChannelData(0)) peak = Math.max(peak, Math.abs(v));
    window.__sound.push({ at: performance.now(), peak });
    return start.apply(this, args);
  };
  const to565 = data => {
    const out = new Array(data.length / 4);
    for (let i = 0; i < out.length; i++)
      out[i] = (data[4 * i] >> 3) << 11 | (data[4 * i + 1] >> 2) << 5 | data[4 * i + 2] >> 3;
    return out;
  };
  window.__screen = () =>
    to565(document.getElementById("screen").getContext("2d").getImageData(0, 0, 320, 240).data);
  // A PNG drawn on a canvas of its own, and its pixels as RGB565.
  window.__picture = async b64 => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    c.getContext("2d").drawImage(img, 0, 0);
    return c;
  };
  window.__decode = async b64 => {
    const c = await window.__picture(b64);
    return to565(c.getContext("2d").getImageData(0, 0, c.width, c.height).data);
  };
  // A standard-mapping gamepad the test holds buttons and the stick of.
  const pad = { id: "Test gamepad", index: 0, connected: true, mapping: "standard", timestamp: 0,
                axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  let padPlugged = false;
  navigator.getGamepads = () => (padPlugged ? [pad] : []);
  window.__plugPad = () => { padPlugged = true; };
  window.__padButton = (i, on) => { pad.buttons[i] = { pressed: on, touched: on, value: on ? 1 : 0 }; pad.timestamp++; };
  window.__padStick = (x, y) => { pad.axes[0] = x; pad.axes[1] = y; pad.timestamp++; };
  // Whether the game's code was compiled as it downloaded.
  window.__streamed = [];
  const compileStreaming = WebAssembly.compileStreaming;
  WebAssembly.compileStreaming = function (source) {
    window.__streamed.push(performance.now());
    return compileStreaming.call(this, source);
  };
  window.__frames = n => new Promise(done => {
    const step = () => (n-- > 0 ? requestAnimationFrame(step) : done(1));
    step();
  });
}

// A page of its own browser context (its own storage, caches and service
// workers) unless `context` is given, with the hooks installed.
async function openPage(browser, target, viewport, context) {
  context = context || await browser.createBrowserContext();
  const page = await context.newPage();
  if (viewport) await page.setViewport(viewport);
  await page.evaluateOnNewDocument(pageHooks);
  page.on("pageerror", e => console.log("# page error:", e.message));
  const cdp = await page.target().createCDPSession();
  // A read with no user gesture behind it.
  const peek = async expression => {
    const r = await cdp.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true, userGesture: false });
    if (r.exceptionDetails) throw new Error(expression + ": " + r.exceptionDetails.text);
    return r.result.value;
  };
  if (target) await page.goto(target, { waitUntil: "load" });
  return { page, peek, cdp, context };
}

// A page that reloads meanwhile is not there to answer: it is asked again.
async function waitFor(peek, expression, ms = 15000) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(50))
    if (await peek(expression).catch(() => false)) return true;
  return false;
}

// The desktop's recorded runs.
const replays = path.join(__dirname, "..", "replays");

// The game's keys by name, from the one list of them.
const keys = Object.fromEntries([...fs.readFileSync(path.join(__dirname, "../../src/backend/keys.h"), "utf8")
  .matchAll(/X\((key\w+), *(\d+)\)/g)].map(m => [m[1], Number(m[2])]));

// The game has run its first pass: its sound is set up and it has shown its status.
const running = "typeof Module !== 'undefined' && Module.calledRun === true && !!Module.audioContext";
const line = id => `document.getElementById(${JSON.stringify(id)}).textContent`;
// The game keeps `file` (of tests/replays/) as its best run, as it does at a game's end.
async function keepBest(peek, file, score) {
  const b64 = fs.readFileSync(path.join(replays, file)).toString("base64");
  await peek(`Module.onGame({ state: "kept", run: "best", score: ${score},
    bytes: Uint8Array.from(atob(${JSON.stringify(b64)}), c => c.charCodeAt(0)) })`);
}
// The runs' line's button of that text.
const runsButton = text => `[...document.querySelectorAll("#runs button")].find(b => b.textContent === ${JSON.stringify(text)})`;

function runner(peek, refDir) {
  return {
    // Moves the page's clock on by n ticks of 50 ms, then lets the game's loop
    // make a few passes: the first runs the ticks and draws one frame.
    async ticks(n) {
      await peek(`window.__advance(${50 * n})`);
      await peek("window.__frames(3)");
    },
    // B arms on one pass and steps ten ticks later, on the next pass that finds
    // it released; one tick more draws the new screen.
    async stepWith(press) {
      await press();
      await this.ticks(11);
      await this.ticks(1);
    },
    passes: () => peek("window.__frames(3)"),
    screen: () => peek("window.__screen()"),
    ref: async name => peek(`window.__decode(${JSON.stringify(fs.readFileSync(path.join(refDir, name)).toString("base64"))})`),
    // The loudest sound buffer started after `since` (the page's performance.now).
    loudestSince: since => peek(`Math.max(0, ...window.__sound.filter(s => s.at > ${since}).map(s => s.peak))`),
    buffersSince: since => peek(`window.__sound.filter(s => s.at > ${since}).length`),
    now: () => peek("performance.now()"),
  };
}

// The first catch of the desktop's scripted game (tests/golden/replay.script:
// Return at slots 30 and 46, Left held from 190 to 214, 100 points by 209),
// played from the story's first slot on a page just started, then a quit.
async function playFirstCatch(page, peek, run) {
  await peek("window.__advance(1001)");
  await run.passes();
  const script = { 30: ["down", "Enter"], 31: ["up", "Enter"], 46: ["down", "Enter"], 47: ["up", "Enter"],
                   190: ["down", "ArrowLeft"], 214: ["up", "ArrowLeft"] };
  for (let slot = 21; slot <= 215; slot++) {
    if (script[slot]) await page.keyboard[script[slot][0]](script[slot][1]);
    await run.ticks(1);
  }
  await page.keyboard.down("Escape");
  await run.passes();
  await page.keyboard.up("Escape");
  await run.passes();
}

// A replay plays in the page (web/runs.js), and has ended.
const watchingRun = `document.body.classList.contains("watching") && /^SNOWTREK replay, /.test(document.title) && ${running}`;
const replayEnded = `document.body.classList.contains("ended") && document.title === "SNOWTREK replay, ended"`;

// A replay watched at 4x, the page's clock running on, to its end.
async function watchToEnd(page, peek, ms = 60000) {
  for (const key of ["ArrowUp", "ArrowUp"]) {
    await page.keyboard.press(key);
    await peek("window.__frames(3)");
  }
  await peek("window.__ticking = setInterval(() => window.__advance(50), 5)");
  return waitFor(peek, replayEnded, ms);
}

// Pixels of the rectangle that differ between two 320 x 240 frames.
function rectDiff(a, b, x0, y0, w, h) {
  let n = 0;
  for (let y = y0; y < y0 + h; y++) for (let x = x0; x < x0 + w; x++) if (a[y * 320 + x] !== b[y * 320 + x]) n++;
  return n;
}
// Text pixels of a snowtrek-text picture (magenta elsewhere) missing on screen.
function textMisses(screen, text) {
  let n = 0;
  for (let i = 0; i < text.length; i++) if (text[i] !== 0xf81f && screen[i] !== text[i]) n++;
  return n;
}
// Left edge of the skier's blue coat in the lower part of the screen.
function skierX(screen) {
  let best = 999;
  for (let y = 140; y < 240; y++) for (let x = 0; x < 320; x++) if (screen[y * 320 + x] === 0x2bbd) best = Math.min(best, x);
  return best;
}
const sameFrames = (a, b) => rectDiff(a, b, 0, 0, 320, 240) === 0;

// The leaderboard server (DESKTOP_BUILD/snowtrek-server) serving the site on a
// free port, the runs in a fresh SQLite file; `settings`, more key=value ones.
async function startBoardServer(site, desktop, settings = []) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "snowtrek-board-"));
  const server = spawn(path.join(desktop, "snowtrek-server"),
    ["listen=127.0.0.1", "port=0", `site=${site}`, `database=sqlite:${folder}/runs.db`, "workers=1", ...settings],
    { stdio: ["ignore", "pipe", "inherit"] });
  const base = await new Promise((done, failed) => {
    let said = "";
    server.stdout.on("data", part => {
      said += part;
      const m = /listening on (http:\/\/[0-9.:]+\/)/.exec(said);
      if (m) done(m[1]);
    });
    server.on("exit", status => failed(new Error(`snowtrek-server ended with status ${status}: ${said}`)));
  });
  return {
    base,
    // A file of tests/replays/, or a run's bytes.
    submit: async (file, name) => (await fetch(`${base}api/runs?name=${encodeURIComponent(name)}`,
      { method: "POST", body: Buffer.isBuffer(file) ? file : fs.readFileSync(path.join(replays, file)) })).json(),
    get: async target => {
      const answer = await fetch(base + target);
      return { status: answer.status, body: await answer.json().catch(() => null) };
    },
    stop: () => new Promise(done => {
      server.removeAllListeners("exit");
      server.once("exit", () => {
        fs.rmSync(folder, { recursive: true, force: true });
        done();
      });
      server.kill("SIGTERM");
    }),
  };
}

// Runs the desktop records from scripts (tests/golden/replay.script's form),
// one a script: each the first run the game kept as its last, as bytes.
function recordRuns(desktop, scripts) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "snowtrek-record-"));
  try {
    return scripts.map((script, i) => {
      const dir = path.join(folder, String(i));
      fs.mkdirSync(dir);
      fs.writeFileSync(path.join(dir, "run.script"), script);
      execFileSync(path.join(desktop, "snowtrek-replay"), ["--runs", dir, path.join(dir, "run.script")],
        { cwd: path.join(__dirname, "..", ".."), env: { ...process.env, SDL_VIDEODRIVER: "dummy", SDL_AUDIODRIVER: "dummy" },
          stdio: ["ignore", "ignore", "inherit"] });
      return fs.readFileSync(path.join(dir, "run1.snowtrek-replay"));
    });
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// What the desktop build's `snowtrek --verify` says of a file: its line, or its status and output.
function verifyOnDesktop(desktop, file) {
  try {
    return execFileSync(path.join(desktop, "snowtrek"), ["--verify", file], { encoding: "utf8" }).trim();
  } catch (e) {
    return `status ${e.status}: ${e.stdout}${e.stderr}`;
  }
}

// Runs each part with the site served and the browser started, each part's
// failure its own, and ends the process with the count. WEB_TEST_PARTS=a,b
// runs only the parts of those names.
async function runParts(site, parts, launchOptions = {}) {
  const only = process.env.WEB_TEST_PARTS;
  if (only) parts = parts.filter(part => only.split(",").includes(part.name));
  const server = await serveSite(site);
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    ...launchOptions,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--autoplay-policy=document-user-activation-required",
           ...(launchOptions.args || [])],
  });
  try {
    for (const part of parts) {
      try {
        await part(browser, server);
      } catch (e) {
        check(false, part.name, e.stack);
      }
    }
  } finally {
    await browser.close();
    await server.stop();
  }
  console.log(failures ? `${failures} failed` : "all passed");
  process.exit(failures ? 1 : 0);
}

module.exports = { startBoardServer, recordRuns, verifyOnDesktop, replays, check, sleep, openPage, waitFor, keys, running, line, runsButton, keepBest, runner, playFirstCatch, watchingRun, watchToEnd, rectDiff,
                   textMisses, skierX, sameFrames, runParts };
