// The page's replays in headless Chromium: a run recorded by the desktop game,
// opened with the file picker, plays in the canvas to its end; damaged and
// foreign files, opened either way, are refused with the game's one-line
// reason and the player plays on, and a run that goes astray stops saying where; a run played in the page is kept, saved as a
// file named by its date and score, and passes the desktop's own check
// (snowtrek --verify), and "Watch best run" plays it back.
//
//   node runs_test.js SITE_DIR REFDIR SHOTDIR DESKTOP_BUILD
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { check, openPage, waitFor, running, line, runsButton, runner, playFirstCatch, watchingRun, watchToEnd, sleep, runParts,
        verifyOnDesktop } = require("./harness");

const [site, refDir, shotDir, desktop] = process.argv.slice(2);
const replays = path.join(__dirname, "..", "replays");
const temp = fs.mkdtempSync(path.join(os.tmpdir(), "snowtrek-runs-"));
process.on("exit", () => fs.rmSync(temp, { recursive: true, force: true }));

const freshGame = `!document.body.classList.contains("watching") && !document.body.classList.contains("ended") &&
  document.title === "SNOWTREK" && ${running}`;

async function desktopRun(browser, server) {
  const { page, peek } = await openPage(browser, server.url("site"), { width: 1000, height: 800 });
  check(await waitFor(peek, running), "the game starts before a run is opened");
  check(/Open a run/.test(await peek(line("runs"))), "the lines offer to open a run");
  // The golden game's run as an earlier build kept it: file format 1, other music.
  const file = path.join(replays, "old-d6719db060", "golden.1.snowtrek-replay");
  await (await page.$("input[type=file]")).uploadFile(file);
  check(await waitFor(peek, watchingRun), "a desktop run of an earlier build opened with the file picker plays in the page",
        await peek("document.title").catch(e => e.message));
  check(await peek(line("watched")) === "golden.1.snowtrek-replay: 1x" &&
        /P pause[\s\S]*Esc leave/.test(await peek(line("watchkeys"))),
        "the lines name the run, its speed and the viewer's keys", await peek(line("watchkeys")));
  await peek("window.dispatchEvent(new Event('blur'))");
  check(await waitFor(peek, `document.title === "SNOWTREK replay, 1x, paused"`, 3000), "leaving the page holds the replay",
        await peek("document.title"));
  await page.keyboard.press("p");
  await runner(peek).passes();
  const start = await runner(peek).screen();
  check(await watchToEnd(page, peek), "it plays to its end", await peek("document.title"));
  check(await peek(line("notice")) === "The replay has ended. Play again or press Return, Space or B",
        "the lines say the replay ended, without a failure, and offer Play again", await peek(line("notice")));
  check((await runner(peek).screen()).some((v, i) => v !== start[i]), "the picture moved on with the run");
  await page.screenshot({ path: path.join(shotDir, "replay-ended.png") });
  await page.click("#notice button");
  check(await waitFor(peek, freshGame), "Play again plays a game, not the replay");
  await page.close();
}

// A copy of a run whose body `edit` changes, compressed and sealed again with a
// right checksum (docs/replay.md: the header is 58 bytes in format 2, 52 in
// format 1, and ends with the body's compressed size; the body follows it, a
// CRC-32 of all before it at the end), so that only playing it can find what is wrong.
function resealed(file, edit) {
  const header = file.readUInt16LE(8) === 1 ? 52 : 58;
  const body = zlib.inflateSync(file.subarray(header, header + file.readUInt32LE(header - 4)));
  edit(body);
  const packed = zlib.deflateSync(body);
  const sealed = Buffer.concat([file.subarray(0, header), packed, Buffer.alloc(4)]);
  sealed.writeUInt32LE(packed.length, header - 4);
  let crc = ~0;
  for (const byte of sealed.subarray(0, sealed.length - 4)) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  sealed.writeUInt32LE(~crc >>> 0, sealed.length - 4);
  return sealed;
}

// A run whose first state hash is not what its steering plays to: the page
// plays it until that tick, then says where it went astray.
async function astrayRun(browser, server) {
  const astray = path.join(temp, "astray.snowtrek-replay");
  fs.writeFileSync(astray, resealed(fs.readFileSync(path.join(replays, "golden.1.snowtrek-replay")),
                                    body => { body[60 + body.readUInt32LE(56)] ^= 1; }));
  const { page, peek } = await openPage(browser, server.url("site"), { width: 1000, height: 800 });
  check(await waitFor(peek, running), "the game starts before a run that goes astray");
  await (await page.$("input[type=file]")).uploadFile(astray);
  check(await waitFor(peek, watchingRun), "a run whose steering does not play to its recorded states starts");
  check(await watchToEnd(page, peek, 15000), "and stops where it goes astray", await peek("document.title"));
  check(await peek(line("notice")) ===
          "The replay went astray: differs from its recording by tick 20. Play again or press Return, Space or B",
        "the lines say where, and offer Play again", await peek(line("notice")));
  await page.keyboard.press("Enter");
  check(await waitFor(peek, freshGame), "Return plays a game");
  await page.close();
}

// Each refused file says why in one line under the picture, and the game
// plays on, never started again. The reasons are the game's reader's own.
async function refusedFiles(browser, server) {
  const golden = fs.readFileSync(path.join(replays, "golden.1.snowtrek-replay"));
  const damaged = Buffer.from(golden);
  damaged[60] ^= 0x10;
  const foreign = fs.readFileSync(path.join(site, "icon-192.png"));
  const cases = [
    ["a damaged run, dropped on the picture", "drop", "damaged.snowtrek-replay", damaged, /its checksum does not match/],
    ["a picture, opened with the file picker", "picker", "icon-192.png", foreign, /not a SNOWTREK replay/],
    ["a run cut short, dropped", "drop", "short.snowtrek-replay", golden.subarray(0, 40), /cut short|short/],
  ];
  const { page, peek } = await openPage(browser, server.url("site"), { width: 1000, height: 800 });
  check(await waitFor(peek, running), "the game runs before a file is refused");
  await peek("window.__before = true");
  for (const [what, how, name, bytes, reason] of cases) {
    await peek(`document.getElementById("notice").textContent = ""`);
    if (how === "drop") {
      await page.evaluate((b64, name) => {
        const data = new DataTransfer();
        data.items.add(new File([Uint8Array.from(atob(b64), c => c.charCodeAt(0))], name));
        const canvas = document.getElementById("screen");
        for (const type of ["dragover", "drop"])
          canvas.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
      }, bytes.toString("base64"), name);
    } else {
      const file = path.join(temp, name);
      fs.writeFileSync(file, bytes);
      await (await page.$("input[type=file]")).uploadFile(file);
    }
    const said = `${line("notice")}.startsWith("SNOWTREK cannot play ")`;
    check(await waitFor(peek, said, 5000), `${what} is refused`,
          await peek(`[document.title, document.body.className, ${line("notice")}].join(" | ")`));
    const notice = await peek(line("notice"));
    check(notice.startsWith(`SNOWTREK cannot play ${name}: `) && reason.test(notice) && !notice.includes("\n"),
          `in one line under the picture with the reader's reason`, notice);
    check(await peek("window.__before === true && !document.body.classList.contains('failed')") &&
          await peek(freshGame), "and the game plays on where it was");
  }
  // Too large to be a run: said at once, and the game plays on.
  const huge = path.join(temp, "huge.snowtrek-replay");
  fs.writeFileSync(huge, Buffer.alloc((1 << 20) + 1));
  await (await page.$("input[type=file]")).uploadFile(huge);
  check(await waitFor(peek, `/huge.snowtrek-replay is no SNOWTREK run: it is larger than any replay/.test(${line("notice")})`, 3000) &&
        await peek("window.__before === true && !document.body.classList.contains('failed')"),
        "a file larger than any run is refused at once, and the game plays on", await peek(line("notice")));
  await page.close();
}

// A game in the page, its runs taken from the browser's storage and saved
// through the page, then checked by the desktop build and watched in the page.
async function pageRun(browser, server) {
  const { page, peek, context } = await openPage(browser, server.url("site"), { width: 1000, height: 800 });
  const run = runner(peek, refDir);
  check(await waitFor(peek, running), "the game starts for a run of its own");
  check(await peek(line("runs")) === "Today's runOpen a run\u2026", "with no run kept, the lines only offer today's run and to open one",
        await peek(line("runs")));
  await playFirstCatch(page, peek, run);
  check(await waitFor(peek, `document.body.classList.contains("ended")`, 3000), "the game ends");
  const kept = await peek(`({ best: localStorage.getItem("snowtrek.run.best"), last: localStorage.getItem("snowtrek.run.last"),
    bestScore: localStorage.getItem("snowtrek.run.best.score"), lastScore: localStorage.getItem("snowtrek.run.last.score") })`);
  check(kept.best && kept.best === kept.last && kept.bestScore === "100" && kept.lastScore === "100",
        "the run is kept as the best and the last, with its score", JSON.stringify({ ...kept, best: !!kept.best, last: !!kept.last }));
  check(await peek(line("runs")) === "Today's runWatch best runRace best runSave best runShare best runSave last runOpen a run\u2026",
        "the lines offer to watch it, race it and save it", await peek(line("runs")));

  // Saved through the page, as a player's browser downloads it.
  const downloads = path.join(temp, "downloads");
  fs.mkdirSync(downloads);
  const session = await browser.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads, browserContextId: context.id });
  await page.evaluate(runsButton("Save best run") + ".click()");
  let saved = [];
  for (let i = 0; i < 100 && !saved.length; i++, await sleep(100))
    saved = fs.readdirSync(downloads).filter(f => f.endsWith(".snowtrek-replay"));
  const bytes = Buffer.from(kept.best, "base64");
  // The run's date: at byte 38 of the header the game writes (format 2), 36 in format 1.
  const date = new Date(Number(bytes.readBigInt64LE(bytes.readUInt16LE(8) === 1 ? 36 : 38)) * 1000);
  const two = n => String(n).padStart(2, "0");
  const expected = `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}-` +
    `${two(date.getHours())}${two(date.getMinutes())}-000100.snowtrek-replay`;
  check(saved.length === 1 && saved[0] === expected, "Save best run downloads it, named by its date and score",
        `${saved} (expected ${expected})`);
  if (saved.length === 1)
    check(fs.readFileSync(path.join(downloads, saved[0])).equals(bytes), "the file holds the kept run byte for byte");

  // The desktop game checks what the page recorded.
  const best = path.join(temp, "page-best.snowtrek-replay");
  fs.writeFileSync(best, bytes);
  const verdict = verifyOnDesktop(desktop, best);
  check(verdict.startsWith(best + ": ") && /: score 000100, \d misses, \d+ ticks, quit, OK$/.test(verdict),
        "the desktop build verifies the run played in the page", verdict);

  // And the page plays it back.
  await page.evaluate(runsButton("Watch best run") + ".click()");
  check(await waitFor(peek, watchingRun), "Watch best run plays it in the canvas");
  check(await peek(line("watched")) === "the best run: 1x", "named as the best run", await peek(line("watched")));
  check(await watchToEnd(page, peek), "to its end");
  check((await peek(line("notice"))).startsWith("The replay has ended."), "without a failure", await peek(line("notice")));
  await page.close();
}

runParts(site, [desktopRun, refusedFiles, astrayRun, pageRun]);
