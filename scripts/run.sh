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
server_log="$data/packserver.log"
"$build/tobin" packserver --port "${PORT:-8080}" --packs "$build/packs" >"$server_log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$data"' EXIT
for _ in $(seq 50); do
  grep -q "listening on" "$server_log" && break
  kill -0 "$server" 2>/dev/null || { cat "$server_log" >&2; exit 1; }
  sleep 0.1
done
url=$(grep -o 'http://[0-9.:]*/' "$server_log" | head -n 1)
echo "pack server: $url"
"$build/tobin" autoplay --levels "${LEVELS:-12}" --seed "${SEED:-1}" --data-dir "$data/app" --pack-server "$url"
