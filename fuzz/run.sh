#!/bin/sh
# Builds the fuzz targets (fuzz preset, clang) and runs each for a bounded
# time: fuzz/run.sh [seconds-per-target] [target ...]   (default 300 s, all).
# Each target starts from its seed corpus fuzz/corpus/<target>/ (read only)
# and keeps what it learns in $FUZZ_WORK/<target>/corpus; crashes, hangs
# and leaks land in $FUZZ_WORK/<target>/artifacts. Exit status 1 when any
# target found something, 2 when the targets do not build. FUZZ_BUILD
# (default build/fuzz) is the build folder; the inputs run in a folder
# under TMPDIR (default /dev/shm). Run it under `nice -n 19` on a shared
# machine.
set -eu
cd "$(dirname "$0")/.."
secs=${1:-300}
[ $# -gt 0 ] && shift
build=${FUZZ_BUILD:-build/fuzz}
work=${FUZZ_WORK:-$build/work}
# The targets write a few small files per input: a memory file system,
# when there is one, keeps that cheap.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
# Every input opens and frees a few streams: a small quarantine of freed
# memory keeps that from touching fresh pages all the time (twice as many
# inputs per second), while still catching a use after free in an input.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}

if [ $# -gt 0 ]; then
  targets="$*"
else
  targets=$(ls fuzz/*.cpp | sed -e 's|fuzz/||' -e 's|\.cpp$||' | grep -v '^harness$')
fi

mkdir -p "$work"
if [ ! -f "$build/CMakeCache.txt" ] && ! cmake --preset fuzz -B "$build" >"$work/build.log" 2>&1; then
  cat "$work/build.log"
  exit 2
fi
for t in $targets; do
  if ! cmake --build "$build" -j2 --target "fuzz_$t" >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    exit 2
  fi
done

failed=""
for t in $targets; do
  mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
  dict=""
  [ -f "fuzz/$t.dict" ] && dict="-dict=fuzz/$t.dict"
  echo "== fuzz_$t: $secs s"
  # -timeout: an input taking longer is a hang. -max_len leaves room for a
  # deck of more than 100 layer cards, or a dozen near-field files; for the
  # shell, whose commands each read a deck or write a file, a session of
  # fifteen or so commands keeps the inputs many.
  len=16384
  [ "$t" = shell ] && len=256
  if ! "$build/fuzz/fuzz_$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
      -max_len="$len" -print_final_stats=1 $dict \
      -artifact_prefix="$work/$t/artifacts/" "$work/$t/corpus" "fuzz/corpus/$t" \
      >"$work/$t/log" 2>&1; then
    failed="$failed $t"
    echo "   FOUND something: see $work/$t/log and $work/$t/artifacts/"
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' \
    "$work/$t/log" | sed 's/^/   /' || true
  grep -E '^#[0-9]+.*(DONE|cov:)' "$work/$t/log" | tail -1 | sed 's/^/   /' || true
done
if [ -n "$failed" ]; then
  echo "findings in:$failed"
  exit 1
fi
