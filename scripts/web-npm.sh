#!/usr/bin/env bash
# Installs puppeteer-core, at the version tests/web/package.json pins, into
# $1/node_modules (a folder of the web build). The browser it drives is Debian's.
set -euo pipefail
work=$(mkdir -p "$1" && cd "$1" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
want=$(sed -n 's/.*"puppeteer-core": "\(.*\)".*/\1/p' "$here/tests/web/package.json")
have=$(sed -n 's/^  "version": "\(.*\)".*/\1/p' "$work/node_modules/puppeteer-core/package.json" 2>/dev/null || true)
[ "$have" = "$want" ] && exit 0
command -v npm >/dev/null || bash "$here/scripts/deps.sh" npm
cp "$here/tests/web/package.json" "$work/"
(cd "$work" && npm install --no-audit --no-fund --loglevel=error)
