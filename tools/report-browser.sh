#!/bin/sh
# Opens a page of the report in headless Chromium, as the browser tests and
# the README's screenshot do, with a fresh profile and none of Chromium's
# own network traffic that can be switched off.
#   tools/report-browser.sh PAGE OUT [WIDTH,HEIGHT]
# writes OUT.dom (the DOM after the page's scripts ran), OUT.log (Chromium's
# log: console messages are its "CONSOLE" lines), OUT.netlog.json (every
# request Chromium made) and OUT.png (the screenshot, 1200,2400 unless
# given). CHROMIUM names another binary than /usr/bin/chromium.
set -eu
page=$1
out=$2
size=${3:-1200,2400}
chromium=${CHROMIUM:-/usr/bin/chromium}
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
timeout 120 "$chromium" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --hide-scrollbars --user-data-dir="$profile" --enable-logging=stderr --v=0 \
  --log-net-log="$out.netlog.json" --dump-dom --screenshot="$out.png" \
  --window-size="$size" "file://$(realpath "$page")" >"$out.dom" 2>"$out.log"
