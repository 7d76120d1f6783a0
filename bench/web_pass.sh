#!/usr/bin/env bash
# make bench-web: the site's sizes and the cost of a drawn pass (web_pass.js),
# on the site in SITE served on 127.0.0.1; puppeteer-core lives in WEB_WORK.
#   bench/web_pass.sh SITE WEB_WORK
set -euo pipefail
web=$(cd "${1:?web site dir}" && pwd)
work=$(cd "${2:?web build work dir}" && pwd)/test
bash scripts/web-npm.sh "$work"
. tests/web/serve.sh
serve_page "$web"
NODE_PATH=$work/node_modules timeout 300 node bench/web_pass.js "http://127.0.0.1:$port/" "$web"
