// What a drawn pass costs in the browser: the page in Debian's headless
// Chromium plays for a while in real time, and the web backend's record of
// each pass that drew a frame (Module.passTimes) gives the median and the
// 95th percentile. Also the sizes of every file of the site, raw and gzipped.
//
//   node web_pass.js URL SITE_DIR [SECONDS]
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");

const [url, site, seconds = "20"] = process.argv.slice(2);
const sleep = ms => new Promise(r => setTimeout(r, ms));
const kb = n => (n / 1024).toFixed(0) + " KB";

(async () => {
  let raw = 0, gz = 0;
  for (const file of fs.readdirSync(site).sort()) {
    const bytes = fs.readFileSync(path.join(site, file));
    const packed = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gz += packed;
    console.log(`${file.padEnd(20)} ${kb(bytes.length).padStart(7)} raw ${kb(packed).padStart(7)} gzip`);
  }
  console.log(`${"the whole site".padEnd(20)} ${kb(raw).padStart(7)} raw ${kb(gz).padStart(7)} gzip (target 400 KB gzip)`);

  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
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
  await browser.close();
  const at = q => times[Math.min(times.length - 1, Math.floor(q * times.length))];
  console.log(`drawn passes in play: ${times.length} over ${seconds} s; median ${at(0.5).toFixed(2)} ms, ` +
              `95th percentile ${at(0.95).toFixed(2)} ms, worst ${times[times.length - 1].toFixed(2)} ms (target 1 ms median)`);
  process.exit(times.length && at(0.5) <= 1 && gz <= 400 * 1024 ? 0 : 1);
})();
