// The page in Debian's headless Chromium, served by the site's own server
// (scripts/web-server.js) on 127.0.0.1:
// - the size of every file of the site, raw, gzip and brotli (the packed forms
//   make web-dist leaves beside them);
// - the cold first frame: from the start of the navigation to the first frame
//   the game draws, in a fresh browser context (no cache, no service worker) on
//   a line the browser's network emulation holds to 200 KB/s with 150 ms round
//   trips, the median of FIRST_FRAME_RUNS;
// - what a drawn pass costs: the page plays for a while in real time, and the
//   web backend's record of each pass that drew a frame (Module.passTimes)
//   gives the median and the 95th percentile.
// Exits non-zero when a target is missed.
//
//   node web_pass.js SITE_DIR [SECONDS] [URL]   (URL: measure another server's copy instead)
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");
const { siteServer } = require("../scripts/web-server");

const [site, seconds = "20", otherUrl] = process.argv.slice(2);
const runs = Number(process.env.FIRST_FRAME_RUNS || 7);
const line = { latency: 150, downloadThroughput: 200 * 1000, uploadThroughput: 200 * 1000 };
const targets = { gzip: 400 * 1024, firstFrame: 2600, pass: 1 };
const sleep = ms => new Promise(r => setTimeout(r, ms));
const kb = n => (n / 1024).toFixed(0) + " KB";
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function sizes() {
  const total = { raw: 0, gz: 0, br: 0 };
  for (const file of fs.readdirSync(site).sort()) {
    if (file.endsWith(".br") || file.endsWith(".gz")) continue;
    const bytes = fs.readFileSync(path.join(site, file));
    const packed = suffix => fs.existsSync(path.join(site, file + suffix)) ? fs.statSync(path.join(site, file + suffix)).size : NaN;
    const one = { raw: bytes.length, gz: zlib.gzipSync(bytes, { level: 9 }).length, br: packed(".br") };
    for (const key in total) total[key] += one[key];
    console.log(`${file.padEnd(20)} ${kb(one.raw).padStart(7)} raw ${kb(one.gz).padStart(7)} gzip ${kb(one.br).padStart(7)} brotli`);
  }
  console.log(`${"the whole site".padEnd(20)} ${kb(total.raw).padStart(7)} raw ${kb(total.gz).padStart(7)} gzip ` +
              `${kb(total.br).padStart(7)} brotli (target ${kb(targets.gzip)} gzip)`);
  return total;
}

async function coldFirstFrame(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  const cdp = await page.target().createCDPSession();
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions", { offline: false, ...line });
  await page.goto(url, { waitUntil: "domcontentloaded" });
  await page.waitForFunction("typeof Module !== 'undefined' && Module.firstFrameAt > 0", { timeout: 60000, polling: 50 });
  const at = await page.evaluate("Module.firstFrameAt");
  await context.close();
  return at;
}

async function drawnPasses(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction("typeof Module !== 'undefined' && Module.calledRun === true", { timeout: 20000 });
  await sleep(500);
  for (let i = 0; i < 2; i++) {  // story, credits, play
    await page.keyboard.down("Enter");
    await sleep(100);
    await page.keyboard.up("Enter");
    await sleep(700);
  }
  await page.evaluate("Module.passTimes = []");
  await sleep(Number(seconds) * 1000);
  const times = (await page.evaluate("Module.passTimes.slice()")).sort((a, b) => a - b);
  await page.close();
  return times;
}

(async () => {
  const total = sizes();
  const server = siteServer(site);
  await new Promise(ready => server.listen(0, "127.0.0.1", ready));
  const url = otherUrl || `http://127.0.0.1:${server.address().port}/`;
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
  const firsts = [];
  for (let i = 0; i < runs; i++) firsts.push(await coldFirstFrame(browser, url));
  const first = median(firsts);
  console.log(`cold first frame at ${line.downloadThroughput / 1000} KB/s, ${line.latency} ms round trips: median ` +
              `${(first / 1000).toFixed(2)} s of ${runs} (${firsts.map(t => (t / 1000).toFixed(2)).join(", ")}) ` +
              `(target ${targets.firstFrame / 1000} s)`);
  const times = await drawnPasses(browser, url);
  await browser.close();
  server.close();
  const at = q => times[Math.min(times.length - 1, Math.floor(q * times.length))];
  console.log(`drawn passes in play: ${times.length} over ${seconds} s; median ${at(0.5).toFixed(2)} ms, ` +
              `95th percentile ${at(0.95).toFixed(2)} ms, worst ${times[times.length - 1].toFixed(2)} ms ` +
              `(target ${targets.pass} ms median)`);
  const missed = [total.gz > targets.gzip && "size", first > targets.firstFrame && "first frame",
                  !(times.length && at(0.5) <= targets.pass) && "drawn pass"].filter(Boolean);
  if (missed.length) console.log(`! missed: ${missed.join(", ")}`);
  process.exit(missed.length ? 1 : 0);
})();
