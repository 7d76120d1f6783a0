// The site's own server as make web-serve starts it (scripts/web-server.js), on
// a copy of the site packed by make web-dist's step (scripts/web-compress.js):
// each answer's encoding, type, caching and body, and what it does with stale
// packed files, old validators, other methods and names outside the site.
//
//   node server_test.js SITE_DIR
"use strict";
const { spawn, execFileSync } = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const zlib = require("zlib");

const [site] = process.argv.slice(2);
const here = path.join(__dirname, "..", "..", "scripts");
let failures = 0;
function check(ok, what, detail) {
  console.log(`${ok ? "ok" : "not ok"} - ${what}${ok || !detail ? "" : ": " + detail}`);
  if (!ok) failures++;
}

function request(base, target, { method = "GET", headers = {} } = {}) {
  return new Promise((done, failed) => {
    const r = http.request(base + target, { method, headers }, response => {
      const parts = [];
      response.on("data", part => parts.push(part));
      response.on("end", () => done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(parts) }));
    });
    r.on("error", failed);
    r.end();
  });
}
const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, undefined: b => b };

(async () => {
  // A copy, so that the test may age and add files; packed as web-dist packs.
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), "snowtrek-serve-"));
  for (const file of fs.readdirSync(site)) if (!/\.(br|gz)$/.test(file)) fs.copyFileSync(path.join(site, file), path.join(copy, file));
  fs.writeFileSync(path.join(copy, "gone.js.br"), "left from an older site");
  execFileSync("node", [path.join(here, "web-compress.js"), copy]);
  const files = fs.readdirSync(copy).filter(f => !/\.(br|gz)$/.test(f));
  check(files.every(f => fs.existsSync(path.join(copy, f + ".br")) && fs.existsSync(path.join(copy, f + ".gz"))),
        "web-dist leaves a .br and a .gz beside every file of the site");
  check(!fs.existsSync(path.join(copy, "gone.js.br")), "and drops packed files whose original is gone");
  const wasmBr = fs.statSync(path.join(copy, "snowtrek.wasm.br")).size, wasm = fs.statSync(path.join(copy, "snowtrek.wasm")).size;
  check(wasmBr < wasm / 2, "brotli packs the game's code to less than half", `${wasmBr} of ${wasm} bytes`);

  const server = spawn("node", [path.join(here, "web-server.js"), copy, "0"], { stdio: ["ignore", "pipe", "inherit"] });
  const base = await new Promise(done => server.stdout.once("data", d => done(String(d).trim().replace(/\/$/, ""))));
  try {
    check(/^http:\/\/127\.0\.0\.1:\d+$/.test(base), "the server listens on 127.0.0.1 and says where", base);
    // What each request must get: its encoding, type and caching.
    const cases = [
      ["/", "br, gzip", "br", "text/html; charset=utf-8", "no-cache", "index.html"],
      ["/index.html", "gzip, deflate", "gzip", "text/html; charset=utf-8", "no-cache", "index.html"],
      ["/sw.js", "gzip, deflate, br", "br", "text/javascript; charset=utf-8", "no-cache", "sw.js"],
      ["/snowtrek.wasm?v=0123", "gzip, deflate, br", "br", "application/wasm", "public, max-age=31536000, immutable", "snowtrek.wasm"],
      ["/snowtrek.wasm?v=0123", "br;q=0, gzip", "gzip", "application/wasm", "public, max-age=31536000, immutable", "snowtrek.wasm"],
      ["/snowtrek.wasm", "", undefined, "application/wasm", "no-cache", "snowtrek.wasm"],
      ["/snowtrek.data?v=0123", "identity", undefined, "application/octet-stream", "public, max-age=31536000, immutable", "snowtrek.data"],
      ["/snowtrek.webmanifest", "br", "br", "application/manifest+json", "no-cache", "snowtrek.webmanifest"],
    ];
    for (const [target, accept, encoding, type, caching, file] of cases) {
      const r = await request(base, target, { headers: accept ? { "Accept-Encoding": accept } : {} });
      const body = decode[r.headers["content-encoding"]](r.body);
      check(r.status === 200 && r.headers["content-encoding"] === encoding && r.headers["content-type"] === type &&
            r.headers["cache-control"] === caching && r.headers.vary === "Accept-Encoding" &&
            Number(r.headers["content-length"]) === r.body.length && body.equals(fs.readFileSync(path.join(copy, file))),
            `${target} asked with "${accept}" comes ${encoding || "as it is"}, ${type}, ${caching}, the file's bytes`,
            JSON.stringify({ status: r.status, ...r.headers }));
    }

    const first = await request(base, "/snowtrek.wasm", { headers: { "Accept-Encoding": "br" } });
    const again = await request(base, "/snowtrek.wasm", { headers: { "Accept-Encoding": "br", "If-None-Match": first.headers.etag } });
    check(again.status === 304 && again.body.length === 0, "an unchanged file asked after again costs a 304", again.status);
    const other = await request(base, "/snowtrek.wasm", { headers: { "Accept-Encoding": "gzip", "If-None-Match": first.headers.etag } });
    check(other.status === 200 && other.headers.etag !== first.headers.etag, "each encoding has its own ETag");
    const head = await request(base, "/snowtrek.data", { method: "HEAD" });
    check(head.status === 200 && head.body.length === 0 && Number(head.headers["content-length"]) ===
          fs.statSync(path.join(copy, "snowtrek.data")).size, "HEAD gives the length and no body");

    // The page changed after make web-dist: its old packed forms are not sent.
    const later = new Date(Date.now() + 5000);
    fs.utimesSync(path.join(copy, "index.html"), later, later);
    const fresh = await request(base, "/", { headers: { "Accept-Encoding": "br, gzip" } });
    check(fresh.status === 200 && !fresh.headers["content-encoding"] && fresh.body.equals(fs.readFileSync(path.join(copy, "index.html"))),
          "a packed file older than its original is not sent", fresh.headers["content-encoding"]);

    const refused = [["/missing.js", "GET", 404], ["/..%2f..%2fetc%2fpasswd", "GET", 404], ["/sub/index.html", "GET", 404],
                     ["/.hidden", "GET", 404], ["/%E0%A4%A", "GET", 400], ["/index.html", "POST", 405]];
    for (const [target, method, status] of refused) {
      const r = await request(base, target, { method });
      check(r.status === status, `${method} ${target} answers ${status}`, r.status);
    }
  } finally {
    server.kill();
    fs.rmSync(copy, { recursive: true, force: true });
  }
  console.log(failures ? `${failures} failed` : "all passed");
  process.exit(failures ? 1 : 0);
})();
