#!/usr/bin/env bash
# A screenshot of every main screen of the game on each phone shape, for review: the screens the
# layout lint visits (menu, intro, the questions with two, three and a rewarded answer, success,
# success with a gift, new skin, fail with and without money, direct fail, out of energy, level
# select, skins, home on each map and its map button, settings, rating prompt, consent pages 0-3, download error),
# each reached by playing a fresh install through taps by name, drawn by the window's own renderer
# offscreen at the device's resolution with the phone's bars over it (no display is needed). The
# pictures go into one folder as <profile>-<screen>.png, with one contact sheet per profile,
# <profile>-sheet.png (all its screens side by side, each under its name).
# Environment: BUILD_DIR (default build), OUT (default screenshots/, kept out of the repository),
#   DEVICE (one device profile; default every profile in assets/devices/).
# Exit status: 0 when every screen was taken, 1 when some could not be (each one named). Layout
# findings are listed in OUT/lint-layout.txt and do not fail this script (`tobin lint-layout` does).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build="${BUILD_DIR:-build}"
out="${OUT:-screenshots}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target tobin tobin_packs >/dev/null
mkdir -p "$out"
out=$(cd "$out" && pwd)
args=(lint-layout --shots "$out")
if [ -n "${DEVICE:-}" ]; then args+=(--device "$DEVICE"); fi
status=0
"$build/tobin" "${args[@]}" >"$out/lint-layout.txt" 2>"$out/lint-layout.err" || status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 1 ]; then
  echo "screenshots: tobin lint-layout failed: $(tail -n 1 "$out/lint-layout.err")" >&2
  exit 1
fi
for sheet in "$out"/*-sheet.png; do [ -e "$sheet" ] && echo "screenshots: $sheet"; done
missing=$(grep ': not-reached: ' "$out/lint-layout.txt" || true)
if [ -n "$missing" ]; then
  printf '%s\n' "$missing" | sed 's/^lint-layout: /screenshots: not taken: /' >&2
  exit 1
fi
echo "screenshots: $(ls "$out"/*.png | grep -vc -- '-sheet.png') screens in $out ($(grep -c . "$out/lint-layout.txt" || true) layout finding(s) in $out/lint-layout.txt)"
