// The leaderboard as each kind of player meets it, in headless Chromium against
// the real server (DESKTOP_BUILD/snowtrek-server on 127.0.0.1, a temporary
// SQLite file): a phone upright and sideways, touch only, sending a best run
// kept before a reload and finding its own marked row; a player with the
// keyboard alone (Tab, Enter, Space, Escape, L) opening the board, watching a
// ranked run, coming back and sending the kept best; a fullscreen player at
// 1280 x 800 seeing the offer; a ranked run's link and a link that carries its
// run whole, each played to its end, the second with the server stopped; a
// refused name and a refused submission said under the picture; and a name
// for every control in the accessibility tree.
//
// A best run is kept here through the game's own hook (Module.onGame, as
// src/backend/web.cpp calls it when a game ends), with a run the desktop
// recorded, so that each player starts from a run the server ranks.
//
//   node players_test.js SITE_DIR REFDIR SHOTDIR DESKTOP_BUILD
"use strict";
const path = require("path");
const { check, openPage, waitFor, running, line, runsButton, keepBest, runner, playFirstCatch, watchingRun, watchToEnd, sleep, runParts,
        startBoardServer } = require("./harness");

const [site, refDir, shotDir, desktop] = process.argv.slice(2);

const boardShown = `getComputedStyle(document.getElementById("board")).display !== "none"`;
const boardKnown = `!document.getElementById("board").hidden`;
const overlayOpen = `document.body.classList.contains("board-open") && ${boardShown}`;
const box = selector => `JSON.parse(JSON.stringify(document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect()))`;
const mineRow = `[...document.querySelectorAll("#board tr.mine")].map(r => [...r.cells].slice(0, 3).map(c => c.textContent))`;
const ended = `document.body.classList.contains("ended")`;


// Whether the element is on screen and nothing covers its centre.
const reachable = selector => `(e => { const r = e.getBoundingClientRect();
  return r.width > 0 && r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight && r.right <= innerWidth &&
    e.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)); })(${selector})`;

// Every visible button and field a finger may press, narrower or lower than 44 CSS pixels.
const smallTargets = `[...document.querySelectorAll("#runs button, #board button, #board input, #notice button")]
  .filter(e => e.getClientRects().length).map(e => e.getBoundingClientRect())
  .filter(r => r.width < 44 || r.height < 44).map(r => Math.round(r.width) + "x" + Math.round(r.height))`;

// The story screen in the picture, for the screenshots.
async function showStory(peek) {
  await peek("window.__advance(1001)");
  await runner(peek, refDir).passes();
}

async function withServer(seed, body) {
  const server = await startBoardServer(site, desktop);
  try {
    const seeded = [];
    for (const [file, name] of seed) seeded.push(await server.submit(file, name));
    await body(server, seeded);
  } finally {
    await server.stop();
  }
}

// A phone, touch only: the best run kept, the page loaded again, the run sent
// with taps and a typed name, and the player's own row marked.
async function phone(browser, { width, height, shot, sideways }) {
  const what = `a phone held ${sideways ? "sideways" : "upright"} (${width} x ${height})`;
  await withServer([["golden.1.snowtrek-replay", "Holly"]], async server => {
    const { page, peek } = await openPage(browser, server.base,
      { width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: !!sideways });
    check(await waitFor(peek, running) && await waitFor(peek, boardKnown, 5000), `${what}: the game and the board start`);
    await keepBest(peek, "busy.1.snowtrek-replay", 200);
    await page.reload({ waitUntil: "load" });
    check(await waitFor(peek, running) && await waitFor(peek, boardKnown, 5000) &&
          await waitFor(peek, `!!${runsButton("Send best run")}`, 3000),
          `${what}: after a reload the kept best is still offered`, await peek(line("runs")));
    const picture = await peek(box("#screen"));
    check(picture.width * 3 >= (sideways ? 4 : 3) * 320 - 0.5, `${what}: the picture is ${sideways ? 4 : 3} device pixels a game pixel or more`,
          picture.width);
    check((await peek(smallTargets)).length === 0, `${what}: every button is at least 44 CSS pixels square`,
          JSON.stringify(await peek(smallTargets)));
    // Held sideways, the runs' line waits behind ☰ among the touch buttons.
    const runsOpen = `document.body.classList.contains("runs-open") && getComputedStyle(document.getElementById("runs")).display !== "none"`;
    const tapInRuns = async text => {
      if (sideways) {
        await page.tap("#touch button.runs");
        check(await waitFor(peek, runsOpen, 2000), `${what}: ☰ opens the runs' line over the picture`);
        check((await peek(smallTargets)).length === 0, `${what}: its buttons at least 44 CSS pixels square`,
              JSON.stringify(await peek(smallTargets)));
      }
      await (await page.evaluateHandle(runsButton(text))).tap();
    };
    if (sideways) {
      check(await peek(`document.body.classList.contains("board-overlay") && !(${boardShown}) &&
                        getComputedStyle(document.getElementById("runs")).display === "none"`),
            `${what}: the board waits in an overlay, the runs' line behind ☰`);
      await tapInRuns("\u{1F3C6} Leaderboard");
      check(await waitFor(peek, `${overlayOpen} && !document.body.classList.contains("runs-open")`, 2000),
            `${what}: its 🏆 button opens the board`);
      const open = await peek(box("#screen"));
      check(open.width === picture.width && open.height === picture.height, `${what}: over the picture, which keeps its size`);
      await page.tap("#board-close");
      check(await waitFor(peek, `!(${overlayOpen})`, 2000), `${what}: Close closes it`);
    } else {
      const board = await peek(box("#board")), touchPad = await peek(box("#touch"));
      check(await peek(boardShown) && board.top >= picture.bottom && board.bottom <= touchPad.top + 1,
            `${what}: the board stands between the picture and the buttons`, JSON.stringify({ picture, board, touchPad }));
    }
    await tapInRuns("Send best run");
    check(await waitFor(peek, `document.activeElement.id === "name" && ${boardShown}`, 2000),
          `${what}: Send best run brings the name field`);
    await page.keyboard.type("Pip");
    await page.tap("#offer button:not([type])");
    check(await waitFor(peek, `/is ranked/.test(${line("receipt")})`, 10000) &&
          await peek(line("receipt")) === "Pip's 000200 is ranked 2.", `${what}: the run is sent and ranked`,
          await peek(line("receipt")));
    if (sideways && !await peek(overlayOpen)) await tapInRuns("\u{1F3C6} Leaderboard");
    check(await waitFor(peek, `${mineRow}.length === 1`, 5000) &&
          JSON.stringify(await peek(mineRow)) === JSON.stringify([["2", "Pip (you)", "000200"]]),
          `${what}: its own row is marked`, JSON.stringify(await peek(mineRow)));
    await peek(`document.querySelector("#board tr.mine").scrollIntoView({ block: "nearest" })`);
    check(await peek(reachable(`document.querySelector("#board tr.mine")`)), `${what}: and in sight`);
    check(!await peek(`!!${runsButton("Send best run")}`), `${what}: the sent run is offered no more`);
    if (!sideways) {
      // A phone shares a ranked run's link through the Web Share API (here a stand-in that keeps what it was given).
      await peek(`navigator.share = data => { window.__shared = data; return Promise.resolve(); }`);
      await page.tap("#board tr.mine button[aria-label^='Share']");
      check(await waitFor(peek, `window.__shared && window.__shared.url === location.origin + "/#run=" +
                                 JSON.parse(localStorage.getItem("snowtrek.sent"))[Object.keys(JSON.parse(localStorage.getItem("snowtrek.sent")))[0]]`, 2000),
            `${what}: Share on its row hands the run's link to the phone's share sheet`, await peek("JSON.stringify(window.__shared)"));
    }
    await showStory(peek);
    await page.screenshot({ path: path.join(shotDir, shot) });
    await page.close();
  });
}
const phoneUpright = browser => phone(browser, { width: 390, height: 844, shot: "phone-upright-board.png" });
const phoneSideways = browser => phone(browser, { width: 844, height: 390, shot: "phone-sideways-board.png", sideways: true });

// The keyboard alone: Tab, Enter, Space, Escape and L, no mouse.
async function keyboardOnly(browser) {
  await withServer([["golden.1.snowtrek-replay", "Holly"], ["busy.1.snowtrek-replay", "Ivy"]], async server => {
    // A window too narrow for the board beside the picture: it waits in an overlay.
    const { page, peek } = await openPage(browser, server.base, { width: 800, height: 600 });
    const run = runner(peek, refDir);
    check(await waitFor(peek, running) && await waitFor(peek, boardKnown, 5000), "keyboard: the game and the board start");
    check(await peek(`document.activeElement.id`) === "screen", "keyboard: the picture has the focus");
    await playFirstCatch(page, peek, run);
    check(await waitFor(peek, `!!${runsButton("Send best run")}`, 3000), "keyboard: a new best is offered");

    check(await peek("document.activeElement.textContent") === "Play again", "keyboard: the quit leaves the focus on Play again");
    await page.keyboard.press("l");
    check(await waitFor(peek, overlayOpen, 2000), "keyboard: L opens the board over the picture");
    check(await peek(`document.activeElement.getAttribute("aria-label")`) === "Watch Holly's run, rank 1",
          "keyboard: the focus is on the first run's Watch", await peek(`document.activeElement.outerHTML`));
    check(await peek(`getComputedStyle(document.activeElement).outlineStyle !== "none"`), "keyboard: the focus shows");
    const within = [];
    for (let i = 0; i < 8; i++) {
      await page.keyboard.press("Tab");
      within.push(await peek(`document.getElementById("board").contains(document.activeElement)`));
    }
    check(within.every(Boolean) && await peek(`document.getElementById("board").getAttribute("aria-modal") === "true"`),
          "keyboard: Tab goes round the board's dialog", JSON.stringify(within));
    await page.keyboard.press("Escape");
    await page.keyboard.press("l");
    await page.keyboard.press("Escape");
    check(await waitFor(peek, `!(${overlayOpen}) && document.activeElement.id === "screen"`, 2000),
          "keyboard: Escape closes the board first, the focus back on the picture");
    await page.keyboard.press("l");
    await waitFor(peek, overlayOpen, 2000);
    await page.keyboard.press("Enter");
    check(await waitFor(peek, watchingRun), "keyboard: Enter on Watch plays the ranked run");
    check(await peek(line("watched")) === "Holly's run, rank 1: 1x", "keyboard: named by its player and rank",
          await peek(line("watched")));
    await run.ticks(20);
    await page.keyboard.press("Escape");
    check(await waitFor(peek, `${ended} && document.activeElement.textContent === "Play again"`, 3000),
          "keyboard: Escape leaves the run, the focus on Play again", await peek(line("notice")));
    await page.keyboard.press("Enter");
    check(await waitFor(peek, `${running} && !document.body.classList.contains("watching")`) &&
          await waitFor(peek, `!!${runsButton("Send best run")}`, 5000), "keyboard: Enter comes back to a game, the best still offered");

    // Tab through the page's controls to Send best run.
    const passed = [];
    for (let i = 0; i < 20 && await peek("document.activeElement.textContent") !== "Send best run"; i++) {
      await page.keyboard.press("Tab");
      passed.push(await peek(`(e => e.getAttribute("aria-label") || e.textContent || e.id)(document.activeElement)`));
    }
    check(passed[passed.length - 1] === "Send best run", "keyboard: Tab reaches Send best run", passed.join(" | "));
    await page.keyboard.press(" ");
    check(await waitFor(peek, `${overlayOpen} && document.activeElement.id === "name"`, 2000),
          "keyboard: Space on it opens the board at the name field");
    await page.keyboard.type("Kit");
    await page.keyboard.press("Enter");
    check(await waitFor(peek, `/is ranked/.test(${line("receipt")})`, 10000) &&
          await peek(line("receipt")) === "Kit's 000100 is ranked 3.", "keyboard: Enter sends the run", await peek(line("receipt")));
    check(await waitFor(peek, `JSON.stringify(${mineRow}) === ${JSON.stringify(JSON.stringify([["3", "Kit (you)", "000100"]]))}`, 5000),
          "keyboard: its row is marked", JSON.stringify(await peek(mineRow)));
    await page.keyboard.press("Escape");
    check(await waitFor(peek, `!(${overlayOpen}) && document.activeElement.id === "screen"`, 2000) && !await peek(ended),
          "keyboard: Escape closes the board and the game plays on");
    await page.screenshot({ path: path.join(shotDir, "keyboard-sent.png") });
    await page.close();
  });
}

// Fullscreen at 1280 x 800 (the browser's screen), a new best kept: the offer shows.
async function fullscreen(browser) {
  await withServer([["golden.1.snowtrek-replay", "Holly"]], async server => {
    const { page, peek } = await openPage(browser, server.base);
    check(await waitFor(peek, running) && await waitFor(peek, boardKnown, 5000), "fullscreen: the game and the board start");
    await page.keyboard.press("f");
    check(await waitFor(peek, "!!document.fullscreenElement && innerWidth === 1280 && innerHeight === 800", 3000),
          "fullscreen: F fills the 1280 x 800 screen", await peek("[innerWidth, innerHeight]"));
    await keepBest(peek, "busy.1.snowtrek-replay", 200);
    await showStory(peek);
    check(await peek(reachable(runsButton("Send best run"))), "fullscreen: Send best run is in sight",
          await peek(line("runs")));
    check(await peek(reachable(`document.querySelector("#runs button[aria-label^='Leaderboard']")`)),
          "fullscreen: and the 🏆 button");
    check((await peek(box("#screen"))).width === 960, "fullscreen: the picture is its largest, 960 x 720");
    await page.screenshot({ path: path.join(shotDir, "fullscreen-offer.png") });
    await page.keyboard.press("l");
    check(await waitFor(peek, overlayOpen, 2000) && (await peek(box("#screen"))).width === 960,
          "fullscreen: L opens the board, the picture keeps its size");
    await page.screenshot({ path: path.join(shotDir, "fullscreen-board.png") });
    await page.keyboard.press("Escape");
    check(await waitFor(peek, `!(${overlayOpen}) && !!document.fullscreenElement`, 2000),
          "fullscreen: Escape closes the board before it leaves fullscreen");
    await page.keyboard.press("Escape");
    await waitFor(peek, "!document.fullscreenElement", 3000);
    await page.close();
  });
}

// Links: a ranked run's, from its Share, and one that carries a run whole,
// played with the server gone.
async function links(browser) {
  let carried;
  const context = await browser.createBrowserContext();
  await withServer([["golden.1.snowtrek-replay", "Holly"]], async (server, [holly]) => {
    await context.overridePermissions(server.base, ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
    const { page, peek } = await openPage(browser, server.base, { width: 1280, height: 800 }, context);
    check(await waitFor(peek, running) && await waitFor(peek, boardKnown, 5000), "links: the game and the board start");
    await page.click("#board tbody tr:first-child button[aria-label^='Share']");
    const ranked = `${server.base}#run=${holly.id}`;
    check(await waitFor(peek, `${line("notice")} === ${JSON.stringify("Link copied: " + ranked)}`, 3000),
          "links: Share on a ranked row copies its link, and says so", await peek(line("notice")));
    await keepBest(peek, "golden.1.snowtrek-replay", 600);
    await page.evaluate(runsButton("Share best run") + ".click()");
    check(await waitFor(peek, `${line("notice")}.startsWith("Link copied: ")`, 3000), "links: Share best run copies a link");
    carried = (await peek(line("notice"))).slice("Link copied: ".length);
    const fragment = carried.slice(carried.indexOf("#") + 1);
    check(fragment.startsWith("r=") && fragment.length - 2 <= 1000, "links: which carries the run in at most 1,000 characters",
          `${fragment.length - 2} characters`);
    // "SNOWRUN" and Ctrl-Z, a replay file's first bytes, in base64url: the link
    // carries the run without its state hashes, not the file.
    check(!fragment.startsWith("r=U05PV1JVTh"), "links: the run without its state hashes, not its file", fragment.slice(0, 20));
    check(await waitFor(peek, "navigator.serviceWorker.ready.then(r => r.active.state === 'activated')", 10000),
          "links: the site is kept for offline play");

    // A link opened over a game asks before the game is lost.
    const asked = [];
    page.once("dialog", dialog => { asked.push(dialog.message()); dialog.dismiss(); });
    await peek("window.__before = true");
    await peek(`location.hash = "run=${holly.id}"`);
    check(await waitFor(peek, `location.hash === ""`, 3000) && asked.length === 1 && await peek("window.__before === true"),
          "links: a link opened over a game asks first, and the game stays when the player says no", asked.join());

    // The ranked run's link, opened in a page of its own.
    const watcher = await openPage(browser, ranked, { width: 1000, height: 700 }, context);
    check(await waitFor(watcher.peek, watchingRun), "links: /#run=N plays that run");
    check(await watcher.peek(line("watched")) === "Holly's run, rank 1: 1x", "links: named by its player and rank",
          await watcher.peek(line("watched")));
    check(await watcher.peek("location.hash") === "", "links: the link is taken, so that Play again plays");
    check(await watchToEnd(watcher.page, watcher.peek) && (await watcher.peek(line("notice"))).startsWith("The replay has ended."),
          "links: to its end", await watcher.peek(line("notice")));
    await watcher.page.close();
    await page.close();
  });
  // A link whose run the game refuses: said over a fresh game, not a blank page.
  {
    const { page, peek } = await openPage(browser, carried.replace(/#r=.*/, "#r=U05PV1RSRUs"), { width: 1000, height: 700 }, context);
    check(await waitFor(peek, `${running} && !document.body.classList.contains("watching")`) &&
          /^SNOWTREK cannot play the shared run: /.test(await peek(line("notice"))) &&
          !await peek("document.body.classList.contains('failed')"),
          "links: a link whose run the game refuses says why over a fresh game", await peek(line("notice")));
    await page.close();
  }
  // The server is gone: the carried run plays from the kept site.
  const { page, peek } = await openPage(browser, carried, { width: 1000, height: 700 }, context);
  check(await waitFor(peek, watchingRun), "links: with the server stopped, /#r= plays the run it carries");
  check(await watchToEnd(page, peek) && (await peek(line("notice"))).startsWith("The replay has ended."),
        "links: to its end", await peek(line("notice")));
  await page.close();
  await context.close();
}

// A name of spaces only and a refused submission, each said under the picture
// while the game keeps its state; and a name for every control.
async function refusalsAndNames(browser) {
  await withServer([["golden.1.snowtrek-replay", "Holly"]], async server => {
    const { page, peek } = await openPage(browser, server.base, { width: 1000, height: 700 });
    check(await waitFor(peek, running) && await waitFor(peek, boardKnown, 5000), "refusals: the game and the board start");
    await keepBest(peek, "busy.1.snowtrek-replay", 200);
    // In play (Return twice: the credits, then the slope), the name field pauses the game.
    const run = runner(peek, refDir);
    await peek("window.__advance(1001)");
    await run.passes();
    for (let i = 0; i < 2; i++) await run.stepWith(async () => {
      await page.keyboard.down("Enter");
      await run.passes();
      await page.keyboard.up("Enter");
      await run.passes();
    });
    check(!/paused/.test(await peek(line("status"))), "refusals: the game is in play", await peek(line("status")));
    await peek("window.__before = true");
    await page.evaluate(runsButton("Send best run") + ".click()");
    await run.ticks(2);
    check(await waitFor(peek, `/paused/.test(${line("status")})`, 2000), "refusals: typing a name pauses the game",
          await peek(line("status")));
    await page.keyboard.type("   ");
    await page.keyboard.press("Enter");
    check(await waitFor(peek, `${line("notice")} === "The run needs a name: type one, not only spaces."`, 2000),
          "refusals: a name of spaces only is said", await peek(line("notice")));
    await page.setRequestInterception(true);
    page.on("request", request => {
      if (request.method() === "POST") {
        request.respond({ status: 429, headers: { "Retry-After": "30" }, contentType: "application/json",
                          body: JSON.stringify({ error: "too many submissions from this address" }) });
      } else {
        request.continue();
      }
    });
    await page.keyboard.type("Bo");
    await page.keyboard.press("Enter");
    check(await waitFor(peek, `/not ranked/.test(${line("notice")})`, 3000) &&
          await peek(line("notice")) === "The run was not ranked: too many submissions from this address; try again in 30 s.",
          "refusals: a refused submission says how long to wait", await peek(line("notice")));
    check(await peek("window.__before === true && !document.body.classList.contains('failed')") &&
          await peek(`!document.getElementById("offer").hidden`), "refusals: the page and the offer stay");

    // Every control the accessibility tree shows has a name.
    const tree = await page.accessibility.snapshot({ interestingOnly: false });
    const unnamed = [], named = [];
    const walk = node => {
      if (["button", "textbox", "image", "img", "link", "checkbox", "combobox"].includes(node.role))
        (node.name && node.name.trim() ? named : unnamed).push(`${node.role} ${node.name || ""}`);
      for (const child of node.children || []) walk(child);
    };
    walk(tree);
    check(unnamed.length === 0 && named.some(n => /^(image|img) SNOWTREK/.test(n)) &&
          named.includes("button Watch Holly's run, rank 1") && named.some(n => /^textbox /.test(n)),
          "the accessibility tree names every control, the picture among them", `unnamed: ${unnamed.join(", ")}; named: ${named.join(", ")}`);
    check(/B start/.test(await peek(line("controls"))) && !/Return start/.test(await peek(line("controls"))),
          "the controls line says B starts, as the picture does", await peek(line("controls")));
    check(await peek(`["notice", "status", "receipt"].every(id => document.getElementById(id).getAttribute("aria-live") === "polite")`),
          "the status lines are polite live regions");
    await page.close();
  });
}

runParts(site, [phoneUpright, phoneSideways, keyboardOnly, fullscreen, links, refusalsAndNames],
         { defaultViewport: null, args: ["--window-size=1000,700", "--screen-info={0,0 1280x800}"] });
