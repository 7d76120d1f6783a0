#!/bin/bash
# The web page's whole download (page, script, WebAssembly and the packed
# data/ folder) must stay within 400 KB gzipped; the rest of it comes to about
# 210 KB, so the music module gets at most 170,000 bytes of that, measured the
# way the page's budget is: gzip -9.
set -euo pipefail
budget=170000
size=$(gzip -9 < data/snowtrek.it | wc -c)
if [ "$size" -gt "$budget" ]; then
    echo "data/snowtrek.it is $size bytes gzipped, over its budget of $budget for the web page" >&2
    exit 1
fi
