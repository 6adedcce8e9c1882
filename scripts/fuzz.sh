#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz build (the list that its configuration writes to
# build/fuzz/fuzzers.txt) for a bounded time over its seed corpus, several at once, and prints one
# line per target with its runs and coverage. An input that crashes, leaks, trips a sanitizer or
# hangs fails the run; it is kept under build/fuzz/artifacts and its report printed.
#
#   scripts/fuzz.sh [name pattern]      FUZZ_SECONDS (20), FUZZ_JOBS (half the cores)
# Each target may hold up to 2 GB (more counts as a leak or a runaway allocation and fails it).
#
# Every seed runs first, so the inputs kept in the corpora as regression cases are checked each time.
# Inputs the run finds are written to build/fuzz/found/<target>, never into the seed corpus; to
# keep a mended input as a regression case, copy it into the target's corpus folder.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/fuzz
list=$build/fuzzers.txt
seconds=${FUZZ_SECONDS:-20}
jobs=${FUZZ_JOBS:-$(($(nproc) / 2 > 0 ? $(nproc) / 2 : 1))}
pattern=${1:-}

if [ ! -f "$list" ]; then
  echo "fuzz: $list is missing: cmake --preset fuzz && cmake --build --preset fuzz" >&2
  exit 1
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
rm -rf "$build/logs"
mkdir -p "$build/logs" "$build/found" "$build/artifacts"

# One target: fuzz, then print its line; the log is kept for the report of a failure.
run_one() {
  local name=$1 program=$2 seeds=$3 seconds=$4 build=$5
  local log=$build/logs/$name.log found=$build/found/$name
  mkdir -p "$found"
  local dirs=("$found")
  [ -d "$seeds" ] && dirs+=("$seeds")
  local status=0
  timeout -k 10 $((seconds + 300)) "$program" -max_total_time="$seconds" -timeout=25 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
    "${dirs[@]}" >"$log" 2>&1 || status=$?
  local runs cov ft seedcount
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -oE ' cov: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || true)
  ft=$(grep -oE ' ft: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || true)
  seedcount=$( ([ -d "$seeds" ] && find "$seeds" -type f | wc -l) || echo 0)
  if [ "$status" -eq 0 ]; then
    printf '%-40s ok    %10s runs  cov %6s  ft %7s  seeds %4s\n' "$name" "${runs:-?}" \
      "${cov:-?}" "${ft:-?}" "$seedcount"
  else
    printf '%-40s FAIL  exit %s after %s runs (log %s)\n' "$name" "$status" "${runs:-?}" "$log"
    return 1
  fi
}
export -f run_one

echo "fuzz: ${seconds} s per target, ${jobs} at once"
failed=0
awk -F'\t' -v p="$pattern" 'p == "" || $1 ~ p' "$list" |
  while IFS=$'\t' read -r name program seeds; do
    printf '%s\0%s\0%s\0' "$name" "$program" "$seeds"
  done |
  xargs -0 -n 3 -P "$jobs" bash -c 'run_one "$1" "$2" "$3" '"$seconds"' '"$build" _ ||
  failed=1

if [ "$failed" -ne 0 ]; then
  echo "fuzz: failures; their reports:" >&2
  for log in "$build"/logs/*.log; do
    # The harness's own message (a target names itself before it aborts), or the sanitizer's.
    local_pattern='^([a-z_]+_fuzz: |==[0-9]+== ?ERROR|.*runtime error:|ALARM: )'
    if grep -qE "$local_pattern" "$log"; then
      echo "---- $log" >&2
      grep -E -m1 -A40 "$local_pattern" "$log" | head -60 >&2
    fi
  done
  ls -1 "$build"/artifacts >&2 || true
  exit 1
fi
echo "fuzz: every target ran clean"
