#!/usr/bin/env bash
# The Windows build of the core and the CLI: cross-built with MinGW-w64, its tests run
# under Wine, and the Windows quelmar-cli.exe compared with the Linux build/quelmar-cli
# (which scripts/test.sh builds first) byte for byte on the demo set.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
[ "$jobs" -gt 5 ] && jobs=5

# Wine keeps its own Windows installation in the build folder; it runs without a display,
# and declines the Mono and Gecko downloads that a new installation would offer.
export WINEPREFIX="$PWD/build-windows/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p build-windows
if [ ! -f "$WINEPREFIX/.update-timestamp" ]; then
  wineboot --init </dev/null >/dev/null 2>&1
  wineserver -w  # until the new installation has settled
fi
# One Wine server for every run, instead of one starting up for each (an earlier run of
# this script may still have it).
wineserver -p 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT
# Wine's own background services start with the first program and keep its standard
# output open: started here, they hold no test's output pipe open.
wine cmd /c exit </dev/null >/dev/null 2>&1

cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DQUELMAR_BUILD_SHELL=OFF -DQUELMAR_BUILD_TESTS=ON -DQUELMAR_BUILD_BENCH=OFF >/dev/null
cmake --build build-windows -j"$jobs" --target quelmar-cli core_tests cli_tests hold_file
# On a busy machine Wine has now and then ended a test program before it said anything; a
# test that fails is run once more, so only a test that fails twice fails the run.
ctest --test-dir build-windows --output-on-failure -j"$jobs" --repeat until-pass:2
bash scripts/compare-windows-cli.sh build/quelmar-cli build-windows/quelmar-cli.exe build-windows/compare

# The Windows zip: quelmar-cli.exe with the demo set, run from where it was unpacked.
rm -rf build-windows/package-test build-windows/quelmar-*.zip
(cd build-windows && cpack -G ZIP >/dev/null)
zip=$(ls build-windows/quelmar-*.zip)
mkdir -p build-windows/package-test
(cd build-windows/package-test && cmake -E tar xf "../$(basename "$zip")")
top=$(ls -d build-windows/package-test/*/)
out=$(wine "$top/bin/quelmar-cli.exe" --data-path "$top/share/quelmar/demo/data" check </dev/null)
[ "$out" = "Syntax check: no errors found" ] || { echo "zip: check gave: $out" >&2; exit 1; }
echo "zip: $(basename "$zip") holds quelmar-cli.exe and the demo set, which it finds from bin/"
