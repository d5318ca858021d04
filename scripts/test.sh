#!/usr/bin/env bash
# Sets up, builds and runs every test. Environment:
#   BUILD_DIR  build folder (default: build)
#   BUILD_TYPE CMake build type (default: RelWithDebInfo)
#   SANITIZE   ON to build with AddressSanitizer + UndefinedBehaviorSanitizer
#   FUZZ       ON to build the libFuzzer targets of tests/fuzz/ too (needs CXX=clang++)
#   CI         when set, warnings are errors
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build="${BUILD_DIR:-build}"
werror=OFF
if [ -n "${CI:-}" ]; then werror=ON; fi
# The benchmarks are measured in an optimised build; the sanitizer build leaves them out.
bench=ON
if [ "${SANITIZE:-OFF}" = ON ]; then bench=OFF; fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DTOBIN_WERROR="$werror" -DTOBIN_SANITIZE="${SANITIZE:-OFF}" -DTOBIN_FUZZ="${FUZZ:-OFF}" \
  -DTOBIN_BENCH="$bench" >/dev/null
jobs=$(nproc)
cmake --build "$build" -j"$jobs"
cd "$build"
# Each test also carries its own timeout (CMakeLists.txt); this one covers any test added without.
ctest --output-on-failure -j"$jobs" --timeout 120
