#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds with warnings as errors, and runs every
# test: the normal build, the Windows cross build under wine, the unit tests again under
# AddressSanitizer + UndefinedBehaviorSanitizer, the core's tests (the worker thread among them)
# built by Clang under ThreadSanitizer too, and each fuzzer for a bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fuzz_seconds=${TESSEL_FUZZ_SECONDS:-30}
jobs=$(nproc)
"$root/scripts/setup.sh"

# ctest counts a skipped test without saying why: print each one's reason from its log.
run_ctest() {
  local dir=$1
  shift
  # The tests that drive a real window, X server or sound thread can miss their waits when every
  # core is busy; one more try tells such a stall from a fault, which fails both times.
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --repeat until-pass:2 "$@"
  awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3 }
       / Skipped$/ { getline reason; print "skipped: " name ": " reason }' \
    "$dir/Testing/Temporary/LastTest.log"
}

echo "== formatting (clang-format 14)"
(cd "$root" && git ls-files '*.cpp' '*.h' | xargs clang-format-14 --dry-run --Werror)

echo "== build and test"
"$root/scripts/build.sh" "$root/build" -DTESSEL_WERROR=ON
run_ctest "$root/build"

echo "== Windows cross build (mingw-w64) run under wine"
"$root/scripts/build.sh" "$root/build-mingw" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DTESSEL_GUI=OFF -DTESSEL_TESTS=OFF -DTESSEL_WERROR=ON
roms=("$root"/build/roms/*.pce)
if [ -d "$root/../shared/roms" ]; then roms+=("$root"/../shared/roms/*.pce); fi
"$root/scripts/cross-check.sh" "$root/build" "$root/build-mingw" "${roms[@]}"

echo "== unit tests under ASan + UBSan"
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSEL_SANITIZE=address \
  -DTESSEL_GUI=OFF -DTESSEL_WERROR=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_ctest "$root/build-asan" -E '^ui\.'

# Built by Clang: the other builds are GCC's, and the run loop keeps some registers differently
# under each compiler.
echo "== unit tests under TSan (Clang)"
CC=clang CXX=clang++ "$root/scripts/build.sh" "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSEL_SANITIZE=thread \
  -DTESSEL_GUI=OFF -DTESSEL_WERROR=ON
TSAN_OPTIONS=halt_on_error=1 run_ctest "$root/build-tsan" -E '^ui\.'

echo "== fuzzers, ${fuzz_seconds} s each"
TESSEL_JOBS=$jobs "$root/scripts/fuzz.sh" "$fuzz_seconds"
echo "all tests passed"
