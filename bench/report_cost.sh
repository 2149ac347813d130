#!/bin/sh
# What the report page adds to a batch run: a 1000-point thickness sweep of
# a two-mode slab evaluated RUNS times (default 5) with and without the
# page (--no-html), in turn, each run timed whole by /usr/bin/time; prints
# every run's seconds and the page's size. FIELDS=1 samples the near and
# far field at every point as well (much slower: minutes a run).
#   bench/report_cost.sh LUNTAR98 [RUNS]
set -eu
bin=$(realpath "$1")
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
extra=""
[ "${FIELDS:-0}" = 1 ] && extra=" FFPLT=1"
cat >sweep.l98 <<DECK
CASE   KASE=1 MN=2 M0=-1 KGSS=3
CASE   LAYER=2$extra
MODCON KPOL=1
STRUCT WVL=0.85
GAMOUT LAYGAM=2
OUTPUT MODOUT=1 DBOUT=1 LYROUT=1 WZRO=1 QZRO=1 GAMMAO=1 KMO=1
LOOPX1 ILX='TL' LAYCH=2 XINC=0.001 FINV=1.049
LAYER  NREAL=3.4 TL=0.0
LAYER  NREAL=3.6 TL=0.05
LAYER  NREAL=3.4 TL=0.0
END
DECK
i=0
while [ "$i" -lt "$runs" ]; do
  /usr/bin/time -f "with page    %e s wall %U s user" "$bin" -q sweep.l98 || true
  /usr/bin/time -f "without page %e s wall %U s user" "$bin" -q --no-html sweep.l98 || true
  i=$((i + 1))
done
"$bin" -q sweep.l98 || true
echo "page: $(wc -c <sweep.html) bytes, $(grep -c '' sweep.modes.csv) CSV lines"
