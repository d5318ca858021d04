#!/usr/bin/env bash
# The layer check must catch what it is for: copies of the tree with one include planted that runs
# upward (inside the engine, out of the engine, or from a product folder up a floor) each have to
# fail with a line naming the file.
# Usage: planted-include-test.sh ROOT LAYERS [FLOORS]
set -euo pipefail
root=$1 layers=$2 floors=${3:-}
check="$(dirname "$0")/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folders=(engine)
if [ -n "$floors" ]; then
  for f in $floors; do folders+=("${f%%/*}"); done
fi
mapfile -t folders < <(printf '%s\n' "${folders[@]}" | sort -u)

fresh_copy() {
  for f in "${folders[@]}"; do rm -rf "${work:?}/$f" && cp -r "$root/$f" "$work/$f"; done
}
run_check() {
  if [ -n "$floors" ]; then "$check" "$work" "$layers" "$floors"; else "$check" "$work" "$layers"; fi
}
expect_fault() {  # file to plant into (from the root), include line, text the report must hold
  fresh_copy
  printf '%s\n' "$2" >>"$work/$1"
  if out=$(run_check 2>&1); then
    echo "FAIL: '$2' planted in $1 passed the check"; exit 1
  fi
  grep -qF "$1" <<<"$out" && grep -qF "$3" <<<"$out" || { echo "FAIL: report lacks '$3': $out"; exit 1; }
}
expect_fault engine/base/Math.h '#include "engine/runtime/Runtime.h"' "above it"
expect_fault engine/time/Tween.h '#include "engine/ui/Image.h"' "above it"
expect_fault engine/scene/World.cpp '#include "core/StageManager.h"' "outside engine/"
if [ -n "$floors" ]; then
  # A listener reaching its talker's class instead of the talker's channels, the SDK reaching into
  # the game, the channels floor reaching a subsystem, a tool reaching a front end, and a folder
  # nobody listed.
  expect_fault core/StageManager.cpp '#include "ui/UIManager.h"' "which is above it (ui)"
  expect_fault sdk/analytics/Analytics.h '#include "core/StageManager.h"' "which is above it (core)"
  expect_fault channels/UIManagerChannels.h '#include "economy/CurrencyManager.h"' "which is above it (economy)"
  expect_fault tools/PackTool.cpp '#include "window/PlaySession.h"' "which is above it (window)"
  expect_fault ui/UIManager.cpp '#include "nowhere/Thing.h"' "outside the product folders"
fi

# The unchanged copy passes.
fresh_copy
run_check >/dev/null
echo "planted includes caught"
