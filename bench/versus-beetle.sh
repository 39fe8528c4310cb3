#!/usr/bin/env bash
# bench/versus-beetle.sh [ROUNDS] [FRAMES] [CORE] [ROM]: Tessel's libretro core and the Beetle PCE
# Fast core in the same frontend, RetroArch with null video, audio and input (unthrottled), each
# running FRAMES frames of ROM (default blox) on one processor core, interleaved, ROUNDS times;
# prints each wall time (RetroArch's start-up included, the same for both) and Tessel's share.
# TESSEL names the core to measure (default: this checkout's build); SHARED the shared folder.
set -euo pipefail
rounds=${1:-5} frames=${2:-10000} core=${3:-7}
root=$(cd "$(dirname "$0")/.." && pwd)
shared=${SHARED:-$root/../shared}
rom=${4:-$shared/roms/blox.pce}
tessel=${TESSEL:-$root/build/src/hosts/libretro/tessel_libretro.so}
beetle=/usr/lib/x86_64-linux-gnu/libretro/mednafen_pce_fast_libretro.so
[ -f "$rom" ] || { echo "no $rom (set SHARED)"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
cat >"$work/retroarch.cfg" <<CFG
video_driver = "null"
audio_driver = "null"
input_driver = "null"
input_joypad_driver = "null"
config_save_on_exit = "false"
gamemode_enable = "false"
savestate_directory = "$work"
system_directory = "$work"
CFG
seconds() { # CORE: wall seconds of one run
    local start end
    start=$(date +%s.%N)
    HOME=$work/home dbus-run-session -- taskset -c "$core" retroarch -c "$work/retroarch.cfg" -L "$1" "$rom" \
        --max-frames="$frames" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}
for round in $(seq "$rounds"); do
    reference=$(seconds "$beetle")
    ours=$(seconds "$tessel")
    awk -v n="$round" -v m="$reference" -v t="$ours" \
        'BEGIN { printf "round %d   beetle pce fast %6.3f s   tessel %6.3f s   share %.3f\n", n, m, t, t / m }'
done
