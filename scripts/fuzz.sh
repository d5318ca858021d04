#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz/ with clang (AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each on a copy of its seed corpus (tests/fuzz/corpus/<target>/) for a set time.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS per target (default 60); without targets, every one. FUZZ_BUILD_DIR names the build folder
# (default build-fuzz; one configured with TOBIN_FUZZ=ON is built as it is); the corpora grow there,
# never in the repository. A target that finds a fault
# stops with its reproducer in FUZZ_BUILD_DIR/findings/<target>/ and the script exits 1 naming it.
# DriverScriptFuzz starts the app for each input and needs the app's built files: TOBIN_FUZZ_ASSETS
# (default build/assets of a developer build).
# FUZZ_JOBS targets run at once (default: the number of cores).
# The last line of each target's run gives its executions and its corpus size.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = -h ] || [ "${1:-}" = --help ]; then
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  exit 0
fi
seconds="${1:-60}"
shift || true
case "$seconds" in ''|*[!0-9]*) echo "scripts/fuzz.sh: SECONDS must be a whole number, got '$seconds'" >&2; exit 2;; esac
build="${FUZZ_BUILD_DIR:-build-fuzz}"
if ! command -v clang++ >/dev/null; then
  echo "scripts/fuzz.sh: clang++ is not installed (scripts/setup.sh installs clang and libclang-rt-14-dev)" >&2
  exit 1
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in tests/fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
# -O1: fast enough to fuzz, quick to build. No function sanitizer: clang 14 cannot assemble its
# checks for some of the coroutine code ("Cannot represent a difference across sections").
# A folder already configured with TOBIN_FUZZ=ON (CI's sanitizer build, built with clang and the same
# sanitizers) is used as it is; any other is configured here for the fuzz targets alone.
if ! grep -qs '^TOBIN_FUZZ:BOOL=ON$' "$build/CMakeCache.txt"; then
  CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE= -DTOBIN_FUZZ=ON -DTOBIN_BENCH=OFF -DTOBIN_WINDOW=OFF \
    "-DCMAKE_CXX_FLAGS=-O1 -fsanitize=address,undefined -fno-sanitize=function" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# One target per core at a time (FUZZ_JOBS overrides): each libFuzzer run is a single process, so on a
# two-core machine two run side by side and the whole stage takes half the time.
jobs="${FUZZ_JOBS:-$(nproc)}"
case "$jobs" in ''|*[!0-9]*|0) echo "scripts/fuzz.sh: FUZZ_JOBS must be a whole number above 0, got '$jobs'" >&2; exit 2;; esac
run_target() {
  local t="$1" corpus="$build/corpus/$1" findings="$build/findings/$1" dict=()
  mkdir -p "$corpus" "$findings"
  cp -n tests/fuzz/corpus/"$t"/* "$corpus"/ 2>/dev/null || true
  [ -f "tests/fuzz/$t.dict" ] && dict=("-dict=tests/fuzz/$t.dict")
  "$build/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/" "${dict[@]}" "$corpus" >"$build/$t.log" 2>&1
}
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "fuzz: $t for ${seconds} s"
  rm -f "$build/$t.status"
  { if run_target "$t"; then echo 0; else echo 1; fi >"$build/$t.status"; } &
done
wait
failed=()
for t in "${targets[@]}"; do
  if [ "$(cat "$build/$t.status" 2>/dev/null)" != 0 ]; then
    failed+=("$t")
    tail -n 40 "$build/$t.log" >&2
  fi
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$t.log" | grep -o '[0-9]*$' || echo "?")
  echo "fuzz: $t: $execs executions, $(ls "$build/corpus/$t" | wc -l) inputs in the corpus"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "scripts/fuzz.sh: faults found by ${failed[*]}; reproducers in $build/findings/" >&2
  exit 1
fi
