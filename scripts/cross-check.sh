#!/usr/bin/env bash
# Runs each ROM through the native headless runner and through the Windows cross build under
# wine, and fails unless both print the same cycle count and frame hash, write the same WAV and
# save-state bytes, and go on alike from that state: cross-check.sh NATIVE_BUILD CROSS_BUILD ROM...
set -euo pipefail
native=$1/src/hosts/headless/tessel-headless
cross=$2/src/hosts/headless/tessel-headless.exe
shift 2
# The prefix lives in the cross build folder; one wine server for the whole run keeps each
# start cheap (the first start of a new prefix takes seconds).
export WINEPREFIX=$(cd "$(dirname "$cross")/../.." && pwd)/wine WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
wineserver -p 30
out=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$out"' EXIT
failed=0
for rom in "$@"; do
  name=$(basename "$rom")
  args=(--frames 120 --hash --sound-format 10)
  "$native" "$rom" "${args[@]}" --wav "$out/n.wav" --save-state "$out/n.state" >"$out/n.txt"
  wine "$cross" "$rom" "${args[@]}" --wav "$out/w.wav" --save-state "$out/w.state" | tr -d '\r' >"$out/w.txt"
  "$native" "$rom" --frames 60 --hash --load-state "$out/n.state" >>"$out/n.txt"
  wine "$cross" "$rom" --frames 60 --hash --load-state "$out/n.state" | tr -d '\r' >>"$out/w.txt"
  what=()
  cmp -s "$out/n.txt" "$out/w.txt" || what+=("output")
  cmp -s "$out/n.wav" "$out/w.wav" || what+=("sound")
  cmp -s "$out/n.state" "$out/w.state" || what+=("state")
  if [ ${#what[@]} -eq 0 ]; then
    echo "same: $name $(grep -m1 hash "$out/n.txt")"
  else
    echo "DIFFERENT ${what[*]}: $name"
    diff "$out/n.txt" "$out/w.txt" || true
    failed=1
  fi
done
exit $failed
