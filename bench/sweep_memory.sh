#!/bin/sh
# The peak memory of a batch run against the sweep's length: a wavelength
# sweep of a three-layer guide (one mode, results table off) of each
# number of points given (default 1000 and 100000), run with and without
# the report page (--no-html), each run's maximum resident set read from
# /usr/bin/time. A run whose peak grows with the points keeps something
# per point; past 4096 points the page keeps a bounded selection for its
# figures and running values for the rest, so both should stay flat.
#   bench/sweep_memory.sh LUNTAR98 [POINTS...]
set -eu
bin=$(realpath "$1")
shift
[ "$#" -gt 0 ] || set -- 1000 100000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for n in "$@"; do
  # WVL from 0.80 um in n - 1 steps of 1e-5 um.
  finv=$(awk -v n="$n" 'BEGIN { printf "%.6f", 0.80 + (n - 1) * 1e-5 }')
  cat >sweep.l98 <<DECK
CASE   MN=1 QZMR=11.9 QZMI=0.0
MODCON KPOL=1
STRUCT WVL=0.80
GAMOUT LAYGAM=2
OUTPUT MODOUT=0 DBOUT=0 LYROUT=0
LOOPZ1 ILZ='WVL' ZINC=0.00001 FINV=$finv
LAYER  NREAL=3.4 TL=0.0
LAYER  NREAL=3.6 TL=0.2
LAYER  NREAL=3.4 TL=0.0
END
DECK
  for page in "" --no-html; do
    /usr/bin/time -f "%M" -o rss "$bin" -q $page sweep.l98 || true
    rows=$(($(grep -c '' sweep.modes.csv) - 1))
    printf '%7s points %-9s peak %6s KiB (%s rows)\n' "$n" "${page:-page}" "$(cat rss)" "$rows"
    rm -f sweep.*.csv sweep.json sweep.html
  done
done
