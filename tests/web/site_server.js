// The site as a host serves it, on a free port of 127.0.0.1, and as hosts fail:
// the first folder of the path picks how. /site/ serves every file as the
// site's own server does (scripts/web-server.js: packed, typed, cached);
// /missing-data/, /missing-wasm/ and /missing-js/ answer 404 for the game's file of that kind;
// /cut-data/ promises the whole .data and breaks the connection halfway, and
// /flaky-data/ does so until mend() is called; /short-data/ serves half the .data
// as if it were whole; /slow/ sends the .wasm and .data in small pieces, 20 a
// second. stop() is the network going away: the server closes and drops every
// open connection.
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const { sendSiteFile } = require("../../scripts/web-server");

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".png": "image/png",
                ".webmanifest": "application/manifest+json", ".data": "application/octet-stream" };

function serveSite(site) {
  const sockets = new Set();
  let mended = false;
  const server = http.createServer((request, response) => {
    const [, mode, name = ""] = decodeURIComponent(new URL(request.url, "http://x").pathname).split("/");
    const file = name || "index.html";
    const ext = path.extname(file);
    const full = path.join(site, path.basename(file));
    // missing-js takes the game's code away, not the page's own modules.
    if ((mode === "missing-" + ext.slice(1) && (ext !== ".js" || file === "snowtrek.js")) || !fs.existsSync(full)) {
      response.writeHead(404, { "Content-Type": "text/plain" });
      response.end("not found");
      return;
    }
    if (mode === "site") return sendSiteFile(site, file, request, response);
    const bytes = fs.readFileSync(full);
    const headers = { "Content-Type": types[ext] || "application/octet-stream" };
    if (ext === ".data" && (mode === "cut-data" || (mode === "flaky-data" && !mended))) {
      response.writeHead(200, { ...headers, "Content-Length": bytes.length });
      response.write(bytes.subarray(0, bytes.length >> 1), () => setTimeout(() => request.socket.destroy(), 100));
    } else if (ext === ".data" && mode === "short-data") {
      response.writeHead(200, headers);
      response.end(bytes.subarray(0, bytes.length >> 1));
    } else if ((ext === ".data" || ext === ".wasm") && mode === "slow") {
      response.writeHead(200, { ...headers, "Content-Length": bytes.length });
      let at = 0;
      const drip = setInterval(() => {
        response.write(bytes.subarray(at, at += 16384));
        if (at >= bytes.length) clearInterval(drip), response.end();
      }, 50);
      request.on("close", () => clearInterval(drip));
    } else {
      response.writeHead(200, headers);
      response.end(bytes);
    }
  });
  server.on("connection", socket => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  return new Promise(ready => server.listen(0, "127.0.0.1", () => ready({
    url: mode => `http://127.0.0.1:${server.address().port}/${mode}/`,
    mend: () => { mended = true; },
    stop: () => new Promise(done => {
      server.close(done);
      for (const socket of sockets) socket.destroy();
    }),
  })));
}

module.exports = { serveSite };
