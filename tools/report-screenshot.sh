#!/bin/sh
# Makes docs/report.png, the README's picture of the report: the page of
# examples/multimod.l98 with its fields sampled (--set CASE.FFPLT=1), as
# headless Chromium shows the top of it.
#   tools/report-screenshot.sh [LUNTAR98]   (default build/debug/luntar98)
set -eu
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/debug/luntar98}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/multimod.l98 "$work/"
(cd "$work" && "$bin" -q --set CASE.FFPLT=1 multimod.l98)
sh tools/report-browser.sh "$work/multimod.html" "$work/page" 1000,1180
mkdir -p docs
cp "$work/page.png" docs/report.png
