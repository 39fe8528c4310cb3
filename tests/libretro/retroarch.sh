#!/usr/bin/env bash
# Runs the core in RetroArch under Xvfb and compares its own frame with the headless runner's.
#   retroarch.sh MODE CORE INFO_DIR HEADLESS ROM WORK
# MODE picture:  RetroArch's frame 300 is headless frame 300 (all 240 lines).
#      runahead:  with run-ahead 2 (one instance) RetroArch's frame 300 shows headless frame 302.
#      state-in:  a state the headless runner saved at frame 100, loaded by RetroArch through the
#                 API, then 200 frames: headless frame 300.
#      state-out: the state RetroArch saved through the API after 100 frames is the headless
#                 runner's state file of frame 100, byte for byte; loaded by the runner, then 200
#                 frames: headless frame 300.
# Exits 77 (skipped) when RetroArch, Xvfb or a D-Bus session is not installed.
set -euo pipefail
mode=$1 core=$2 info=$3 headless=$4 rom=$5 work=$6
for tool in retroarch xvfb-run dbus-run-session compare; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work/home" "$work/states" "$work/system" "$work/info"
# RetroArch writes its cache beside the information files: it gets a copy of ours.
cp "$info/tessel_libretro.info" "$work/info/"
name=$(basename "$rom" .pce)
config=$work/retroarch.cfg
cat >"$config" <<CFG
video_driver = "gl"
video_gpu_screenshot = "false"
video_vsync = "false"
video_crop_overscan = "false"
audio_driver = "null"
gamemode_enable = "false"
config_save_on_exit = "false"
savestate_directory = "$work/states"
system_directory = "$work/system"
savestate_file_compression = "false"
savestate_thumbnail_enable = "false"
libretro_directory = "$(dirname "$core")"
libretro_info_path = "$work/info"
CFG

retroarch() {
  local frames=$1
  shift
  HOME=$work/home xvfb-run -a dbus-run-session -- retroarch -v -c "$config" "$@" -L "$core" "$rom" \
    --max-frames="$frames" --max-frames-ss --max-frames-ss-path="$work/retroarch.png" >"$work/retroarch.log" 2>&1
}
headless() {
  "$headless" "$rom" "$@" >/dev/null
}
# Same size, every pixel alike.
same() {
  local differing
  differing=$(compare -metric AE "$1" "$2" null: 2>&1) || true
  [ "$differing" = 0 ] || { echo "$1 and $2 differ: $differing pixels"; exit 1; }
}

shown=$work/retroarch.png
case $mode in
picture)
  retroarch 300
  headless --frames 300 --screenshot "$work/headless.png"
  ;;
runahead)
  printf 'run_ahead_enabled = "true"\nrun_ahead_frames = "2"\nrun_ahead_secondary_instance = "false"\n' >>"$config"
  retroarch 300
  headless --frames 302 --screenshot "$work/headless.png"
  ;;
state-in)
  headless --frames 100 --save-state "$work/states/$name.state.auto"
  echo 'savestate_auto_load = "true"' >>"$config"
  # RetroArch runs one frame from power-on before it loads the automatic state.
  retroarch 201
  grep -q "Auto-loading save state.*succeeded" "$work/retroarch.log" || { echo "RetroArch did not load the state"; exit 1; }
  headless --frames 300 --screenshot "$work/headless.png"
  ;;
state-out)
  echo 'savestate_auto_save = "true"' >>"$config"
  retroarch 100
  saved=$work/states/$name.state.auto
  [ -f "$saved" ] || { echo "RetroArch saved no state"; exit 1; }
  # RetroArch wraps the core's bytes in its own container: "RASTATE", a version byte, then
  # chunks of a 4-byte tag and a 4-byte little-endian size; the core's bytes are the MEM chunk.
  [ "$(head -c 12 "$saved" | tail -c 4)" = "MEM " ] || { echo "no MEM chunk first"; exit 1; }
  size=$(od -An -tu4 -j12 -N4 "$saved" | tr -d ' ')
  tail -c +17 "$saved" | head -c "$size" >"$work/core.state"
  headless --frames 100 --save-state "$work/runner.state"
  cmp "$work/core.state" "$work/runner.state"
  shown=$work/loaded.png
  headless --load-state "$work/core.state" --frames 200 --screenshot "$shown"
  headless --frames 300 --screenshot "$work/headless.png"
  ;;
*)
  echo "unknown mode $mode"
  exit 2
  ;;
esac
same "$shown" "$work/headless.png"
