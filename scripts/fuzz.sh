#!/usr/bin/env bash
# Long fuzzing runs outside CI: fuzz.sh SECONDS [TARGET]. Builds the fuzzers (clang, build-fuzz/),
# then runs each one, or only fuzz_TARGET, for SECONDS with TESSEL_FUZZ_WORKERS parallel workers
# (default 1). Corpus, crashing inputs and the reports (one per worker) stay under build-fuzz/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: fuzz.sh SECONDS [TARGET]}
target=${2:-}
workers=${TESSEL_FUZZ_WORKERS:-1}
fuzz=$root/build-fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSEL_FUZZ=ON \
  -DTESSEL_GUI=OFF -DTESSEL_WERROR=ON >/dev/null
cmake --build "$fuzz" -j "${TESSEL_JOBS:-6}"
ran=0
for fuzzer in "$fuzz"/tests/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  if [ -n "$target" ] && [ "$name" != "fuzz_$target" ]; then continue; fi
  corpus=$fuzz/corpus/$name
  crashes=$fuzz/crashes/$name
  logs=$fuzz/logs/$name.long
  log=$logs/report.log
  mkdir -p "$corpus" "$crashes" "$logs"
  rm -f "$logs"/fuzz-*.log
  echo "-- $name: $seconds s, $workers worker(s); report in $log"
  options=(-max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$crashes/")
  # Independent workers sharing the corpus (each writes its own fuzz-N.log beside the report).
  if [ "$workers" -gt 1 ]; then options+=(-jobs="$workers" -workers="$workers"); fi
  if ! (cd "$logs" && "$fuzzer" "${options[@]}" "$corpus") >"$log" 2>&1; then
    cat "$log" "$logs"/fuzz-*.log 2>/dev/null
    echo "$name failed; its input is in $crashes, its report in $log"
    exit 1
  fi
  reports=("$log")
  if [ "$workers" -gt 1 ]; then reports=("$logs"/fuzz-*.log); fi
  grep -hE '^(Done|stat::number_of_executed_units|stat::new_units_added)' "${reports[@]}" || true
  ran=$((ran + 1))
done
if [ "$ran" -eq 0 ]; then
  echo "no fuzzer named ${target:-any} in $fuzz/tests/fuzz"
  exit 1
fi
