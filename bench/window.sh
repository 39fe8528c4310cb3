#!/usr/bin/env bash
# bench/window.sh [SECONDS] [ROM]: Tessel's window and mednafen's pce_fast module (SDL video, sound
# to SDL's dummy driver) playing the same ROM under one Xvfb, one after the other, twice. For
# each it prints the process's processor time over wall time (from /proc, over SECONDS after a
# 3-second start), the images it put to the X server per second (counted by xputcount.c) and
# the intervals between the pictures among them (median, 99th percentile, worst). With
# RUN_AHEAD=N in the environment, each round also runs Tessel with run-ahead N (its setting).
# Needs a GUI build in build/, xvfb and mednafen.
set -euo pipefail
seconds=${1:-30}
rom=${2:-$(dirname "$0")/../../shared/roms/blox.pce}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
gcc -O2 -shared -fPIC -o "$work/xputcount.so" "$root/bench/xputcount.c" -ldl
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display SDL_AUDIODRIVER=dummy HOME=$work XDG_CONFIG_HOME=$work/config MEDNAFEN_HOME=$work/mednafen
mkdir -p "$work/config" "$work/mednafen"
tick=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
puts() { od -An -t d8 "$1" | tr -d ' '; }
monotonic() { python3 -c 'import time; print(time.monotonic_ns())'; } # the shim's clock

intervals() { # TIMES T0 T1: the intervals in ms between the pictures put from T0 to T1 (ns)
    od -An -v -t d8 -w8 "$1" |
        awk -v t0="$2" -v t1="$3" '$1 >= t0 && $1 <= t1 { if (n++) print ($1 - last) / 1e6; last = $1 }' |
        sort -n | awk '{ d[NR] = $1 } END {
            printf "intervals %.3f / %.3f / %.3f ms", d[int(NR / 2) + 1], d[int(NR * 0.99) + 1], d[NR] }'
}

measure() { # NAME COMMAND...: the command is killed afterwards (the SDL signal handlers keep TERM)
    local name=$1 count=$work/$1.count times=$work/$1.times
    shift
    XPUT_OUT=$count XPUT_TIMES=$times LD_PRELOAD=$work/xputcount.so "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep 3
    local c0 p0 t0 c1 p1 t1
    c0=$(cpu_ticks $pid) p0=$(puts "$count") t0=$(date +%s.%N) m0=$(monotonic)
    sleep "$seconds"
    c1=$(cpu_ticks $pid) p1=$(puts "$count") t1=$(date +%s.%N) m1=$(monotonic)
    kill -KILL $pid
    wait $pid 2>/dev/null || true
    awk -v n="$name" -v c=$((c1 - c0)) -v p=$((p1 - p0)) -v t0="$t0" -v t1="$t1" -v k="$tick" \
        'BEGIN { w = t1 - t0; printf "%-18s %5.1f%% of one core, %5.1f images/s over %.1f s, ", n, 100 * c / k / w, p / w, w }'
    intervals "$times" "$m0" "$m1"
    echo
}

settings=$work/config/PCE/Tessel.conf # the window is killed, so it never writes its own
for round in 1 2; do
    measure tessel "$root/build/src/hosts/qt/tessel" "$rom"
    if [ -n "${RUN_AHEAD:-}" ]; then
        mkdir -p "$(dirname "$settings")"
        printf '[General]\nRunAhead=%s\n' "$RUN_AHEAD" >"$settings"
        measure "tessel run-ahead $RUN_AHEAD" "$root/build/src/hosts/qt/tessel" "$rom"
        rm -f "$settings"
    fi
    measure "mednafen pce_fast" /usr/games/mednafen -force_module pce_fast -sound 1 -video.driver sdl "$rom"
done
