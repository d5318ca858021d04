#!/usr/bin/env bash
# The layer check must catch what it is for: copies of the engine tree with one include planted that
# runs upward, or out of the engine, each have to fail with a line naming the file.
# Usage: planted-include-test.sh ROOT LAYERS
set -euo pipefail
root=$1 layers=$2
check="$(dirname "$0")/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expect_fault() {  # file to plant into, include line, text the report must hold
  rm -rf "$work/engine" && cp -r "$root/engine" "$work/engine"
  printf '%s\n' "$2" >>"$work/engine/$1"
  if out=$("$check" "$work" "$layers" 2>&1); then
    echo "FAIL: '$2' planted in engine/$1 passed the check"; exit 1
  fi
  grep -qF "engine/$1" <<<"$out" && grep -qF "$3" <<<"$out" || { echo "FAIL: report lacks '$3': $out"; exit 1; }
}
expect_fault base/Math.h '#include "engine/runtime/Runtime.h"' "above it"
expect_fault time/Tween.h '#include "engine/ui/Image.h"' "above it"
expect_fault scene/World.cpp '#include "core/StageManager.h"' "outside engine/"

# The unchanged copy passes.
rm -rf "$work/engine" && cp -r "$root/engine" "$work/engine"
"$check" "$work" "$layers" >/dev/null
echo "planted includes caught"
