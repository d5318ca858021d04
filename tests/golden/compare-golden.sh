#!/usr/bin/env bash
# The player-visible record of two fixed runs must not change when the code is rearranged: the
# driver's output for the README's level 1 script, and a bot run of 50 levels (its output, the
# bridge file and the preferences it leaves), each with the collector's ledger of what the SDK sent.
# Clock readings (times, dates, the install timestamp), random identifiers (session and event ids)
# and the refused download's port and milliseconds differ from run to run and are masked; nothing
# else is.
# Usage: compare-golden.sh TOBIN GOLDEN_DIR [--record]   Exit 0 when every record equals its golden
# file (or, with --record, when the golden files were written), 1 otherwise, 2 for a wrong command line.
set -uo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: compare-golden.sh TOBIN GOLDEN_DIR [--record]"
  exit 0
fi
if [ $# -lt 2 ] || [ $# -gt 3 ] || [ ! -x "$1" ] || [ ! -d "$2" ] || { [ $# -eq 3 ] && [ "$3" != "--record" ]; }; then
  echo "compare-golden: expected TOBIN (the built program), GOLDEN_DIR (a folder) and optionally --record" >&2
  exit 2
fi
tobin=$1 golden=$2 record=${3:-}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts a server of `tobin` that prints "listening on URL" first, in this shell (so the exit trap
# stops it); leaves the URL in `url`.
start() {  # name, arguments...
  local name=$1 line fd; shift
  mkfifo "$work/$name.fifo"
  "$tobin" "$@" </dev/null >"$work/$name.fifo" 2>"$work/$name.err" &
  pids+=($!)
  exec {fd}<"$work/$name.fifo"
  if ! read -r -t 20 line <&"$fd" || [[ "$line" != "listening on "* ]]; then
    echo "compare-golden: tobin $1 did not start: $line $(cat "$work/$name.err")" >&2; exit 1
  fi
  cat <&"$fd" >"$work/$name.out" &
  pids+=($!)
  exec {fd}<&-
  url=${line#listening on }
}

mask() {
  sed -E -e 's/"(time|fire|eventTimestamp|userTime|timestamp)":("[^"]*"|[0-9]+)/"\1":"<clock>"/g' \
         -e 's/"(tn_install_timestamp|lastEnergyEarned)","v":[0-9]+/"\1","v":"<clock>"/g' \
         -e 's/[0-9a-f]{32}/<id>/g' -e 's/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}/<id>/g' \
         -e 's/Failed to connect to 127\.0\.0\.1 port [0-9]+ after [0-9]+ ms/Failed to connect to 127.0.0.1 port <port> after <time> ms/g'
}

start collector collector --ledger "$work/ledger-level1.jsonl"; collector=$url
# No pack server answers the level 1 run (port 1 refuses), so its one download fails the same way every time.
"$tobin" headless --data-dir "$work/level1" --script "$golden/level1.txt" --collector "$collector" --pack-server http://127.0.0.1:1/ \
  >"$work/level1.raw" 2>"$work/level1.err" || { echo "compare-golden: the level 1 script failed: $(cat "$work/level1.err")" >&2; exit 1; }

start packserver packserver --port 0; packs=$url
start collector2 collector --ledger "$work/ledger-autoplay.jsonl"; collector2=$url
"$tobin" autoplay --levels 50 --data-dir "$work/autoplay" --pack-server "$packs" --collector "$collector2" \
  >"$work/autoplay.raw" 2>"$work/autoplay.err" || { echo "compare-golden: the bot run failed: $(tail -1 "$work/autoplay.err")" >&2; exit 1; }

records=(level1.jsonl ledger-level1.jsonl autoplay.txt autoplay-err.txt autoplay-bridge.jsonl ledger-autoplay.jsonl
         autoplay-prefs.txt)
sqlite3 -readonly "$work/autoplay/prefs.sqlite" 'SELECT key, kind, value FROM prefs ORDER BY key' \
  | sed -E 's/^(tn_install_timestamp|lastEnergyEarned)\|0\|[0-9]+$/\1|0|<clock>/' >"$work/autoplay-prefs.txt" \
  || { echo "compare-golden: cannot read the preferences the bot left" >&2; exit 1; }
mask <"$work/level1.raw" >"$work/level1.jsonl"
mask <"$work/autoplay.raw" >"$work/autoplay.txt"
mask <"$work/autoplay.err" >"$work/autoplay-err.txt"
mask <"$work/autoplay/bridge.jsonl" >"$work/autoplay-bridge.jsonl"
for f in ledger-level1.jsonl ledger-autoplay.jsonl; do mask <"$work/$f" >"$work/$f.m" && mv "$work/$f.m" "$work/$f"; done

if [ "$record" = "--record" ]; then
  for f in "${records[@]}"; do cp "$work/$f" "$golden/$f"; done
  echo "compare-golden: recorded ${records[*]} in $golden"
  exit 0
fi
faults=0
for f in "${records[@]}"; do
  if ! diff -u "$golden/$f" "$work/$f" >"$work/$f.diff"; then
    echo "compare-golden: $f differs from its golden file:"; head -40 "$work/$f.diff"; faults=$((faults + 1))
  fi
done
[ "$faults" -eq 0 ] || { echo "compare-golden: $faults record(s) differ" >&2; exit 1; }
echo "compare-golden: ${#records[@]} records equal their golden files"
