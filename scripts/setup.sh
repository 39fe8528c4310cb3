#!/usr/bin/env bash
# Installs the Debian packages that building and testing need; does nothing when all are there.
set -euo pipefail
packages=(g++ clang cmake ninja-build pkg-config qt6-base-dev libqt6opengl6-dev libsdl2-dev libgtest-dev libgmock-dev
          libbenchmark-dev libpng-dev libarchive-dev cc65 xvfb xauth imagemagick libclang-rt-14-dev clang-format-14
          g++-mingw-w64-x86-64-posix wine wine64 git xdotool openbox retroarch dbus libgl1-mesa-dri
          libretro-beetle-pce-fast)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
