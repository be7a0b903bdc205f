#!/usr/bin/env bash
# Builds the preset fuzz (clang, libFuzzer with AddressSanitizer and UBSan) and fuzzes each
# target for a bounded time, starting from its seed corpus in fuzz/corpus/<target>. New inputs
# go to build-fuzz/fuzz-corpus/<target>, never into the repository; an input that breaks a
# check is kept in build-fuzz/fuzz-artifacts/ and fails the run.
# Usage: bash scripts/fuzz.sh [target...]
# Environment: FUZZ_SECONDS (per target, default 20), FUZZ_JOBS (parallel jobs per target,
# default 1), FUZZ_RUNS (a number of runs per job instead of a time).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-fuzz
seconds=${FUZZ_SECONDS:-20}
jobs=${FUZZ_JOBS:-1}

cmake --preset fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(settings_file ini_reader default_title remembered_list compilation_reader
           manifest_reader extract)
fi
cmake --build --preset fuzz -j "${PELLICOR_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# Inputs larger than these say nothing new about their format and only slow the run.
declare -A max_len=([settings_file]=2048 [ini_reader]=512 [default_title]=512
                    [remembered_list]=4096 [compilation_reader]=20000
                    [manifest_reader]=4096 [extract]=20000)

status=0
for target in "${targets[@]}"; do
  corpus=$build/fuzz-corpus/$target
  artifacts=$build/fuzz-artifacts/$target
  logs=$build/fuzz-logs/$target
  mkdir -p "$corpus" "$artifacts" "$logs"
  limit=(-max_total_time="$seconds")
  if [ -n "${FUZZ_RUNS:-}" ]; then
    limit=(-runs="$FUZZ_RUNS")
  fi
  echo "== fuzz_$target: ${FUZZ_RUNS:-$seconds s} x $jobs job(s)"
  set +e
  (cd "$logs" && "$build/fuzz_$target" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 \
      -max_len="${max_len[$target]:-4096}" -jobs="$jobs" -workers="$jobs" \
      -artifact_prefix="$artifacts/" -print_final_stats=1 \
      "$corpus" "$root/fuzz/corpus/$target" > "$logs/driver.log" 2>&1)
  result=$?
  set -e
  # The driver's log holds the final figures of every job: with -jobs above 1 libFuzzer
  # copies each job's own log (fuzz-N.log) into it as the job ends.
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/driver.log" |
         grep -o '[0-9]*$' | awk '{ sum += $1 } END { print sum + 0 }')
  found=$(find "$artifacts" -type f | wc -l)
  echo "   $runs runs, $found input(s) that broke a check (status $result)"
  if [ "$result" -ne 0 ] || [ "$found" -ne 0 ]; then
    status=1
    grep -h -E "check failed|ERROR:|SUMMARY" "$logs"/*.log | head -20 || true
  fi
  rm -f "$logs"/fuzz-*.log
done
exit $status
