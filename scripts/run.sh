#!/usr/bin/env bash
# Sets up, builds and starts the local level pack server, then plays: with a display (DISPLAY or
# WAYLAND_DISPLAY set, and not in CI) it opens the phone preview window (`tobin play`); without one
# the bot plays levels 1 to 12. Either way on a fresh data folder: the first ten levels come from the
# pack inside the app, the rest are downloaded from the pack server.
# Environment: BUILD_DIR (default build), PORT (default 8080), LEVELS (default 12), SEED (default 1),
#   RUN_MODE (window or bot: overrides the display check), DATA_DIR (the window's data folder, kept;
#   default a fresh one, removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build="${BUILD_DIR:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target tobin tobin_packs

mode="${RUN_MODE:-}"
if [ -z "$mode" ]; then
  mode=bot
  if [ -z "${CI:-}" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then mode=window; fi
fi
case "$mode" in
  window | bot) ;;
  *) echo "run: RUN_MODE is '$mode'; it takes window or bot" >&2; exit 2 ;;
esac

data=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; [ -n "$server" ] && wait "$server" 2>/dev/null; rm -rf "$data"' EXIT

# Starts the pack server on the given port; sets `server` (its pid) and `url`, or fails.
start_server() {
  local log="$data/packserver-$1.log"
  "$build/tobin" packserver --port "$1" --packs "$build/packs" >"$log" 2>&1 &
  server=$!
  for _ in $(seq 50); do
    if grep -q "listening on" "$log"; then url=$(grep -o 'http://[0-9.:]*/' "$log" | head -n 1); return 0; fi
    kill -0 "$server" 2>/dev/null || { server=""; return 1; }
    sleep 0.1
  done
  return 1
}
# 8080 is the configured address; when something else holds it, any free port will do.
start_server "${PORT:-8080}" || start_server 0 || { echo "run: the pack server did not start" >&2; exit 1; }
echo "pack server: $url"
if [ "$mode" = window ]; then
  echo "window: a click is a tap; F1 lists the tester keys; Escape quits"
  "$build/tobin" play --data-dir "${DATA_DIR:-$data/app}" --pack-server "$url" --seed "${SEED:-1}"
else
  "$build/tobin" autoplay --levels "${LEVELS:-12}" --seed "${SEED:-1}" --data-dir "$data/app" --pack-server "$url"
fi
