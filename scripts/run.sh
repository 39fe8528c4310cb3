#!/usr/bin/env bash
# Installs what is missing, builds, and starts the emulator (on the bundled demo unless a ROM is given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
if [ -x "$root/build/src/hosts/qt/tessel" ]; then
  exec "$root/build/src/hosts/qt/tessel" "${@:-$root/build/roms/demo.pce}"
fi
exec "$root/build/src/hosts/headless/tessel-headless" "${@:-$root/build/roms/demo.pce}" --frames 600 --unthrottled
