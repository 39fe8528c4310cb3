#!/usr/bin/env bash
# bench/versus-mednafen.sh [ROUNDS] [FRAMES] [CORE]: Tessel's headless runner and mednafen's pce_fast
# module (through ../shared/tools/mednafen-frames.sh: headless, unthrottled, no sound) each run
# FRAMES frames of blox and of punchpong on one processor core, interleaved, ROUNDS times; prints
# each wall time and Tessel's time as a share of mednafen's.
set -euo pipefail
rounds=${1:-3} frames=${2:-10000} core=${3:-7}
root=$(cd "$(dirname "$0")/.." && pwd)
shared=$root/../shared
seconds() { # COMMAND...: wall seconds
    local start end
    start=$(date +%s.%N)
    taskset -c "$core" "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}
for round in $(seq "$rounds"); do
    for rom in blox punchpong; do
        reference=$(seconds "$shared/tools/mednafen-frames.sh" pce_fast "$frames" "$shared/roms/$rom.pce")
        tessel=$(seconds "$root/build/src/hosts/headless/tessel-headless" "$shared/roms/$rom.pce" --frames "$frames" --unthrottled)
        awk -v r="$rom" -v m="$reference" -v t="$tessel" \
            'BEGIN { printf "%-10s mednafen pce_fast %6.2f s   tessel %6.2f s   ratio %.2f\n", r, m, t, t / m }'
    done
done
