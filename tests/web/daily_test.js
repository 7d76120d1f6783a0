// Today's run and races in the page, in headless Chromium, most against the
// real server (DESKTOP_BUILD/snowtrek-server on 127.0.0.1, a temporary SQLite
// file): "Race best run" starts the game with --race on the kept best, the
// line under the picture names each ghost with its score and the gap, and
// Play again races again; "Today's run" starts --daily and the line names the
// day; the board's rank outside the ten ("13th of 15") with the rows around
// it; rows' Race buttons and the race list start the game on the server's
// replays, as a #race= link does; and a day's run played in the page on two
// days' dates, each meeting its day's presents, sent, verified by the desktop
// build and ranked in its day's table.
//
//   node daily_test.js SITE_DIR REFDIR SHOTDIR DESKTOP_BUILD
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { check, openPage, waitFor, running, line, runsButton, keepBest, runner, playFirstCatch, runParts,
        startBoardServer, recordRuns, verifyOnDesktop, replays } = require("./harness");

const [site, refDir, shotDir, desktop] = process.argv.slice(2);

const boardKnown = `!document.getElementById("board").hidden`;
const rows = `[...document.querySelectorAll("#board tbody tr")].map(r => [...r.cells].slice(0, 3).map(c => c.textContent))`;
const mineRanks = `[...document.querySelectorAll("#board tr.mine")].map(r => r.cells[0].textContent)`;
const args = "JSON.stringify(Module.arguments)";
// The game runs on what the page wrote into its files.
const startedWith = expected => `${running} && JSON.stringify(Module.arguments) === ${JSON.stringify(JSON.stringify(expected))}`;
const fileIn = name => `Array.from(Module.FS.readFile(${JSON.stringify(name)}))`;
const ghostFiles = n => Array.from({ length: n }, (_, i) => `/ghost-${i + 1}.snowtrek-replay`);
const sameBytes = (a, b) => Buffer.from(a).equals(Buffer.from(b));
// What the race line says after the game tells the page `event` (in one task,
// before the game's loop can speak again).
const raceSays = event => `(Module.onGame(${JSON.stringify({ state: "playing", score: 0, ...event })}),
  document.getElementById("race-line").textContent)`;
const utcDay = ms => new Date(ms).toISOString().slice(0, 10);

// ---- races of the player's own best, on a plain host ----

async function raceBest(browser, server) {
  const { page, peek } = await openPage(browser, server.url("site"), { width: 1000, height: 800 });
  const run = runner(peek, refDir);
  check(await waitFor(peek, running), "race: the game starts");
  check(await peek(`document.getElementById("mode").hidden`), "race: no race or day's line in a plain game");
  await keepBest(peek, "golden.1.snowtrek-replay", 600);
  check(await peek(`!!${runsButton("Race best run")}`), "race: a kept best offers Race best run", await peek(line("runs")));
  await page.evaluate(runsButton("Race best run") + ".click()");
  check(await waitFor(peek, startedWith(["--race", "/ghost-1.snowtrek-replay"])),
        "race: Race best run starts the game with --race on one ghost", await peek(args).catch(e => e.message));
  const golden = fs.readFileSync(path.join(replays, "golden.1.snowtrek-replay"));
  check(sameBytes(await peek(fileIn("/ghost-1.snowtrek-replay")), golden), "race: the ghost's file is the kept best, byte for byte");
  check(!await peek(`document.getElementById("mode").hidden`) && /^you \d{6} · your best \d{6}, /.test(await peek(line("race-line"))),
        "race: the line under the picture names the ghost", await peek(line("race-line")));
  const cases = [
    [{ run: 300, ghosts: [{ score: 100, running: true }] }, "you 000300 · your best 000100, +200 on your best"],
    [{ run: 300, ghosts: [{ score: 300, running: true }] }, "you 000300 · your best 000300, level with your best"],
    [{ run: 1800, ghosts: [{ score: 3000, running: false }] }, "you 001800 · your best 003000, \u22121,200 on your best, ended"],
  ];
  for (const [event, said] of cases)
    check(await peek(raceSays(event)) === said, `race: ${JSON.stringify(event)} reads "${said}"`, await peek(line("race-line")));
  // The game's own events: its ghost moves on once the run starts.
  await peek("window.__advance(1001)");
  await run.passes();
  for (const slot of [30, 46]) await run.stepWith(async () => {
    await page.keyboard.down("Enter");
    await run.passes();
    await page.keyboard.up("Enter");
    await run.passes();
  });
  await run.ticks(200);
  check(/^you \d{6} · your best \d{6}, (level with|[+\u2212][\d,]+ on) your best/.test(await peek(line("race-line"))) &&
        (await peek(line("race-line"))) !== cases[cases.length - 1][1],
        "race: the game's own events keep the line", await peek(line("race-line")));
  await page.screenshot({ path: path.join(shotDir, "race-best.png") });
  await page.keyboard.down("Escape");
  await run.passes();
  await page.keyboard.up("Escape");
  check(await waitFor(peek, `document.body.classList.contains("ended")`, 3000), "race: Escape ends it");
  await peek("window.__before = true");
  await page.keyboard.press("Enter");
  check(await waitFor(peek, `!window.__before && ${startedWith(["--race", "/ghost-1.snowtrek-replay"])}`),
        "race: Play again races again", await peek(args).catch(e => e.message));
  // A reload of the page's own is a plain game again.
  await page.reload({ waitUntil: "load" });
  check(await waitFor(peek, startedWith([])) && await peek(`document.getElementById("mode").hidden`),
        "race: a reload plays a plain game", await peek(args).catch(e => e.message));
  // A ghost the game refuses at its start (here one kept across the reload
  // that is no replay) is said over a plain game.
  await peek(`sessionStorage.setItem("snowtrek.start", JSON.stringify({ ghosts: [{ name: "x", label: "x", run: btoa("no run") }] }))`);
  await page.reload({ waitUntil: "load" });
  check(await waitFor(peek, `${startedWith([])} && ${line("notice")}.startsWith("SNOWTREK cannot race these runs: ")`) &&
        /not a SNOWTREK replay|cut short/.test(await peek(line("notice"))) && !await peek("document.body.classList.contains('failed')"),
        "race: a ghost the game refuses is said over a plain game", await peek(line("notice")));
  await page.close();
}

// ---- today's run with no server: the game's own day ----

async function todayAlone(browser, server) {
  const { page, peek } = await openPage(browser, server.url("site"), { width: 1000, height: 800 });
  check(await waitFor(peek, running), "today: the game starts");
  check(await peek(`${runsButton("Today's run")}.getAttribute("aria-label")`) === "Play today's run",
        "today: the runs' line offers today's run");
  await page.evaluate(runsButton("Today's run") + ".click()");
  check(await waitFor(peek, startedWith(["--daily"])), "today: without a leaderboard the game picks the day by its clock",
        await peek(args).catch(e => e.message));
  // The page's clock stands at 1e12 ms: 2001-09-09, UTC.
  const day = utcDay(1e12);
  check(await waitFor(peek, `${line("day-line")} === "Today's run, ${day}"`, 3000) && !await peek(`document.getElementById("mode").hidden`),
        "today: the line under the picture names the day the game says", await peek(line("day-line")));
  check(await peek(raceSays({ daily: "2001-09-08" })) === "" && await peek(line("day-line")) === "The day's run of 2001-09-08",
        "today: another day's run is named by its date", await peek(line("day-line")));
  await page.close();
}

// ---- the board: a rank outside the ten, the rows around it, races ----

// Runs of a catch (100 points) quit at different ticks, and runs quit before
// any catch (0 points): distinct files the server ranks.
const catchScript = quit => `30 hold b\n31 release b\n46 hold b\n47 release b\n190 hold left\n214 release left\n${quit} quit\n${quit + 1} end\n`;
const emptyScript = quit => `30 hold b\n31 release b\n46 hold b\n47 release b\n${quit} quit\n${quit + 1} end\n`;

async function boardRanks(browser) {
  const catches = recordRuns(desktop, Array.from({ length: 10 }, (_, i) => catchScript(230 + 4 * i)));
  const empties = recordRuns(desktop, Array.from({ length: 3 }, (_, i) => emptyScript(80 + 4 * i)));
  // Fifteen submissions from one address at once.
  const server = await startBoardServer(site, desktop, ["burst=20"]);
  try {
    const seeded = [await server.submit("golden.1.snowtrek-replay", "Holly"), await server.submit("busy.1.snowtrek-replay", "Ivy")];
    for (const [i, bytes] of catches.entries()) seeded.push(await server.submit(bytes, `Catch ${i + 1}`));
    for (const [i, bytes] of empties.entries()) seeded.push(await server.submit(bytes, `Zero ${i + 1}`));
    check(seeded.every(r => r.rank) && seeded.length === 15 && seeded[12].rank === 13,
          "board: the server ranks fifteen runs", JSON.stringify(seeded.map(r => [r.name, r.rank, r.score, r.error])));
    const mine = seeded[12];
    const { page, peek } = await openPage(browser, server.base, { width: 1280, height: 800 });
    check(await waitFor(peek, running), "board: the game starts");
    // This browser sent the 13th run.
    await peek(`localStorage.setItem("snowtrek.sent", JSON.stringify({ "1-00000000": ${mine.id} }))`);
    await page.reload({ waitUntil: "load" });
    check(await waitFor(peek, running) && await waitFor(peek, `${boardKnown} && document.querySelectorAll("#board tbody tr").length > 10`, 5000),
          "board: the table shows after a reload");
    const shown = await peek(rows);
    const expected = [["1", "Holly", "000600"], ["2", "Ivy", "000200"],
                      ...Array.from({ length: 8 }, (_, i) => [String(i + 3), `Catch ${i + 1}`, "000100"]),
                      ["\u2026"], ["11", "Catch 9", "000100"], ["12", "Catch 10", "000100"],
                      ["13", "Zero 1 (you)", "000000"], ["14", "Zero 2", "000000"], ["15", "Zero 3", "000000"]];
    check(JSON.stringify(shown) === JSON.stringify(expected), "board: below the ten, the player's run with the rows around it",
          JSON.stringify(shown));
    check(JSON.stringify(await peek(mineRanks)) === '["13"]', "board: its row marked as the player's");
    check(await peek(line("yours")) === "Your latest run sent is 13th of 15.", "board: its rank said as Nth of M",
          await peek(line("yours")));

    // Rows' Race buttons pick ghosts; the list starts them together.
    const raceOf = rank => `document.querySelector("#board tbody tr:nth-child(${rank}) button[aria-label^='Race']")`;
    check(await peek(`${raceOf(3)}.getAttribute("aria-label")`) === "Race Catch 1's run, rank 3",
          "board: each row's Race button says whose run it races");
    check(await peek(`document.getElementById("race-list").hidden`), "board: no race list before a pick");
    await page.click("#board tbody tr:nth-child(2) button[aria-label^='Race']");
    await page.click("#board tbody tr:nth-child(1) button[aria-label^='Race']");
    check(await peek(`${raceOf(1)}.getAttribute("aria-pressed") === "true" && ${raceOf(3)}.getAttribute("aria-pressed") === "false"`) &&
          await peek(`[...document.querySelectorAll("#race-picks li")].map(li => li.firstChild.textContent.trim()).join(" | ")`) ===
            "Ivy's run, rank 2 | Holly's run, rank 1" && await peek(line("race-said")) === "2 of 4 ghosts to race",
          "board: two picks in the race list, their buttons pressed", await peek(line("race-list")));
    for (const rank of [3, 4]) await page.click(`#board tbody tr:nth-child(${rank}) button[aria-label^='Race']`);
    await page.click("#board tbody tr:nth-child(5) button[aria-label^='Race']");
    check(await peek(line("notice")) === "A race holds 4 ghosts at most: take one off first." &&
          await peek(`document.querySelectorAll("#race-picks li").length`) === 4, "board: a fifth pick is refused, and said");
    await page.click("#board tbody tr:nth-child(3) button[aria-label^='Race']");
    await page.click("#board tbody tr:nth-child(4) button[aria-label^='Race']");
    check(await peek(`document.querySelectorAll("#race-picks li").length`) === 2, "board: Race again takes a pick off");
    await page.screenshot({ path: path.join(shotDir, "race-list.png") });
    await page.click("#race-buttons button");
    check(await waitFor(peek, startedWith(["--race", ...ghostFiles(2)])), "board: Start the race starts --race on both",
          await peek(args).catch(e => e.message));
    const replay = async id => Buffer.from(await (await fetch(`${server.base}api/runs/${id}/replay`)).arrayBuffer());
    check(sameBytes(await peek(fileIn("/ghost-1.snowtrek-replay")), await replay(seeded[1].id)) &&
          sameBytes(await peek(fileIn("/ghost-2.snowtrek-replay")), await replay(seeded[0].id)),
          "board: the ghosts' files are the server's replays, in the order picked");
    check(await peek(raceSays({ run: 400, ghosts: [{ score: 200, running: true }, { score: 600, running: true }] })) ===
          "you 000400 · Ivy 000200, +200 on Ivy · Holly 000600, \u2212200 on Holly",
          "board: the race line names each ghost by its player", await peek(line("race-line")));
    await page.close();

    // A link that names ranked runs to race.
    const linked = await openPage(browser, `${server.base}#race=${seeded[0].id},${seeded[2].id}`, { width: 1000, height: 700 });
    check(await waitFor(linked.peek, startedWith(["--race", ...ghostFiles(2)])) && await linked.peek("location.hash") === "",
          "board: #race=A,B races those runs, and the link is taken", await linked.peek(args).catch(e => e.message));
    check(/^you \d{6} · Holly \d{6}, .* · Catch 1 \d{6}, /.test(await linked.peek(line("race-line"))),
          "board: named by their players", await linked.peek(line("race-line")));
    // The race in progress is not lost to a link without asking.
    const asked = [];
    linked.page.once("dialog", dialog => { asked.push(dialog.message()); dialog.dismiss(); });
    await linked.peek("window.__before = true");
    await linked.peek(`location.hash = "race=${seeded[1].id}"`);
    check(await waitFor(linked.peek, `location.hash === ""`, 3000) && asked[0] === "Leave the game in progress to race the linked runs?" &&
          await linked.peek("window.__before === true"), "board: a race link over a game asks first", asked.join());
    await linked.page.close();
    const refused = await openPage(browser, `${server.base}#race=1,2,3,4,5`, { width: 1000, height: 700 });
    check(await waitFor(refused.peek, `${running} && ${line("notice")}.startsWith("The linked runs cannot be raced: ")`),
          "board: a link naming five runs is said, over a plain game", await refused.peek(line("notice")));
    await refused.page.close();
  } finally {
    await server.stop();
  }
}

// ---- a day's run end to end: two days, each sent and ranked in its table ----

async function dailyEndToEnd(browser) {
  const day2 = utcDay(Date.now()), day1 = utcDay(Date.now() - 86400000);
  const server = await startBoardServer(site, desktop);
  const temp = fs.mkdtempSync(path.join(os.tmpdir(), "snowtrek-daily-"));
  try {
    const { page, peek } = await openPage(browser, server.base, { width: 1280, height: 800 });
    const run = runner(peek, refDir);
    check(await waitFor(peek, running) && await waitFor(peek, boardKnown, 5000), "daily: the game and the board start");
    check(await waitFor(peek, `!document.getElementById("tab-today").hidden`, 3000), "daily: the board has a today tab");
    await page.click("#tab-today");
    check(await waitFor(peek, `${line("board-title")} === "Today's top ten, ${day2}"`, 3000) &&
          await peek(`document.getElementById("tab-today").getAttribute("aria-pressed")`) === "true",
          "daily: the today tab shows the server's day", await peek(line("board-title")));
    const sent = [];
    for (const [day, how] of [[day2, "Today's run"], [day1, "a kept start"]]) {
      if (how === "Today's run") {
        await page.evaluate(runsButton("Today's run") + ".click()");
      } else {
        // The page keeps what it starts across its reload; an earlier day is
        // one the player's clock alone would not give.
        await peek(`sessionStorage.setItem("snowtrek.start", JSON.stringify({ daily: "${day}" }))`);
        await page.reload({ waitUntil: "load" });
      }
      check(await waitFor(peek, startedWith(["--daily", day])), `daily ${day}: the game starts on that day (${how})`,
            await peek(args).catch(e => e.message));
      const said = day === day2 ? `Today's run, ${day}` : `The day's run of ${day}`;
      check(await waitFor(peek, `${line("day-line")} === ${JSON.stringify(said)}`, 3000), `daily ${day}: the line says "${said}"`,
            await peek(line("day-line")));
      await playFirstCatch(page, peek, run);
      check(await waitFor(peek, `localStorage.getItem("snowtrek.run.daily.day") === "${day}"`, 3000),
            `daily ${day}: the run is kept as the day's best`, await peek(`localStorage.getItem("snowtrek.run.daily.day")`));
      const bytes = Buffer.from(await peek(`localStorage.getItem("snowtrek.run.daily")`), "base64");
      await waitFor(peek, boardKnown, 5000);
      const runName = day === day2 ? "today's run" : `the run of ${day}`;
      check(await waitFor(peek, `!!${runsButton("Send " + runName)}`, 5000), `daily ${day}: Send ${runName} is offered`,
            await peek(line("runs")));
      await page.evaluate(runsButton("Send " + runName) + ".click()");
      const label = `document.querySelector("#offer label").textContent`;
      check(await waitFor(peek, `document.activeElement.id === "name"`, 2000) &&
            (await peek(label)).startsWith(runName.replace(/^t/, "T") + ", ") && /, \d{6}, for the table/.test(await peek(label)),
            `daily ${day}: the form offers the day's run`, await peek(label));
      await page.keyboard.type(day === day2 ? "Dee" : "Ash");
      await page.keyboard.press("Enter");
      check(await waitFor(peek, `/is ranked/.test(${line("receipt")})`, 10000) &&
            new RegExp(`is ranked \\d+, and 1st on ${day}\\.$`).test(await peek(line("receipt"))),
            `daily ${day}: sent and ranked first of its day`, await peek(line("receipt")));
      const id = JSON.parse(await peek(`localStorage.getItem("snowtrek.sent.days")`))[day];
      const table = await server.get(`api/daily/${day}`);
      check(table.status === 200 && table.body.day === day && table.body.runs.length === 1 && table.body.runs[0].id === id &&
            table.body.count === 1, `daily ${day}: the server's table of that day holds it`, JSON.stringify(table));
      sent.push({ day, id, bytes });
    }
    // The today tab: the run sent today, marked, its rank said.
    await page.reload({ waitUntil: "load" });
    await waitFor(peek, boardKnown, 5000);
    await page.click("#tab-today");
    check(!/SNOWTREK|run/.test(await peek(line("notice"))), "daily: a page started again after a day's run has nothing to say",
          await peek(line("notice")));
    check(await waitFor(peek, `${rows}.length === 1 && ${rows}[0][1] === "Dee (you)"`, 3000) &&
          JSON.stringify(await peek(mineRanks)) === '["1"]' && await peek(line("yours")) === "Your run today is 1st of 1.",
          "daily: today's tab shows today's run, marked, 1st of 1", JSON.stringify([await peek(rows), await peek(line("yours"))]));
    await page.screenshot({ path: path.join(shotDir, "daily-today.png") });
    // The race list's own picks, from the keyboard: today's leader and the
    // player's best, raced in that order.
    await keepBest(peek, "golden.1.snowtrek-replay", 600);
    await page.focus("#board tbody tr:first-child button[aria-label^='Race']");
    await page.keyboard.press("Enter");
    check(await peek(`document.activeElement.getAttribute("aria-label")`) === "Race Dee's run, rank 1 today" &&
          await peek(`document.activeElement.getAttribute("aria-pressed")`) === "true" &&
          await peek(`[...document.querySelectorAll("#race-buttons button")].filter(b => !b.hidden).map(b => b.textContent).join(" | ")`) ===
            "Start the race | Add your best run | Clear",
          "daily: Enter on a row's Race picks it, and today's leader is not offered twice",
          await peek(`document.getElementById("race-list").textContent`));
    await page.keyboard.press("Space");
    check(await peek(`document.getElementById("race-list").hidden`), "daily: Space on it again takes it off");
    const raceButton = text => `[...document.querySelectorAll("#race-buttons button")].find(b => b.textContent === ${JSON.stringify(text)})`;
    await page.evaluate(raceButton("Add today's leader") + ".click()");
    await page.evaluate(raceButton("Add your best run") + ".click()");
    check(await peek(`[...document.querySelectorAll("#race-picks li")].map(li => li.firstChild.textContent.trim()).join(" | ")`) ===
          "Dee's run, rank 1 today | your best run", "daily: Add today's leader and Add your best run fill the list",
          await peek(`document.getElementById("race-list").textContent`));
    const best = Buffer.from(await peek(`localStorage.getItem("snowtrek.run.best")`), "base64");
    await page.evaluate(raceButton("Start the race") + ".click()");
    check(await waitFor(peek, startedWith(["--race", ...ghostFiles(2)])) &&
          sameBytes(await peek(fileIn("/ghost-1.snowtrek-replay")), sent[0].bytes) &&
          sameBytes(await peek(fileIn("/ghost-2.snowtrek-replay")), best),
          "daily: the race starts on today's leader's run and the best", await peek(args).catch(e => e.message));
    // A race whose first ghost is a day's run plays that day.
    check(await waitFor(peek, `${line("day-line")} === "Today's run, ${day2}"`, 3000) &&
          /^you \d{6} · Dee \d{6}, .* · your best \d{6}, /.test(await peek(line("race-line"))),
          "daily: racing today's leader is today's run, each ghost named", `${await peek(line("day-line"))} | ${await peek(line("race-line"))}`);
    check(!sameBytes(sent[0].bytes, sent[1].bytes), "daily: the two days' runs differ (each day's own presents)");
    for (const { day, bytes } of sent) {
      const file = path.join(temp, `${day}.snowtrek-replay`);
      fs.writeFileSync(file, bytes);
      const verdict = verifyOnDesktop(desktop, file);
      check(/, OK$/.test(verdict), `daily ${day}: the desktop build verifies the page's run`, verdict);
    }
    const one = await server.get(`api/runs/${sent[1].id}`);
    check(one.body && one.body.day === day1 && one.body.dailyRank === 1 && one.body.dailyOf === 1,
          "daily: the server's page of a day's run gives its day's rank", JSON.stringify(one.body));
    await page.close();
  } finally {
    fs.rmSync(temp, { recursive: true, force: true });
    await server.stop();
  }
}

runParts(site, [raceBest, todayAlone, boardRanks, dailyEndToEnd]);
