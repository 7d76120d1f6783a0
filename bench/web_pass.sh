#!/usr/bin/env bash
# make bench-web: the site's sizes, its cold first frame on a slow line and the
# cost of a drawn pass (web_pass.js, which serves SITE itself on 127.0.0.1 by
# the site's own server); puppeteer-core lives in WEB_WORK.
#   bench/web_pass.sh SITE WEB_WORK
set -euo pipefail
web=$(cd "${1:?web site dir}" && pwd)
work=$(cd "${2:?web build work dir}" && pwd)/test
bash scripts/web-npm.sh "$work"
NODE_PATH=$work/node_modules timeout 600 node bench/web_pass.js "$web"
