#!/usr/bin/env bash
# Builds the tool and runs it on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ -x build/quelmar-viewer ] && [ -d demo/program ]; then
  printf '%s\r\n' "$(pwd)/demo/data" > demo/program/datapath.txt
  exec build/quelmar-viewer --program-dir demo/program
fi
exec build/quelmar-cli --program-dir examples/small/program --data-path examples/small/data check
