#!/usr/bin/env bash
# Builds everything and runs every test (core, CLI, desktop program), then the fuzz targets briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"
else
  export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
fi
ctest --test-dir build --output-on-failure -j"$(nproc)"
# The Debian package, and the Windows build of the core and the CLI under Wine.
bash scripts/test-package.sh
bash scripts/test-windows.sh
# Every fuzz target for a short while on its seed corpus; a crash, hang, leak or
# undefined behaviour fails the run.
bash scripts/fuzz.sh --smoke 20
