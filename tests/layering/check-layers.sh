#!/usr/bin/env bash
# Checks that includes point one way. Inside engine/: a file in a layer may include only its own
# layer and the layers listed before it, and nothing of the game (core/, ui/, app/ ...). Given a
# list of product floors as well: a file of a product folder may include the engine, its own floor
# and the floors listed before it, nothing above and nothing outside the listed folders. A floor is
# a top folder or a path inside one: a file belongs to the longest that
# holds it, so a front end can stand above a folder its own top folder sits below.
# Usage: check-layers.sh ROOT "base time scene ..." ["platform sdk ... window cli"]   Exit 0 when the
# tree is clean, 1 with one line per upward include otherwise, 2 for a wrong command line.
set -uo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: check-layers.sh ROOT LAYERS [FLOORS]   (LAYERS: engine folders, FLOORS: product folders and paths, each lowest first, in one argument)"
  exit 0
fi
if [ $# -lt 2 ] || [ $# -gt 3 ] || [ ! -d "$1/engine" ] || [ -z "$2" ] || { [ $# -eq 3 ] && [ -z "$3" ]; }; then
  echo "check-layers: expected ROOT (a folder holding engine/), a non-empty list of engine layers and optionally a non-empty list of product floors" >&2
  exit 2
fi
root=$1
read -r -a layers <<<"$2"
read -r -a floors <<<"${3:-}"
declare -A rank floor_rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
for i in "${!floors[@]}"; do floor_rank[${floors[$i]}]=$i; done

# Every quoted include under a folder, one "FILE LINE TARGET" a line, from one grep over the folder.
includes() {
  grep -rn -E --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$1" |
    sed -E 's/^([^:]+):([0-9]+):.*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1 \2 \3/'
}

faults=0
while IFS= read -r -d '' file; do
  rel=${file#"$root"/engine/}
  layer=${rel%%/*}
  if [ "$layer" = "$rel" ] || [ -z "${rank[$layer]+x}" ]; then
    echo "$file: not inside a known engine layer (${layers[*]})"
    faults=$((faults + 1))
  fi
done < <(find "$root/engine" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
while read -r file n target; do
  rel=${file#"$root"/engine/}
  layer=${rel%%/*}
  [ -n "${rank[$layer]+x}" ] || continue  # reported above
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
done < <(includes "$root/engine")

# The floor of a path into `floor`: the longest listed floor that holds it, or nothing. (No
# subshell: the check runs this for every include of the tree.)
floor_of() {
  local path=$1
  floor=
  while :; do
    if [ -n "${floor_rank[$path]+x}" ]; then floor=$path; return; fi
    [ "$path" = "${path%/*}" ] && return
    path=${path%/*}
  done
}

if [ ${#floors[@]} -gt 0 ]; then
  declare -A tops
  for f in "${floors[@]}"; do tops[${f%%/*}]=1; done
  for top in "${!tops[@]}"; do
    [ -d "$root/$top" ] || { echo "$root/$top: a listed product folder that is not there"; faults=$((faults + 1)); continue; }
    while IFS= read -r -d '' file; do
      floor_of "${file#"$root"/}"
      [ -n "$floor" ] || { echo "$file: not inside a listed product floor (${floors[*]})"; faults=$((faults + 1)); }
    done < <(find "$root/$top" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
    while read -r file n target; do
      floor_of "${file#"$root"/}"; from=$floor
      [ -n "$from" ] || continue  # reported above
      case "$target" in
        engine/*) continue ;;
        */*) ;;
        *) continue ;;  # a library's own header (httplib.h), or a neighbour named without a folder
      esac
      floor_of "$target"; to=$floor
      if [ -z "$to" ]; then
        echo "$file:$n: $from includes $target from outside the product folders"; faults=$((faults + 1))
      elif [ "${floor_rank[$to]}" -gt "${floor_rank[$from]}" ]; then
        echo "$file:$n: $from includes $target, which is above it ($to)"; faults=$((faults + 1))
      fi
    done < <(includes "$root/$top")
  done
fi

if [ "$faults" -gt 0 ]; then
  echo "check-layers: $faults include(s) against the layer order ${layers[*]}${3:+ / ${floors[*]}}" >&2
  exit 1
fi
echo "check-layers: engine includes follow ${layers[*]}${3:+; product includes follow ${floors[*]}}"
