#!/usr/bin/env bash
# make bench-web: the page's sizes and the cost of a drawn pass (web_pass.js),
# on the page in WEB_BUILD served on 127.0.0.1.
#   bench/web_pass.sh WEB_BUILD
set -euo pipefail
web=$(cd "${1:?web build dir}" && pwd)
bash scripts/web-npm.sh "$web/work/test"
. tests/web/serve.sh
serve_page "$web"
NODE_PATH=$web/work/test/node_modules node bench/web_pass.js "http://127.0.0.1:$port/" "$web"
