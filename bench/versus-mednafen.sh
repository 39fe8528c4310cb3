#!/usr/bin/env bash
# bench/versus-mednafen.sh [ROUNDS] [FRAMES] [CORE] [TESSEL]: Tessel's headless runner (TESSEL, by
# default this checkout's build) and mednafen's pce_fast module (through
# ../shared/tools/mednafen-frames.sh: headless, unthrottled, no sound) each run FRAMES frames of blox,
# punchpong and our two busy programs (busy_raster, busy_copy: the processor never waits) on one
# processor core, interleaved, ROUNDS times; prints each wall time and Tessel's time as a share of
# mednafen's. SHARED names the shared folder (default: beside the checkout).
set -euo pipefail
rounds=${1:-3} frames=${2:-10000} core=${3:-7}
root=$(cd "$(dirname "$0")/.." && pwd)
tessel=${4:-$root/build/src/hosts/headless/tessel-headless}
shared=${SHARED:-$root/../shared}
seconds() { # COMMAND...: wall seconds
    local start end
    start=$(date +%s.%N)
    taskset -c "$core" "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}
roms=("$shared/roms/blox.pce" "$shared/roms/punchpong.pce" "$root/build/roms/busy_raster.pce"
      "$root/build/roms/busy_copy.pce")
for round in $(seq "$rounds"); do
    for rom in "${roms[@]}"; do
        reference=$(seconds "$shared/tools/mednafen-frames.sh" pce_fast "$frames" "$rom")
        ours=$(seconds "$tessel" "$rom" --frames "$frames" --unthrottled)
        awk -v r="$(basename "$rom" .pce)" -v m="$reference" -v t="$ours" \
            'BEGIN { printf "%-12s mednafen pce_fast %6.2f s   tessel %6.2f s   ratio %.2f\n", r, m, t, t / m }'
    done
done
