#!/usr/bin/env bash
# Builds the desktop program and opens it on the bundled demo data set (an invented game's
# items, creatures, spells, materials and quests). Extra arguments go to quelmar-viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# QUELMAR_BUILD_DIR picks another build folder than build/.
build="${QUELMAR_BUILD_DIR:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELMAR_BUILD_SHELL=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target quelmar-viewer quelmar-cli
# The demo's data path is this checkout's demo/data, wherever it lies.
printf '%s\r\n' "$(pwd)/demo/data" > demo/program/datapath.txt
"$build"/quelmar-cli --program-dir demo/program check
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-demo: no display; start it from a desktop session, or under Xvfb: xvfb-run -a $0" >&2
  exit 1
fi
# Chromium refuses to run as root inside its sandbox.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---no-sandbox}"
fi
exec "$build"/quelmar-viewer --program-dir demo/program "$@"
