// make web-dist: beside each file of the site its brotli (.br, quality 11) and
// gzip (.gz, level 9) forms, for a server to send to browsers that accept them
// (scripts/web-server.js). Only files newer than their packed forms are packed
// again; a packed form that would not be smaller is still written, so that a
// server never has to guess which exist.
//   node scripts/web-compress.js SITE
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const site = process.argv[2];
if (!site || !fs.existsSync(path.join(site, "index.html"))) {
  console.error("usage: node scripts/web-compress.js SITE  (SITE holds index.html: make web)");
  process.exit(2);
}
const pack = {
  ".br": bytes => zlib.brotliCompressSync(bytes, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } }),
  ".gz": bytes => zlib.gzipSync(bytes, { level: 9 }),
};
let raw = 0, br = 0;
for (const name of fs.readdirSync(site).sort()) {
  const file = path.join(site, name);
  if (name.endsWith(".br") || name.endsWith(".gz")) {
    if (!fs.existsSync(file.slice(0, -3))) fs.rmSync(file);  // left from a file the site no longer has
    continue;
  }
  if (!fs.statSync(file).isFile()) continue;
  const bytes = fs.readFileSync(file);
  const made = fs.statSync(file).mtimeMs;
  for (const [suffix, packer] of Object.entries(pack)) {
    const packed = fs.statSync(file + suffix, { throwIfNoEntry: false });
    if (!packed || packed.mtimeMs < made) fs.writeFileSync(file + suffix, packer(bytes));
  }
  raw += bytes.length;
  br += fs.statSync(file + ".br").size;
}
console.log(`packed ${site}: ${Math.round(raw / 1024)} KB raw, ${Math.round(br / 1024)} KB brotli`);
