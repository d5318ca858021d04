#!/usr/bin/env bash
# Whole-process measurements of the built app: wall time and peak memory of the bot playing the ten
# built-in levels headless (no network), and of the micro-benchmarks. Run after a build:
#   bench/whole-process.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build}"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
echo "== tobin autoplay --levels 10 (built-in pack only)"
/usr/bin/time -v "$build/tobin" autoplay --levels 10 --seed 1 --data-dir "$data/app" --assets "$build/assets" 2>&1 |
  grep -E "autoplay:|Elapsed|Maximum resident"
if [ -x "$build/tobin_bench" ]; then
  echo "== micro-benchmarks"
  "$build/tobin_bench" --benchmark_min_time=0.2
fi
