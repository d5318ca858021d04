#!/usr/bin/env bash
# Sets up, builds and runs every test. Environment:
#   BUILD_DIR  build folder (default: build)
#   SANITIZE   ON to build with AddressSanitizer + UndefinedBehaviorSanitizer
#   CI         when set, warnings are errors
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build="${BUILD_DIR:-build}"
werror=OFF
if [ -n "${CI:-}" ]; then werror=ON; fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOBIN_WERROR="$werror" -DTOBIN_SANITIZE="${SANITIZE:-OFF}" >/dev/null
jobs=$(nproc)
cmake --build "$build" -j"$jobs"
cd "$build"
ctest --output-on-failure -j"$jobs" --timeout 600
