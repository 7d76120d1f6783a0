// The game in the page as a player meets it, in headless Chromium: the game's
// frames against the desktop's, the keys, the pause that holds and falls
// silent, the page left and come back to, the sound, the touch buttons and
// what each gives the game, the gamepad, the end of a game and playing again,
// and the best score kept.
//
//   node page_test.js SITE_DIR REFDIR SHOTDIR
//
// The page's clock is the test's: Date.now only moves when the test says, so
// the game in the page runs exactly the ticks the desktop replay ran. All
// reads go through the debugging protocol without a user gesture, so that
// the browser's hold on sound before the first key press stays in force.
"use strict";
const path = require("path");
const { check, sleep, openPage, waitFor, keys, running, line, runner, playFirstCatch, rectDiff, textMisses, skierX,
        sameFrames, runParts } = require("./harness");

const [site, refDir, shotDir] = process.argv.slice(2);

// The page's state once a game has ended, and a fresh game after it.
const ended = `document.body.classList.contains("ended") && /The game has ended/.test(${line("notice")})`;
const freshGame = `!window.__before && !document.body.classList.contains("ended") && ${running}`;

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
  const wasm = await peek(`JSON.parse(JSON.stringify(performance.getEntriesByType("resource").find(e => /snowtrek\.wasm/.test(e.name))))`);
  check(wasm && wasm.encodedBodySize < wasm.decodedBodySize / 2 && await peek("window.__streamed.length") === 1,
        "the game's code comes packed, in less than half its size, to be compiled as it arrives",
        wasm && `${wasm.encodedBodySize} of ${wasm.decodedBodySize} bytes`);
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
  check(await waitFor(peek, ended, 3000), "Escape ends the game at once and the page says so");
  check(await peek(line("notice")) === "The game has ended. Play again or press Return, Space or B" &&
        await peek("getComputedStyle(document.getElementById('controls')).display") === "none",
        "the lines say how to play again, in place of the controls", await peek(line("notice")));
  check(await peek("document.getElementById('notice').getBoundingClientRect().bottom") <= 800, "within the window");
  const again = await peek(`(b => b && { focused: document.activeElement === b, text: b.textContent,
    ...JSON.parse(JSON.stringify(b.getBoundingClientRect())) })(document.querySelector("#notice button"))`);
  check(again && again.text === "Play again" && again.focused && again.width >= 48 && again.height >= 48,
        "Play again has the focus and is at least 48 x 48", JSON.stringify(again));
  await page.screenshot({ path: path.join(shotDir, "ended.png") });
  await page.close();
}

// After a quit, each of these starts a fresh game: the keys the lines name,
// Enter on the focused button among them, and a click.
async function playAgain(browser, server) {
  const { page, peek } = await openPage(browser, server.url("site"), { width: 1000, height: 800 });
  const run = runner(peek, refDir);
  const ways = [["Return", () => page.keyboard.press("Enter")], ["Space", () => page.keyboard.press("Space")],
                ["B", () => page.keyboard.press("b")], ["a click on Play again", () => page.click("#notice button")]];
  for (const [how, act] of ways) {
    check(await waitFor(peek, running), `the game runs before the quit that ${how} follows`);
    await peek("window.__before = true");
    await keyHeld(page, run, "Escape");
    if (!check(await waitFor(peek, ended, 3000), "Escape ends it")) break;
    await act();
    check(await waitFor(peek, freshGame), `${how} plays again`);
  }
  await page.close();
}

// The player leaves the page (another tab in front) on the story and on the
// credits: both stand still while away and go on as they were, B stepping on at
// once; P still pauses them.
async function titlesLeft(browser, server) {
  const { page, peek } = await openPage(browser, server.url("site"), { width: 1000, height: 800 });
  const run = runner(peek, refDir);
  check(await waitFor(peek, running), "the game starts for the title screens");
  await peek("window.__advance(1001)");
  await run.passes();
  const away = async () => {
    const other = await page.browserContext().newPage();
    await other.bringToFront();
    const hidden = await waitFor(peek, "document.hidden", 3000);
    await peek("window.__advance(30000)");
    await sleep(300);
    await page.bringToFront();
    await other.close();
    await run.passes();
    return hidden;
  };
  for (const [screen, next, ref] of [["story", "credits", "credits-text.png"], ["credits", "play", "status-text.png"]]) {
    const before = await run.screen();
    check(await away(), `the page is hidden on the ${screen}`);
    check(sameFrames(before, await run.screen()), `the ${screen} stands as it was left`);
    check(await peek(line("status")) === "", `and is not paused`, await peek(line("status")));
    await run.stepWith(() => keyHeld(page, run, "Enter"));
    check(textMisses(await run.screen(), await run.ref(ref)) === 0, `Return at once steps from the ${screen} to the ${next}`);
  }
  await keyHeld(page, run, "Escape");
  await waitFor(peek, ended, 3000);
  await page.reload({ waitUntil: "load" });
  check(await waitFor(peek, running), "the game starts again");
  await keyHeld(page, run, "p");
  check(await waitFor(peek, `${line("status")} === "paused: press P to go on"`, 3000), "P pauses the story");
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
  check(await peek(line("status")) === "paused: tap the pause button to go on",
        "the page's line says, in words any font has, to tap the pause button", await peek(line("status")));
  await page.screenshot({ path: path.join(shotDir, "touch.png") });
  await tapOn("pause");
  await run.ticks(2);
  check(!sameFrames(paused, await run.screen()), "a second ⏸ goes on");

  // QUIT asks first; the question stands for 3 s.
  const quit = 'document.querySelector(\'#touch button[aria-label="quit"]\')';
  await tapOn("quit");
  await run.ticks(2);
  check(!await peek(ended) && await peek(line("notice")) === "tap QUIT again to quit" &&
        await peek(`${quit}.classList.contains("asking")`), "a first tap on QUIT only asks", await peek(line("notice")));
  await sleep(3300);
  check(await peek(line("notice")) === "" && !await peek(`${quit}.classList.contains("asking")`), "and the question goes after 3 s");
  await tapOn("quit");
  await sleep(1000);
  await tapOn("quit");
  check(await waitFor(peek, ended, 3000), "a second tap within 3 s ends the game");
  const shown = await peek(`Object.fromEntries([...document.querySelectorAll("#touch button")].map(b =>
    [b.getAttribute("aria-label"), getComputedStyle(b).visibility === "visible" && !b.hidden]))`);
  // (☰ too: its runs' line offers the run just played.)
  check(Object.entries(shown).every(([label, visible]) => visible === ["B", "fullscreen", "Runs and leaderboard"].includes(label)),
        "then only B, fullscreen and the runs' ☰ show among the buttons", JSON.stringify(shown));
  check(await peek(line("notice")) === "The game has ended. Play again or tap B", "the lines say how to play again",
        await peek(line("notice")));
  await page.screenshot({ path: path.join(shotDir, "touch-ended.png") });
  await peek("window.__before = true");
  await tapOn("B");
  check(await waitFor(peek, freshGame), "and B plays again");
  await page.close();
}

// A press on each on-screen button holds the key the game's list gives its
// name, and nothing else; ⛶ is the browser's fullscreen. A touch held over
// several passes shows what each pass saw.
async function buttonTaps(browser, server) {
  const { page, peek } = await openPage(browser, server.url("site"), { width: 390, height: 844, isMobile: true, hasTouch: true });
  const run = runner(peek, refDir);
  check(await waitFor(peek, running), "the game starts for the button taps");
  const centre = async label => {
    const box = await (await page.$(`#touch button[aria-label="${label}"]`)).boundingBox();
    return [box.x + box.width / 2, box.y + box.height / 2];
  };
  const held = names => peek(`JSON.stringify(${JSON.stringify(names.map(n => keys[n]))}.filter(k => Module._keyHeldInPass(k)))`);
  const table = [["left", "keyLeft"], ["right", "keyRight"], ["pause", "keyP"], ["pause", "keyP"], ["music off", "keyMinus"],
                 ["music on", "keyPlus"], ["B", "keySpace"], ["quit", "keyEscape"]];
  const all = [...new Set(table.map(([, name]) => name))];
  for (const [label, name] of table) {
    if (label === "quit") {  // the first tap asks
      await page.touchscreen.tap(...await centre(label));
      await run.passes();
    }
    await page.touchscreen.touchStart(...await centre(label));
    await run.passes();
    const during = await held(all);
    await page.touchscreen.touchEnd();
    await run.passes();
    const after = await held(all);
    check(during === JSON.stringify([keys[name]]) && (label === "quit" || after === "[]"),
          `${label} holds ${name} (${keys[name]}) while pressed, and only that`, `${during} then ${after}`);
  }
  await page.close();

  const full = await openPage(browser, server.url("site"), { width: 844, height: 390, isMobile: true, hasTouch: true, isLandscape: true });
  check(await waitFor(full.peek, running), "the game starts sideways");
  const box = await (await full.page.$('#touch button[aria-label="fullscreen"]')).boundingBox();
  await full.page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  check(await waitFor(full.peek, "!!document.fullscreenElement", 3000), "⛶ enters fullscreen");
  await full.page.close();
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
  check(!await peek(ended), "Guide does not quit");
  await hold(padBack);
  check(await waitFor(peek, ended, 3000), "Back on a gamepad quits");
  await page.close();
}

// The first catch of the desktop's scripted game, then a quit: the score is the
// best, and a reload still shows it.
async function bestScore(browser, server) {
  const { page, peek, context } = await openPage(browser, server.url("site"), { width: 1000, height: 800 });
  const run = runner(peek, refDir);
  check(await waitFor(peek, running), "the game starts with no best score kept");
  check(await peek(line("status")) === "", "no best score shows before any game");
  await playFirstCatch(page, peek, run);
  check(await waitFor(peek, ended, 3000) && await peek(line("status")) === "best 000100",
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

runParts(site, [keyboardGame, playAgain, titlesLeft, gamepadGame, touchGame, buttonTaps, bestScore]);
