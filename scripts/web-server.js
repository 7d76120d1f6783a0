// The site's own server (make web-serve), and the rules any server of the site
// must follow, in sendSiteFile() for others to use:
//
// - Each file goes as it is, or as the .br or .gz beside it (make web-dist writes
//   them) when the browser accepts that encoding, with Content-Encoding naming
//   it and Vary: Accept-Encoding, so that no cache hands brotli to a browser
//   that asked for none. A packed file older than its original is not used.
// - snowtrek.wasm goes as application/wasm: browsers compile only that while
//   it downloads.
// - The page asks for the game's files by their version (snowtrek.wasm?v=...):
//   such a request may be kept for a year. Everything else, the page and the
//   service worker above all, is asked after each time (Cache-Control:
//   no-cache), with an ETag so that an unchanged file costs a 304.
//
//   node scripts/web-server.js SITE PORT    (port 0: any free one; prints the address)
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");

// The types, encodings and headers, shared with snowtrek-server (server/site.cpp).
const rules = require("./site-headers.json");
const { types, packings } = rules;

// The encodings the browser accepts ("gzip, deflate, br", with q=0 refusing one).
function accepted(header) {
  const yes = new Set();
  for (const part of (header || "").split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map(p => /^\s*q=([0-9.]+)\s*$/.exec(p)).find(Boolean);
    if (name && (!q || Number(q[1]) > 0)) yes.add(name);
  }
  return yes;
}

function notFound(response) {
  response.writeHead(404, { "Content-Type": "text/plain; charset=utf-8" });
  response.end("not found\n");
}

// Answers a GET or HEAD of one file of the site in `root`, by its name (the
// site has no folders; "" is index.html).
function sendSiteFile(root, name, request, response) {
  const file = path.join(root, path.basename(name || "index.html"));
  const original = fs.statSync(file, { throwIfNoEntry: false });
  if (!original || !original.isFile()) return notFound(response);
  let sent = { file, stat: original, encoding: null };
  const wanted = accepted(request.headers["accept-encoding"]);
  for (const { suffix, encoding } of packings) {
    const packed = fs.statSync(file + suffix, { throwIfNoEntry: false });
    if (wanted.has(encoding) && packed && packed.mtimeMs >= original.mtimeMs) {
      sent = { file: file + suffix, stat: packed, encoding };
      break;
    }
  }
  const query = new URL(request.url, "http://site").searchParams;
  const tag = `"${original.size.toString(36)}-${Math.floor(original.mtimeMs).toString(36)}-${sent.encoding || "id"}"`;
  const headers = {
    "Content-Type": types[path.extname(file)] || rules.otherType,
    "Cache-Control": query.has("v") ? rules.cacheVersioned : rules.cacheOther,
    "ETag": tag,
    ...rules.headers,
  };
  if (sent.encoding) headers["Content-Encoding"] = sent.encoding;
  if (request.headers["if-none-match"] === tag) {
    response.writeHead(304, headers);
    response.end();
    return;
  }
  response.writeHead(200, { ...headers, "Content-Length": sent.stat.size });
  if (request.method === "HEAD") response.end();
  else fs.createReadStream(sent.file).on("error", () => response.destroy()).pipe(response);
}

function siteServer(root) {
  return http.createServer((request, response) => {
    if (request.method !== "GET" && request.method !== "HEAD") {
      response.writeHead(405, { "Allow": "GET, HEAD" });
      response.end();
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, "http://site").pathname).slice(1);
    } catch (e) {
      response.writeHead(400);
      response.end();
      return;
    }
    // Only the site's own files: nothing in a folder, nothing above it.
    if (name.includes("/") || name.includes("\\") || name.startsWith(".")) notFound(response);
    else sendSiteFile(root, name, request, response);
  });
}

if (require.main === module) {
  const [root, port = "8000"] = process.argv.slice(2);
  if (!root || !fs.existsSync(path.join(root, "index.html"))) {
    console.error("usage: node scripts/web-server.js SITE [PORT]  (SITE holds index.html: make web)");
    process.exit(2);
  }
  const server = siteServer(root);
  server.on("error", e => {
    console.error(`web-server: ${e.message}`);
    process.exit(1);
  });
  server.listen(Number(port), "127.0.0.1", () => console.log(`http://127.0.0.1:${server.address().port}/`));
}

module.exports = { sendSiteFile, siteServer };
