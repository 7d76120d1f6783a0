// The game in the page as a player meets it, in headless Chromium: the game's
// frames against the desktop's, the keys, the pause that holds and falls
// silent, the page left and come back to, the sound, the touch buttons, the
// gamepad, the end of a game and the best score kept.
//
//   node page_test.js SITE_DIR REFDIR SHOTDIR
//
// The page's clock is the test's: Date.now only moves when the test says, so
// the game in the page runs exactly the ticks the desktop replay ran. All
// reads go through the debugging protocol without a user gesture, so that
// the browser's hold on sound before the first key press stays in force.
"use strict";
const path = require("path");
const { check, sleep, openPage, waitFor, running, line, runner, rectDiff, textMisses, skierX, sameFrames, runParts } =
  require("./harness");

const [site, refDir, shotDir] = process.argv.slice(2);

async function keyHeld(page, run, key) {
  await page.keyboard.down(key);
  await run.passes();
  await page.keyboard.up(key);
  await run.passes();
}

async function keyboardGame(browser, server) {
  const { page, peek } = await openPage(browser, server.url("site"), { width: 1000, height: 800 });
  const run = runner(peek, refDir);
  check(await waitFor(peek, running), "the game starts in the page");
  check(await peek("document.title") === "SNOWTREK", "the page is titled SNOWTREK");
  check(await peek("document.getElementById('screen').getBoundingClientRect().width") === 960,
        "the canvas is scaled to the largest whole multiple that fits (3x in 1000 x 800)");
  check(await peek("getComputedStyle(document.getElementById('screen')).imageRendering") === "pixelated",
        "the canvas keeps its pixels crisp");
  const before = await peek("Module.audioContext.state");
  check(before === "suspended", "no sound before the player's first key", before);
  check(await waitFor(peek, `/press any key for sound/.test(${line("notice")})`, 3000),
        "the page asks for a key press before sound");
  check(/Esc quit/.test(await peek(line("controls"))), "the controls line says Esc quits");

  // Slot 20 of the desktop replay, whose clock reads 1001 ms there: 21 ticks.
  await peek("window.__advance(1001)");
  await run.passes();
  const story = await run.screen();
  const desktopStory = await run.ref("story.png");
  check(rectDiff(story, desktopStory, 1, 10, 318, 85) === 0, "the story screen's logo is the desktop's, pixel for pixel",
        `${rectDiff(story, desktopStory, 1, 10, 318, 85)} pixels differ`);
  check(textMisses(story, await run.ref("story-text.png")) === 0, "the story text shows");
  await page.screenshot({ path: path.join(shotDir, "story.png") });

  const pressedAt = await run.now();
  await keyHeld(page, run, "x");  // a key the game does not use
  check(await waitFor(peek, "Module.audioContext.state === 'running'", 3000), "the first key press starts the sound");
  check(await peek(line("notice")) === "", "the sound notice goes once sound is on");
  await sleep(1500);
  const loud = await run.loudestSince(pressedAt);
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

  // The pause: no tick, no sound (what Web Audio had queued plays out first),
  // the page's line says how to go on; the second P brings both back.
  await keyHeld(page, run, "p");
  const paused = await run.screen();
  await run.ticks(10);
  check(sameFrames(paused, await run.screen()), "P pauses the game");
  check(await peek(line("status")) === "paused: press P to go on", "the page's line says the game is paused",
        await peek(line("status")));
  const started = Date.now();
  const frames = await peek("new Promise(done => { let n = 0; const f = () => n++; " +
                            "const loop = () => { f(); requestAnimationFrame(loop); }; loop(); " +
                            "setTimeout(() => done(n), 500); })");
  check(frames > 10 && Date.now() - started < 2000, "the page stays responsive while paused", `${frames} frames`);
  const quietFrom = await run.now();
  await sleep(1500);
  const whilePaused = await run.buffersSince(quietFrom);
  check(whilePaused === 0, "no sound while paused", `${whilePaused} buffers started`);
  await keyHeld(page, run, "p");
  await run.ticks(2);
  check(!sameFrames(paused, await run.screen()), "a second P resumes it");
  check(await peek(line("status")) === "", "the pause line goes");
  const resumedAt = await run.now();
  await sleep(1500);
  check(await run.loudestSince(resumedAt) > 0.02, "the music plays again after the pause");

  // Away for 30 s of the game's clock: another tab in front hides the page.
  await run.ticks(1);
  const left = await run.screen();
  const other = await page.browserContext().newPage();
  await other.bringToFront();
  check(await waitFor(peek, "document.hidden", 3000), "a tab in front hides the page");
  const hiddenAt = await run.now() + 300;  // what Web Audio had queued plays out
  await peek("window.__advance(30000)");
  await sleep(1500);
  await page.bringToFront();
  await other.close();
  await run.passes();
  const back = await run.screen();
  check(sameFrames(left, back), "a page hidden for 30 s comes back as it was left (score, misses, every pixel)",
        `${rectDiff(left, back, 0, 0, 320, 240)} pixels differ`);
  await run.ticks(5);
  check(sameFrames(left, await run.screen()), "and it is paused");
  check(/press P to go on/.test(await peek(line("status"))), "the page's line says so");
  await sleep(1200);
  check(await run.buffersSince(hiddenAt) === 0, "and it is silent, from the moment it was hidden");
  await keyHeld(page, run, "p");
  await run.ticks(1);
  check(!sameFrames(left, await run.screen()), "P goes on from there");

  // Sound already queued plays out; what is mixed after the key is what counts.
  await page.keyboard.down("Minus");
  await run.passes();
  await page.keyboard.up("Minus");
  let since = await run.now() + 100;
  await sleep(1200);
  check(await run.loudestSince(since) === 0, "- silences the music");
  await page.keyboard.down("Equal");
  await run.passes();
  await page.keyboard.up("Equal");
  since = await run.now() + 100;
  await sleep(1200);
  const backLoud = await run.loudestSince(since);
  check(backLoud > 0.02, "= brings the music back", `peak ${backLoud}`);

  await keyHeld(page, run, "Escape");
  check(await waitFor(peek, `/Thanks for playing/.test(${line("notice")})`, 3000), "Escape ends the game and the page says so");
  await page.screenshot({ path: path.join(shotDir, "ended.png") });
  await peek("window.__before = true");
  await page.click("#notice button");
  check(await waitFor(peek, "!window.__before && " + running) && !/Thanks/.test(await peek(line("notice"))), "Play again starts a fresh game");
  await page.close();
}

async function touchGame(browser, server) {
  const { page, peek } = await openPage(browser, server.url("site"), { width: 390, height: 844, isMobile: true, hasTouch: true });
  const run = runner(peek, refDir);
  check(await waitFor(peek, running), "the game starts on a touch screen");
  check(await peek("getComputedStyle(document.getElementById('touch')).display") === "flex", "touch buttons show");
  check(await peek("getComputedStyle(document.body).touchAction") === "none", "the page neither scrolls nor zooms");
  check(await waitFor(peek, `/touch the screen for sound/.test(${line("notice")})`, 3000), "the page asks for a touch before sound");
  check(await peek(`document.querySelector('#touch button[aria-label="quit"]').textContent`) === "QUIT",
        "the button that quits says so");
  await run.ticks(10);
  const tapOn = async label => {
    const box = await (await page.$(`#touch button[aria-label="${label}"]`)).boundingBox();
    await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
    await page.touchscreen.touchEnd();
    await run.passes();
  };
  await run.stepWith(() => tapOn("B"));
  check(await waitFor(peek, "Module.audioContext.state === 'running'", 3000), "the first touch, on B, starts the sound");
  check(await peek(line("notice")) === "", "and the sound notice goes");
  check(textMisses(await run.screen(), await run.ref("credits-text.png")) === 0, "a touch on B steps to the credits");
  await run.stepWith(() => tapOn("B"));
  check(textMisses(await run.screen(), await run.ref("status-text.png")) === 0, "a second touch on B starts play");

  await tapOn("pause");
  const paused = await run.screen();
  await run.ticks(10);
  check(sameFrames(paused, await run.screen()), "⏸ pauses the game");
  check(await peek(line("status")) === "paused: tap \u23F8\uFE0E to go on", "the page's line says to tap ⏸",
        await peek(line("status")));
  await page.screenshot({ path: path.join(shotDir, "touch.png") });
  await tapOn("pause");
  await run.ticks(2);
  check(!sameFrames(paused, await run.screen()), "a second ⏸ goes on");
  await tapOn("quit");
  check(await waitFor(peek, `/Thanks for playing/.test(${line("notice")})`, 3000), "QUIT ends the game");
  await page.close();
}

// The standard layout's numbers in the Gamepad API.
const padA = 0, padBack = 8, padStart = 9, padRight = 15, padLeft = 14, padGuide = 16;

async function gamepadGame(browser, server) {
  const { page, peek } = await openPage(browser, server.url("site"), { width: 1000, height: 800 });
  const run = runner(peek, refDir);
  check(await waitFor(peek, running), "the game starts for a gamepad");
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
  check(!/Thanks/.test(await peek(line("notice"))), "Guide does not quit");
  await hold(padBack);
  check(await waitFor(peek, `/Thanks for playing/.test(${line("notice")})`, 3000), "Back on a gamepad quits");
  await page.close();
}

// The first catch of the desktop's scripted game (tests/golden/replay.script:
// Return at slots 30 and 46, Left held from 190 to 214, 100 points by 209),
// then a quit: the score is the best, and a reload still shows it.
async function bestScore(browser, server) {
  const { page, peek, context } = await openPage(browser, server.url("site"), { width: 1000, height: 800 });
  const run = runner(peek, refDir);
  check(await waitFor(peek, running), "the game starts with no best score kept");
  check(await peek(line("status")) === "", "no best score shows before any game");
  await peek("window.__advance(1001)");
  await run.passes();
  const script = { 30: ["down", "Enter"], 31: ["up", "Enter"], 46: ["down", "Enter"], 47: ["up", "Enter"],
                   190: ["down", "ArrowLeft"], 214: ["up", "ArrowLeft"] };
  for (let slot = 21; slot <= 215; slot++) {
    if (script[slot]) await page.keyboard[script[slot][0]](script[slot][1]);
    await run.ticks(1);
  }
  await keyHeld(page, run, "Escape");
  check(await waitFor(peek, `/Thanks/.test(${line("notice")})`, 3000) && await peek(line("status")) === "best 000100",
        "a game that caught a present leaves its score as the best", await peek(line("status")));
  await page.close();
  const again = await openPage(browser, server.url("site"), { width: 1000, height: 800 }, context);
  check(await waitFor(again.peek, running) && await waitFor(again.peek, `${line("status")} === "best 000100"`, 3000),
        "the best score survives a reload", await again.peek(line("status")));
  await again.page.close();

  // A damaged value costs the page nothing but a line on the console.
  const damaged = await openPage(browser, null, { width: 1000, height: 800 }, context);
  await damaged.page.evaluateOnNewDocument(() => localStorage.setItem("snowtrek.best", "1600 points"));
  await damaged.page.goto(server.url("site"), { waitUntil: "load" });
  check(await waitFor(damaged.peek, running) && await damaged.peek(line("status")) === "",
        "a damaged best score is counted from 0 and the game plays", await damaged.peek(line("status")));
  await damaged.page.close();

  // A browser that refuses storage altogether (as some do in private windows)
  // throws on the mere mention of localStorage: the game plays on all the same.
  const refused = await openPage(browser, null, { width: 1000, height: 800 }, context);
  await refused.page.evaluateOnNewDocument(() => Object.defineProperty(window, "localStorage", {
    get() { throw new DOMException("storage is switched off", "SecurityError"); } }));
  await refused.page.goto(server.url("site"), { waitUntil: "load" });
  check(await waitFor(refused.peek, running) && await refused.peek(line("status")) === "",
        "a browser that refuses storage still plays", await refused.peek(line("status")));
  await refused.page.close();
}

runParts(site, [keyboardGame, gamepadGame, touchGame, bestScore]);
