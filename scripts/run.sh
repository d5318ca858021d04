#!/usr/bin/env bash
# Sets up, builds, starts the local level pack server and lets the bot play levels 1 to 12 on a
# fresh data folder: the first ten come from the pack inside the app, the rest are downloaded.
# Environment: BUILD_DIR (default build), PORT (default 8080), LEVELS (default 12), SEED (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build="${BUILD_DIR:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target tobin tobin_packs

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
"$build/tobin" autoplay --levels "${LEVELS:-12}" --seed "${SEED:-1}" --data-dir "$data/app" --pack-server "$url"
