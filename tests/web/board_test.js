// The page's leaderboard in headless Chromium, against the real server
// (build/snowtrek-server, started here on 127.0.0.1 with the built site and a
// temporary SQLite file, stopped after): the top runs beside the game, names
// as text; after a game that beats the player's best, the run submitted under a
// name the page remembers, typed without a key reaching the game, and its rank
// shown; "watch" plays a ranked run in the canvas. Served as a plain static
// site, the page shows no table and no error.
//
//   node board_test.js SITE_DIR REFDIR SHOTDIR DESKTOP_BUILD
"use strict";
const path = require("path");
const { check, openPage, waitFor, keys, running, line, runner, playFirstCatch, watchingRun, watchToEnd, sleep,
        runParts, startBoardServer } = require("./harness");

const [site, refDir, shotDir, desktop] = process.argv.slice(2);
const startServer = () => startBoardServer(site, desktop);

const rows = `[...document.querySelectorAll("#board tbody tr")].map(r => [...r.cells].map(c => c.textContent))`;
const boardShown = `!document.getElementById("board").hidden && getComputedStyle(document.getElementById("board")).display !== "none"`;

async function leaderboard(browser) {
  const server = await startServer();
  try {
    const seeded = [await server.submit("golden.1.snowtrek-replay", "<b>Holly</b>"),
                    await server.submit("busy.1.snowtrek-replay", "Ivy & co")];
    check(seeded.every(r => r.stored && r.rank), "the server ranks two desktop runs", JSON.stringify(seeded));

    const { page, peek } = await openPage(browser, server.base, { width: 1280, height: 800 });
    const run = runner(peek, refDir);
    check(await waitFor(peek, running), "the game starts from the leaderboard server");
    check(await waitFor(peek, boardShown, 5000), "the top ten show beside the game");
    const shown = await peek(rows);
    const date = seeded[0].date.slice(5, 10);
    check(JSON.stringify(shown) === JSON.stringify([["1", "<b>Holly</b>", "000600", date, "WatchRaceShare"],
                                                    ["2", "Ivy & co", "000200", date, "WatchRaceShare"]]),
          "each run with its rank, name, score and date, and buttons to watch, race and share it", JSON.stringify(shown));
    check(await peek(`document.querySelectorAll("#board b").length`) === 0, "a name is shown as text, never as markup");
    const boxes = await peek(`[document.getElementById("screen"), document.getElementById("board")].map(e =>
      JSON.parse(JSON.stringify(e.getBoundingClientRect())))`);
    const table = await peek(`JSON.parse(JSON.stringify(document.querySelector("#board table").getBoundingClientRect()))`);
    check(boxes[1].left >= boxes[0].right && boxes[1].right <= 1280 && boxes[1].top === boxes[0].top &&
          table.right <= boxes[1].right, "beside the picture, the table within the window", JSON.stringify([...boxes, table]));
    check(boxes[0].width === 960, "at the picture's scale without a table (3x at 1280 x 800)", boxes[0].width);
    await page.screenshot({ path: path.join(shotDir, "board.png") });

    // A game that beats the player's best (none yet) offers its run.
    await playFirstCatch(page, peek, run);
    check(await waitFor(peek, `!document.getElementById("offer").hidden`, 3000) &&
          await peek(line("offered")) === "000100", "a game that beats the best offers its run for the table");
    // Typed into the name field, B, Space, P and Return reach neither the game
    // (the keys it reads) nor the page (which would play again).
    await peek("window.__before = true");
    await page.click("#name");
    await page.keyboard.type("Bo P");
    await sleep(300);
    check(await peek(`window.__before === true && document.getElementById("name").value === "Bo P"`),
          "the name field takes B, Space and P as letters, and the page plays on", await peek("document.getElementById('name').value"));
    await page.keyboard.press("Backspace");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("b");
    await page.keyboard.press("Enter");
    check(await waitFor(peek, `/is ranked/.test(${line("receipt")})`, 10000), "Return in the field submits the run",
          await peek(line("receipt")));
    check(await peek(line("receipt")) === "Bob's 000100 is ranked 3.", "the receipt's rank is shown", await peek(line("receipt")));
    check(await peek("window.__before === true && localStorage.getItem('snowtrek.name') === 'Bob'"), "the page remembers the name");
    check(await waitFor(peek, `${rows}.length === 3 && ${rows}[2][1] === "Bob (you)"`, 5000) &&
          await peek(`document.querySelectorAll("#board tr.mine").length === 1 && document.querySelector("#board tr.mine").cells[0].textContent === "3"`),
          "and the table shows the new run, marked as the player's own", JSON.stringify(await peek(rows)));
    check(await peek(`document.getElementById("offer").hidden && ![...document.querySelectorAll("#runs button")].some(b => b.textContent === "Send best run")`),
          "a run sent is not offered again");
    await page.screenshot({ path: path.join(shotDir, "board-submitted.png") });

    // The next offer already holds the name.
    await page.reload({ waitUntil: "load" });
    check(await waitFor(peek, running) && await waitFor(peek, boardShown, 5000), "the board shows again after a reload");
    check(await peek(`document.getElementById("offer").hidden`), "nor after a reload");
    // The game keeps another best run (as its hook hands it over).
    await peek(`Module.onGame({ state: "kept", run: "best", score: 700, bytes: Uint8Array.from(atob(localStorage.getItem("snowtrek.run.last")), c => c.charCodeAt(0)).map((b, i, a) => i === a.length - 1 ? b ^ 1 : b) })`);
    check(await peek("!document.getElementById('offer').hidden && document.getElementById('name').value") === "Bob",
          "a later offer holds the remembered name");
    // While the game runs, a key held in the field is not one the game reads.
    await page.click("#name");
    const heard = [];
    for (const [key, name] of [["p", "keyP"], [" ", "keySpace"], ["ArrowLeft", "keyLeft"]]) {
      await page.keyboard.down(key);
      await run.passes();
      heard.push(await peek(`Module._keyHeldInPass(${keys[name]})`));
      await page.keyboard.up(key);
      await run.ticks(2);
    }
    check(heard.every(held => held === 0) && await peek(line("status")) === "best 000100" &&
          await peek("document.getElementById('name').value") === "Bobp ",
          "keys typed in the name field while the game runs never reach it", `${heard} ${await peek(line("status"))}`);
    await page.keyboard.press("Escape");

    // "watch" on the first row plays that run.
    check(await peek(`document.querySelector("#board tbody tr:first-child button").getAttribute("aria-label")`) ===
          "Watch <b>Holly</b>'s run, rank 1", "the watch button says whose run it plays");
    await page.click("#board tbody tr:first-child button");
    check(await waitFor(peek, watchingRun), "watch plays a ranked run in the canvas");
    check(await waitFor(peek, boardShown, 5000), "with the table beside it");
    check(await peek(line("watched")) === "<b>Holly</b>'s run, rank 1: 1x", "named by its player and rank", await peek(line("watched")));
    check(await watchToEnd(page, peek) && (await peek(line("notice"))).startsWith("The replay has ended."),
          "to its end without a failure", await peek(line("notice")));
    await page.close();
  } finally {
    await server.stop();
  }
}

// The same page from a plain host: no table, nothing said, not even asked for;
// and a console without an error or a line for each picture the game loads.
async function staticSite(browser, server) {
  const { page, peek } = await openPage(browser, null, { width: 1000, height: 800 });
  const errors = [], asked = [];
  page.on("pageerror", e => errors.push(e.message));
  // (The browser's own warnings, of sound held back until a key, are not the page's.)
  page.on("console", message => {
    if (message.type() === "error" || (message.type() !== "debug" && /data\//.test(message.text())))
      errors.push(`${message.type()}: ${message.text()}`);
  });
  page.on("request", request => asked.push(new URL(request.url()).pathname));
  await page.goto(server.url("site"), { waitUntil: "load" });
  check(await waitFor(peek, running), "the game starts from a static host");
  await sleep(1500);
  check(await peek("document.getElementById('board').hidden") && !await peek("document.body.classList.contains('failed')") &&
        await peek(line("notice")) === "press any key for sound" && errors.length === 0,
        "without a leaderboard the page shows no table and no error", `${await peek(line("notice"))} ${errors}`);
  check(!asked.some(p => /api\//.test(p)), "and never asks for the table", asked.join(" "));
  check(await peek("document.getElementById('screen').getBoundingClientRect().width") === 960,
        "and the picture keeps its whole size");
  await page.close();
}

runParts(site, [leaderboard, staticSite]);
