// The page as an app, in headless Chromium: every game pixel the same whole
// number of device pixels at any display scaling or browser zoom; a phone's
// buttons beside or below the picture, never on it, and the advice to turn it
// only where that helps; fullscreen; the manifest, the service worker and a
// start without a network; an update of the site; the loading bar and every
// failed download said in words, with a Retry where one can mend it.
//
//   node app_test.js SITE_DIR REFDIR SHOTDIR
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { check, sleep, openPage, waitFor, running, line, runner, rectDiff, runParts } = require("./harness");
const { serveSite } = require("./site_server");

const [site, refDir, shotDir] = process.argv.slice(2);
const box = id => `JSON.parse(JSON.stringify(document.getElementById(${JSON.stringify(id)}).getBoundingClientRect()))`;

// The canvas on screen in device pixels: its corner, and device pixels per game
// pixel, which are whole numbers only if the page got them right.
async function deviceScale(peek) {
  const [r, ratio] = [await peek(box("screen")), await peek("devicePixelRatio")];
  return { x: r.x * ratio, y: r.y * ratio, k: r.width * ratio / 320, ky: r.height * ratio / 240 };
}
// Layout rounds to 1/64 of a CSS pixel: 0.05 of a device pixel at 3x.
const whole = v => Math.abs(v - Math.round(v)) < 0.05;

// Device pixels of the screenshot where the canvas shows that differ from the
// game pixel they stand for: 0 when every game pixel is a k x k square.
async function unevenPixels(page, at) {
  const shot = await page.screenshot({ encoding: "base64" });
  return page.evaluate(async (b64, x0, y0, k) => {
    const seen = (await window.__picture(b64)).getContext("2d").getImageData(x0, y0, 320 * k, 240 * k).data;
    const game = document.getElementById("screen").getContext("2d").getImageData(0, 0, 320, 240).data;
    let uneven = 0;
    for (let y = 0; y < 240 * k; y++)
      for (let x = 0; x < 320 * k; x++) {
        const s = 4 * (y * 320 * k + x), g = 4 * (Math.floor(y / k) * 320 + Math.floor(x / k));
        if ([0, 1, 2].some(i => Math.abs(seen[s + i] - game[g + i]) > 2)) uneven++;
      }
    return uneven;
  }, shot, Math.round(at.x), Math.round(at.y), Math.round(at.k));
}

async function crispScale(browser, server) {
  const { page, peek } = await openPage(browser, server.url("site"), { width: 1536, height: 864, deviceScaleFactor: 1.25 });
  check(await waitFor(peek, running), "the game starts at 125 % display scaling");
  await runner(peek, refDir).ticks(21);
  let at = await deviceScale(peek);
  check(at.k === 4 && at.ky === 4 && whole(at.x) && whole(at.y),
        "at 125 % in 1536 x 864 each game pixel is 4 x 4 device pixels, the canvas on a device pixel", JSON.stringify(at));
  check(await unevenPixels(page, at) === 0, "and every game pixel shows as such a square");
  await page.screenshot({ path: path.join(shotDir, "desktop-125.png") });

  // Browser zoom or another monitor: the ratio changes without a resize.
  await page.setViewport({ width: 1536, height: 864, deviceScaleFactor: 2 });
  check(await waitFor(peek, `Math.abs(${box("screen")}.width * devicePixelRatio - 320 * 6) < 0.1`, 3000),
        "a new device pixel ratio makes a new scale (6 device pixels at 200 %)", JSON.stringify(await deviceScale(peek)));
  at = await deviceScale(peek);
  check(whole(at.x) && whole(at.y) && await unevenPixels(page, at) === 0, "with every game pixel square again");

  // Browser zoom gives ratios a float cannot hold exactly: the picture's edges
  // must still fall on device pixels, its outer rows and columns as sharp as the rest.
  for (const ratio of [1.1, 0.9, 1.33, 1.75]) {
    await page.setViewport({ width: 1000, height: 700, deviceScaleFactor: ratio });
    await waitFor(peek, `Math.abs(devicePixelRatio - ${ratio}) < 1e-3`, 3000);
    await runner(peek, refDir).passes();
    at = await deviceScale(peek);
    const uneven = await unevenPixels(page, at);
    check(whole(at.x) && whole(at.y) && whole(at.k) && Math.abs(at.k - at.ky) < 0.05 && uneven === 0,
          `at a ratio of ${ratio} the picture's corner is on a device pixel and every game pixel square`,
          JSON.stringify({ ...at, uneven }));
  }
  await page.close();
}

const turnShown = `getComputedStyle(document.getElementById("turn")).display !== "none"`;
const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
const buttons = `[...document.querySelectorAll("#touch button")].filter(b => b.offsetParent)
  .map(b => ({ label: b.getAttribute("aria-label"), ...JSON.parse(JSON.stringify(b.getBoundingClientRect())) }))`;

async function phone(browser, server) {
  const portrait = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
  const { page, peek } = await openPage(browser, server.url("site"), portrait);
  check(await waitFor(peek, running), "the game starts on a phone");
  await runner(peek, refDir).ticks(21);
  let at = await deviceScale(peek);
  check(at.k === 3 && whole(at.x) && await unevenPixels(page, at) === 0, "held upright, the picture is 3 device pixels a game pixel, as wide as fits", JSON.stringify(at));
  let canvas = await peek(box("screen"));
  check((await peek(buttons)).every(b => b.y >= canvas.y + canvas.height && b.y + b.height <= 844),
        "held upright, the buttons stand below the picture");
  check(await peek(turnShown), "and the page suggests turning the phone, which gives 4 device pixels a game pixel");
  const highlight = await peek(`[...document.querySelectorAll("#touch button")].map(b => getComputedStyle(b).webkitTapHighlightColor)`);
  check(highlight.every(c => c === "rgba(0, 0, 0, 0)"), "a held button shows no tap highlight", highlight.join());
  await page.screenshot({ path: path.join(shotDir, "phone-portrait.png") });

  await page.setViewport({ ...portrait, width: 844, height: 390, isLandscape: true });
  check(await waitFor(peek, `${box("screen")}.width * devicePixelRatio >= 320 * 4 - 0.5`, 3000),
        "turned sideways, the picture is 4 device pixels a game pixel or more", JSON.stringify(await deviceScale(peek)));
  at = await deviceScale(peek);
  check(whole(at.k) && whole(at.x) && whole(at.y) && await unevenPixels(page, at) === 0,
        "every game pixel a square of whole device pixels, on a device pixel", JSON.stringify(at));
  canvas = await peek(box("screen"));
  const around = await peek(buttons);
  check(around.length === 9 && around.every(b => !overlap(b, canvas) && b.x >= 0 && b.x + b.width <= 844),
        "no button covers the picture", JSON.stringify(around.filter(b => overlap(b, canvas)).map(b => b.label)));
  check(around.every(b => (b.label === "left" || b.label === "right") === (b.x + b.width <= canvas.x)),
        "steering stands left of the picture, the rest right of it");
  const lines = await peek(box("lines"));
  check(lines.y >= canvas.y + canvas.height - 0.5 && await peek("document.getElementById('notice').getBoundingClientRect().bottom") <= 390,
        "the page's lines show under the picture");
  await page.screenshot({ path: path.join(shotDir, "phone-landscape.png") });

  // The first touch anywhere, here on the picture, starts the sound.
  await page.touchscreen.touchStart(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2);
  await page.touchscreen.touchEnd();
  check(await waitFor(peek, "Module.audioContext.state === 'running'", 3000), "the first touch, on the picture, starts the sound");
  await page.close();
}

// Phones on which turning sideways gives no larger picture: the page does not
// suggest it. Each is upright, its screen's size and ratio as it reports them,
// its viewport that much shorter where the browser's bars take room.
async function noTurn(browser, server) {
  const phones = [[412, 915, 2.625, 0], [393, 851, 2.75, 0], [375, 667, 2, 0], [390, 844, 3, 56 + 24]];
  for (const [width, height, ratio, bars] of phones) {
    const { page, peek, cdp } = await openPage(browser, null, { width, height: height - bars, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });
    await cdp.send("Emulation.setDeviceMetricsOverride", { width, height: height - bars, deviceScaleFactor: ratio, mobile: true,
                                                          screenWidth: width, screenHeight: height });
    await page.goto(server.url("site"), { waitUntil: "load" });
    check(await waitFor(peek, running) && !await peek(turnShown),
          `${width} x ${height} at ${ratio}${bars ? ` with ${bars} px of bars` : ""}: no suggestion to turn the phone`,
          JSON.stringify(await peek("[screen.width, screen.height, innerWidth, innerHeight]")));
    await page.close();
  }
}

async function fullscreen(browser, server) {
  const { page, peek } = await openPage(browser, server.url("site"));
  check(await waitFor(peek, running), "the game starts in a window");
  await runner(peek, refDir).ticks(21);
  const windowed = await deviceScale(peek);
  const inFullscreen = "!!document.fullscreenElement";
  check(await peek("getComputedStyle(document.querySelector('#controls button')).display") !== "none" &&
        /F fullscreen/.test(await peek(line("controls"))), "the controls line has a fullscreen button and names F");
  await page.keyboard.press("f");
  check(await waitFor(peek, inFullscreen, 3000), "F enters fullscreen");
  check(await waitFor(peek, `${box("screen")}.width / 320 > ${windowed.k}`, 3000),
        "and the picture grows to fit the screen", `${windowed.k} -> ${(await deviceScale(peek)).k}`);
  const at = await deviceScale(peek);
  check(whole(at.k) && await unevenPixels(page, at) === 0, "in whole device pixels");
  check(await peek("getComputedStyle(document.getElementById('screen')).cursor") === "none", "with no cursor over it");
  check(/Esc leave fullscreen/.test(await peek(line("controls"))), "the controls line says Escape leaves fullscreen");
  await page.screenshot({ path: path.join(shotDir, "fullscreen.png") });
  await page.keyboard.press("Escape");
  check(await waitFor(peek, "!" + inFullscreen, 3000), "Escape leaves fullscreen");
  await sleep(300);
  check(!/has ended/.test(await peek(line("notice"))) && /Esc quit/.test(await peek(line("controls"))),
        "and the game plays on, Escape quitting it again");
  await page.click("#controls button");
  check(await waitFor(peek, inFullscreen, 3000), "the button enters fullscreen");
  await page.keyboard.press("f");
  check(await waitFor(peek, "!" + inFullscreen, 3000), "F leaves it");
  // The window's size comes back a frame or two after the fullscreen ends.
  check(await waitFor(peek, `Math.abs(${box("screen")}.width * devicePixelRatio / 320 - ${windowed.k}) < 0.05`, 3000),
        "and the picture is its windowed size again", `${windowed.k} -> ${(await deviceScale(peek)).k}`);
  await page.close();
}

async function loading(browser, server) {
  const { page, peek } = await openPage(browser, server.url("slow"), { width: 1000, height: 700 });
  const partway = `(() => { const m = /loading (\\d+) %/.exec(${line("notice")}), bar = document.querySelector("#notice progress");
    return !!m && m[1] > 0 && m[1] < 100 && bar && bar.value > 0 && bar.value < bar.max; })()`;
  check(await waitFor(peek, partway, 10000), "on a slow line the page shows how far the download has got",
        await peek(line("notice")));
  await page.screenshot({ path: path.join(shotDir, "loading.png") });
  check(await waitFor(peek, running, 20000), "and then the game starts");
  const wasmEnd = await peek(`performance.getEntriesByType("resource").find(e => /snowtrek\.wasm/.test(e.name)).responseEnd`);
  const compiledFrom = await peek("window.__streamed[0]");
  check(compiledFrom < wasmEnd - 500, "its code was being compiled while it still came in",
        `compiling from ${compiledFrom} ms, the download ended at ${wasmEnd} ms`);
  await page.close();

  // What each failure says, and whether it offers to try again: a missing or
  // damaged file is the site's fault, which no retry mends.
  const site = /The site is broken, not your connection/, connection = /Check the connection and try again/;
  const failures = [["missing-wasm", [/snowtrek\.wasm is missing/, site], false],
                    ["missing-data", [/snowtrek\.data is missing/, site], false],
                    ["short-data", [/snowtrek\.data is \d+ KB where the game needs/, site], false],
                    ["cut-data", [/snowtrek\.data broke off/, connection], true],
                    ["missing-js", [/its code \(snowtrek\.js\)/], true]];
  const retry = `(b => !!b && b.offsetWidth >= 48 && b.offsetHeight >= 48)(document.querySelector("#error button"))`;
  for (const [mode, says, retries] of failures) {
    const broken = await openPage(browser, server.url(mode), { width: 800, height: 600 });
    const failed = await waitFor(broken.peek, "document.body.classList.contains('failed')", 10000);
    const text = await broken.peek(line("error"));
    check(failed && says.every(s => s.test(text)) && (retries || !connection.test(text)) &&
          await broken.peek("getComputedStyle(document.getElementById('error')).display") !== "none",
          `${mode}: the page says so in words`, text);
    check(await broken.peek(retry) === retries, `${mode}: ${retries ? "a" : "no"} Retry button`);
    if (mode === "missing-data" || mode === "cut-data") await broken.page.screenshot({ path: path.join(shotDir, `${mode}.png`) });
    await broken.page.close();
  }
  // The line comes back: Retry starts the game.
  const flaky = await openPage(browser, server.url("flaky-data"), { width: 800, height: 600 });
  check(await waitFor(flaky.peek, retry, 10000), "a download that broke off offers to try again");
  server.mend();
  await flaky.page.click("#error button");
  check(await waitFor(flaky.peek, running, 20000), "and Retry starts the game");
  await flaky.page.close();
}

// The default context, as a player's browser is: installability is not judged
// in a private one.
async function installedAndOffline(browser, server) {
  const { page, peek, cdp } = await openPage(browser, server.url("site"), { width: 1000, height: 700 },
                                             browser.defaultBrowserContext());
  check(await waitFor(peek, running), "the game starts");
  const { errors, data } = await cdp.send("Page.getAppManifest");
  const manifest = JSON.parse(data || "{}");
  check(errors.length === 0 && manifest.name === "SNOWTREK" && ["fullscreen", "standalone"].includes(manifest.display),
        "the manifest is valid and names the game", JSON.stringify(errors));
  const icons = manifest.icons || [];
  check(["192x192", "512x512"].every(size => icons.some(i => i.sizes === size && /any/.test(i.purpose || "any"))) &&
        icons.some(i => /maskable/.test(i.purpose)), "it names icons at 192 and 512 pixels and a maskable one");
  const iconSizes = await peek(`Promise.all(${JSON.stringify(icons.map(i => i.src))}.concat(
    document.querySelector("link[rel=icon]").href).map(src => { const img = new Image(); img.src = src;
    return img.decode().then(() => img.naturalWidth + "x" + img.naturalHeight, () => "none"); }))`);
  check(iconSizes.join() === icons.map(i => i.sizes).concat("32x32").join(),
        "every icon loads at its size, the tab's too", iconSizes.join());
  check(await waitFor(peek, "navigator.serviceWorker.ready.then(r => r.active.state === 'activated')", 10000),
        "the service worker is active");
  check((await cdp.send("Page.getInstallabilityErrors")).installabilityErrors.length === 0, "the page can be installed");

  await server.stop();
  await page.reload({ waitUntil: "load" });
  check(await waitFor(peek, running), "with the network off, a reload starts the game");
  const run = runner(peek, refDir);
  await peek("window.__advance(1001)");
  await run.passes();
  const story = await run.screen();
  check(rectDiff(story, await run.ref("story.png"), 1, 10, 318, 85) === 0, "and draws the story screen");
  await page.screenshot({ path: path.join(shotDir, "offline.png") });
  await page.close();
}

// A new site replaces the old one on the next visit: the new worker takes
// over with a cache of its own, the old cache goes, and the visit after that
// is the new page.
async function update(browser) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), "snowtrek-site-"));
  fs.cpSync(site, copy, { recursive: true });
  const server = await serveSite(copy);
  const { page, peek } = await openPage(browser, server.url("site"), { width: 800, height: 600 });
  check(await waitFor(peek, "navigator.serviceWorker.ready.then(r => r.active.state === 'activated')", 10000),
        "a first visit keeps the site");
  const caches = "caches.keys().then(k => JSON.stringify(k))";
  const first = await peek(caches);
  const sw = fs.readFileSync(path.join(copy, "sw.js"), "utf8");
  fs.writeFileSync(path.join(copy, "sw.js"), sw.replace(/(const cacheName = prefix \+ ")([0-9a-f]+)"/, "$1$2-next\""));
  const html = fs.readFileSync(path.join(copy, "index.html"), "utf8");
  // (A mark the game leaves alone: it sets the title itself as it starts.)
  fs.writeFileSync(path.join(copy, "index.html"), html.replace("<title>", '<meta name="site" content="next"><title>'));
  await page.reload({ waitUntil: "load" });
  check(await waitFor(peek, `${caches}.then(k => k !== ${JSON.stringify(first)} && JSON.parse(k).length === 1 && /-next$/.test(JSON.parse(k)[0]))`, 10000),
        "the next visit brings the new site's cache and drops the old", `${first} -> ${await peek(caches)}`);
  await page.reload({ waitUntil: "load" });
  check(await peek(`!!document.querySelector('meta[name="site"][content="next"]')`) && await waitFor(peek, running),
        "and the visit after it plays the new site");
  await page.close();
  await server.stop();
  fs.rmSync(copy, { recursive: true, force: true });
}

// A window on a screen larger than itself, so that fullscreen has room to grow.
runParts(site, [crispScale, phone, noTurn, fullscreen, loading, update, installedAndOffline],
         { defaultViewport: null, args: ["--window-size=1000,700", "--screen-info={0,0 1600x1000}"] });
