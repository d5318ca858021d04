#!/usr/bin/env bash
# Checks that includes inside engine/ point one way: a file in a layer may include only its own layer
# and the layers listed before it, and nothing of the game (core/, ui/, app/ ...).
# Usage: check-layers.sh ROOT "base time scene ..."   Exit 0 when the tree is clean, 1 with one line
# per upward include otherwise, 2 for a wrong command line.
set -uo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: check-layers.sh ROOT LAYERS   (LAYERS: engine folders, lowest first, in one argument)"
  exit 0
fi
if [ $# -ne 2 ] || [ ! -d "$1/engine" ] || [ -z "$2" ]; then
  echo "check-layers: expected ROOT (a folder holding engine/) and a non-empty list of layers" >&2
  exit 2
fi
root=$1
read -r -a layers <<<"$2"
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

faults=0
while IFS= read -r -d '' file; do
  rel=${file#"$root"/engine/}
  layer=${rel%%/*}
  if [ "$layer" = "$rel" ] || [ -z "${rank[$layer]+x}" ]; then
    echo "$file: not inside a known engine layer (${layers[*]})"
    faults=$((faults + 1))
    continue
  fi
  while IFS= read -r line; do
    n=${line%%:*}
    target=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
    case "$target" in
      engine/*/*)
        to=${target#engine/}; to=${to%%/*}
        if [ -z "${rank[$to]+x}" ]; then
          echo "$file:$n: includes $target from an unknown layer"; faults=$((faults + 1))
        elif [ "${rank[$to]}" -gt "${rank[$layer]}" ]; then
          echo "$file:$n: $layer includes $target, which is above it"; faults=$((faults + 1))
        fi ;;
      */*) echo "$file:$n: the engine includes $target from outside engine/"; faults=$((faults + 1)) ;;
    esac
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
done < <(find "$root/engine" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

if [ "$faults" -gt 0 ]; then
  echo "check-layers: $faults include(s) against the layer order ${layers[*]}" >&2
  exit 1
fi
echo "check-layers: engine includes follow ${layers[*]}"
