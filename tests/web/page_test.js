// The browser edition as a player meets it, in headless Chromium: the page,
// the game's frames against the desktop's, the keys, the pause, the sound, the
// touch buttons and a page that cannot load.
//
//   node page_test.js URL BROKEN_URL REFDIR SHOTDIR
//
// The page's clock is the test's: Date.now only moves when the test says, so
// the game in the page runs exactly the ticks the desktop replay ran. All
// reads go through the debugging protocol without a user gesture, so that
// the browser's hold on sound before the first key press stays in force.
"use strict";
const fs = require("fs");
const path = require("path");
const puppeteer = require("puppeteer-core");

const [url, brokenUrl, refDir, shotDir] = process.argv.slice(2);
let failures = 0;
function check(ok, what, detail) {
  console.log(`${ok ? "ok" : "not ok"} - ${what}${ok || !detail ? "" : ": " + detail}`);
  if (!ok) failures++;
  return ok;
}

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
  window.__decode = async b64 => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const ctx = c.getContext("2d");
    ctx.drawImage(img, 0, 0);
    return to565(ctx.getImageData(0, 0, c.width, c.height).data);
  };
  // A standard-mapping gamepad the test holds buttons and the stick of.
  const pad = { id: "Test gamepad", index: 0, connected: true, mapping: "standard", timestamp: 0,
                axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  let padPlugged = false;
  navigator.getGamepads = () => (padPlugged ? [pad] : []);
  window.__plugPad = () => { padPlugged = true; };
  window.__padButton = (i, on) => { pad.buttons[i] = { pressed: on, touched: on, value: on ? 1 : 0 }; pad.timestamp++; };
  window.__padStick = (x, y) => { pad.axes[0] = x; pad.axes[1] = y; pad.timestamp++; };
  window.__frames = n => new Promise(done => {
    const step = () => (n-- > 0 ? requestAnimationFrame(step) : done(1));
    step();
  });
}

async function openPage(browser, target, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(pageHooks);
  page.on("pageerror", e => console.log("# page error:", e.message));
  const cdp = await page.target().createCDPSession();
  // A read with no user gesture behind it.
  const peek = async expression => {
    const r = await cdp.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true, userGesture: false });
    if (r.exceptionDetails) throw new Error(expression + ": " + r.exceptionDetails.text);
    return r.result.value;
  };
  await page.goto(target, { waitUntil: "load" });
  return { page, peek };
}

async function waitFor(peek, expression, ms = 15000) {
  for (const end = Date.now() + ms; Date.now() < end; await new Promise(r => setTimeout(r, 50)))
    if (await peek(expression)) return true;
  return false;
}

function runner(peek) {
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
  };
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

async function keyHeld(page, run, key) {
  await page.keyboard.down(key);
  await run.passes();
  await page.keyboard.up(key);
  await run.passes();
}

async function keyboardGame(browser) {
  const { page, peek } = await openPage(browser, url, { width: 1000, height: 800 });
  const run = runner(peek);
  check(await waitFor(peek, "typeof Module !== 'undefined' && Module.calledRun === true && !!Module.audioContext"),
        "the game starts in the page");
  check(await peek("document.title") === "SNOWTREK", "the page is titled SNOWTREK");
  check(await peek("document.getElementById('screen').getBoundingClientRect().width") === 960,
        "the canvas is scaled to the largest whole multiple that fits (3x in 1000 x 800)");
  check(await peek("getComputedStyle(document.getElementById('screen')).imageRendering") === "pixelated",
        "the canvas keeps its pixels crisp");
  const before = await peek("Module.audioContext.state");
  check(before === "suspended", "no sound before the player's first key", before);
  check(/press any key for sound/.test(await peek("document.getElementById('notice').textContent")),
        "the page asks for a key press before sound");

  // Slot 20 of the desktop replay, whose clock reads 1001 ms there: 21 ticks.
  await peek("window.__advance(1001)");
  await run.passes();
  const story = await run.screen();
  const desktopStory = await run.ref("story.png");
  check(rectDiff(story, desktopStory, 1, 10, 318, 85) === 0, "the story screen's logo is the desktop's, pixel for pixel",
        `${rectDiff(story, desktopStory, 1, 10, 318, 85)} pixels differ`);
  check(textMisses(story, await run.ref("story-text.png")) === 0, "the story text shows");
  await page.screenshot({ path: path.join(shotDir, "story.png") });

  const pressedAt = await peek("performance.now()");
  await keyHeld(page, run, "x");  // a key the game does not use
  check(await waitFor(peek, "Module.audioContext.state === 'running'", 3000), "the first key press starts the sound");
  check(await peek("document.getElementById('notice').textContent") === "", "the sound notice goes once sound is on");
  await new Promise(r => setTimeout(r, 1500));
  const loud = await peek(`Math.max(0, ...window.__sound.filter(s => s.at > ${pressedAt}).map(s => s.peak))`);
  check(loud > 0.02, "the title music is not silent", `peak ${loud}`);

  await run.stepWith(() => keyHeld(page, run, "Enter"));
  check(textMisses(await run.screen(), await run.ref("credits-text.png")) === 0, "Return steps to the credits");
  await page.screenshot({ path: path.join(shotDir, "credits.png") });
  await run.stepWith(() => keyHeld(page, run, "Enter"));
  const play = await run.screen();
  check(textMisses(play, await run.ref("status-text.png")) === 0, "a second Return starts play with the status line");

  await page.keyboard.down("ArrowRight");
  for (let i = 0; i < 20; i++) await run.ticks(1);
  await page.keyboard.up("ArrowRight");
  await run.passes();
  const moved = await run.screen();
  check(skierX(moved) > skierX(play) + 40, "holding Right moves the skier right", `${skierX(play)} -> ${skierX(moved)}`);
  await page.screenshot({ path: path.join(shotDir, "play.png") });

  await keyHeld(page, run, "p");
  const paused = await run.screen();
  await run.ticks(10);
  check(sameFrames(paused, await run.screen()), "P pauses the game");
  const started = Date.now();
  const frames = await peek("new Promise(done => { let n = 0; const f = () => n++; " +
                            "const loop = () => { f(); requestAnimationFrame(loop); }; loop(); " +
                            "setTimeout(() => done(n), 500); })");
  check(frames > 10 && Date.now() - started < 2000, "the page stays responsive while paused", `${frames} frames`);
  await keyHeld(page, run, "p");
  await run.ticks(2);
  check(!sameFrames(paused, await run.screen()), "a second P resumes it");

  // Sound already queued plays out; what is mixed after the key is what counts.
  const soundAfter = async since => peek(`Math.max(0, ...window.__sound.filter(s => s.at > ${since}).map(s => s.peak))`);
  await page.keyboard.down("Minus");
  await run.passes();
  await page.keyboard.up("Minus");
  let since = await peek("performance.now()") + 100;
  await new Promise(r => setTimeout(r, 1200));
  check(await soundAfter(since) === 0, "- silences the music");
  await page.keyboard.down("Equal");
  await run.passes();
  await page.keyboard.up("Equal");
  since = await peek("performance.now()") + 100;
  await new Promise(r => setTimeout(r, 1200));
  const back = await soundAfter(since);
  check(back > 0.02, "= brings the music back", `peak ${back}`);

  await keyHeld(page, run, "Escape");
  check(await waitFor(peek, "/Thanks for playing/.test(document.getElementById('notice').textContent)", 3000),
        "Escape ends the game and the page says so");
  await page.close();
}

async function touchGame(browser) {
  const { page, peek } = await openPage(browser, url, { width: 390, height: 844, isMobile: true, hasTouch: true });
  const run = runner(peek);
  check(await waitFor(peek, "typeof Module !== 'undefined' && Module.calledRun === true && !!Module.audioContext"),
        "the game starts on a touch screen");
  check(await peek("getComputedStyle(document.getElementById('touch')).display") === "flex", "touch buttons show");
  check(await peek("getComputedStyle(document.body).touchAction") === "none", "the page neither scrolls nor zooms");
  await run.ticks(10);
  const b = await page.$('#touch button[aria-label="B"]');
  const box = await b.boundingBox();
  const tap = async () => {
    await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
    await page.touchscreen.touchEnd();
    await run.passes();
  };
  await run.stepWith(tap);
  check(textMisses(await run.screen(), await run.ref("credits-text.png")) === 0, "a touch on B steps to the credits");
  await run.stepWith(tap);
  check(textMisses(await run.screen(), await run.ref("status-text.png")) === 0, "a second touch on B starts play");
  check(await peek("Module.audioContext.state") === "running", "a touch starts the sound");
  await page.screenshot({ path: path.join(shotDir, "touch.png") });
  await page.close();
}

// The standard layout's numbers in the Gamepad API.
const padA = 0, padBack = 8, padStart = 9, padRight = 15, padLeft = 14, padGuide = 16;

async function gamepadGame(browser) {
  const { page, peek } = await openPage(browser, url, { width: 1000, height: 800 });
  const run = runner(peek);
  check(await waitFor(peek, "typeof Module !== 'undefined' && Module.calledRun === true"), "the game starts for a gamepad");
  await run.ticks(10);
  await peek("window.__plugPad()");  // browsers show a pad only once it is used
  const hold = async (button, ticks = 0) => {
    await peek(`window.__padButton(${button}, true)`);
    await run.passes();
    for (let i = 0; i < ticks; i++) await run.ticks(1);
    await peek(`window.__padButton(${button}, false)`);
    await run.passes();
  };
  await run.stepWith(() => hold(padStart));
  check(textMisses(await run.screen(), await run.ref("credits-text.png")) === 0, "Start on a gamepad steps to the credits");
  await run.stepWith(() => hold(padA));
  const play = await run.screen();
  check(textMisses(play, await run.ref("status-text.png")) === 0, "A on a gamepad starts play");

  await hold(padRight, 20);
  const right = await run.screen();
  check(skierX(right) > skierX(play) + 40, "the d-pad's right moves the skier right", `${skierX(play)} -> ${skierX(right)}`);
  await hold(padLeft, 20);
  const left = await run.screen();
  check(skierX(left) < skierX(right) - 40, "the d-pad's left moves the skier left", `${skierX(right)} -> ${skierX(left)}`);
  await peek("window.__padStick(0.8, 0.8)");
  for (let i = 0; i < 20; i++) await run.ticks(1);
  await peek("window.__padStick(0, 0)");
  await run.passes();
  const diagonal = await run.screen();
  check(skierX(diagonal) > skierX(left) + 40, "the stick's down-right diagonal steers right", `${skierX(left)} -> ${skierX(diagonal)}`);

  await hold(padGuide);
  await run.ticks(1);
  check(!/Thanks/.test(await peek("document.getElementById('notice').textContent")), "Guide does not quit");
  await hold(padBack);
  check(await waitFor(peek, "/Thanks for playing/.test(document.getElementById('notice').textContent)", 3000),
        "Back on a gamepad quits");
  await page.close();
}

async function brokenPage(browser) {
  const { page, peek } = await openPage(browser, brokenUrl, { width: 800, height: 600 });
  check(await waitFor(peek, "document.body.classList.contains('failed')", 10000), "a page without its .wasm fails visibly");
  const text = await peek("document.getElementById('error').textContent");
  check(/could not/i.test(text) && (await peek("getComputedStyle(document.getElementById('error')).display")) !== "none",
        "it says so in words on the page", text);
  await page.screenshot({ path: path.join(shotDir, "broken.png") });
  await page.close();
}

(async () => {
  fs.mkdirSync(shotDir, { recursive: true });
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--autoplay-policy=document-user-activation-required"],
  });
  try {
    for (const part of [keyboardGame, gamepadGame, touchGame, brokenPage]) {
      try {
        await part(browser);
      } catch (e) {
        check(false, part.name, e.stack);
      }
    }
  } finally {
    await browser.close();
  }
  console.log(failures ? `${failures} failed` : "all passed");
  process.exit(failures ? 1 : 0);
})();
