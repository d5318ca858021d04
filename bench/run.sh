#!/usr/bin/env bash
# Every performance figure of the game beside its floor, measured in one run on this machine, as one
# table: figure, Tobin, floor, ratio, target. Builds what it needs (a Release build in BUILD_DIR),
# then measures, each Tobin figure and its floor taken in turn in the same run:
#   headless start     `tobin headless` from a fresh data folder to the idle menu (and again on the
#                      data it left: warm), against an empty main() linked with the same shared
#                      libraries (hyperfine, medians); its peak resident memory (/usr/bin/time)
#   window             bench/window-vs-floor.sh: start, memory and CPU against the bare SDL floor
#   first pack read    ContentBundle::Read of the first built-in pack on one thread, against a
#                      simdjson DOM parse of the same JSON document (Google Benchmark, medians)
#   preferences write  one PrefsStore set, against one autocommitted SQLite upsert with the same
#                      settings (WAL, synchronous=FULL) on the same disk
#   download           a 1 MB pack fetched by the game's web client from `tobin packserver` on
#                      loopback, against curl's own transfer time of the same file from that server
#   frame              the game logic's median frame while level 1 plays (bench/GameFrameBench.cpp)
#   event queue        bytes the SDK writes to its queue files in the data folder over one level
#                      with 10,000 events waiting (the collector down), against the bytes of the
#                      events that level adds (their lines in bridge.jsonl)
#   soak               peak resident memory of `tobin autoplay` over 10,000 levels against 100
#
#   bench/run.sh [--quick] [--help]
# --quick: fewer runs, and a 1,000-level soak in place of 10,000 (for trying the script out).
# Environment: BUILD_DIR (build-release), RUNS (hyperfine runs, 30), JOBS (build jobs, 4),
#   FLOOR_SOURCE (the SDL floor, see bench/window-vs-floor.sh), SKIP_WINDOW=1 (no window lines).
# Exit status: 0 when every measure ran (whether or not it meets its target), 1 when one could not
# run, 2 for a wrong command line.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench/run.sh: unknown argument '$arg' (accepted: --quick, --help)" >&2; exit 2 ;;
  esac
done

build="${BUILD_DIR:-build-release}"
runs="${RUNS:-30}"
soak_levels=10000
if [ "$quick" = 1 ]; then runs="${RUNS:-10}"; soak_levels=1000; fi
step() { echo "bench: $*" >&2; }
fail() { echo "bench: $*" >&2; exit 1; }
for tool in hyperfine python3 curl strace /usr/bin/time readelf; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs what the bench needs)"
done

step "building (Release, $build)"
mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTOBIN_BENCH=ON >"$build/bench-configure.log" 2>&1 ||
  fail "configure failed; see $build/bench-configure.log"
cmake --build "$build" -j"${JOBS:-4}" --target tobin tobin_bench tobin_packs tobin_logo >"$build/bench-build.log" 2>&1 ||
  fail "build failed; see $build/bench-build.log"
tobin="$build/tobin"
bench="$build/tobin_bench"
[ -x "$tobin" ] && [ -x "$bench" ] || fail "the build made no $tobin or $bench (is libbenchmark-dev installed?)"

work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
rows="$work/rows"
: >"$rows"
# row FIGURE TOBIN FLOOR RATIO TARGET
row() { printf '%s\t%s\t%s\t%s\t%s\n' "$@" >>"$rows"; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) exit 1; print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "-"; else printf "%.2fx", a / b }'; }
# A Google Benchmark figure: the median over repetitions of a benchmark's real time (ms) or counter.
gbench() {  # FILE NAME [FIELD]
  python3 - "$@" <<'EOF'
import json, sys
data = json.load(open(sys.argv[1]))
name, field = sys.argv[2], (sys.argv[3] if len(sys.argv) > 3 else "real_time")
for b in data["benchmarks"]:
    if b.get("run_name", b["name"]) == name and b.get("aggregate_name") == "median":
        v = b[field]
        if field == "real_time":
            v = v * {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[b["time_unit"]]
        print(v)
        sys.exit(0)
sys.exit("bench: no median of %s in %s" % (name, sys.argv[1]))
EOF
}

# --- headless start --------------------------------------------------------------------------
step "headless start against an empty main() with the same libraries"
libs=$(readelf -d "$tobin" | awk '/\(NEEDED\)/ { gsub(/[][]/, "", $5); print "-l:" $5 }')
echo 'int main(void) { return 0; }' >"$work/empty.c"
# Linked by the C driver, so that it needs exactly the libraries tobin needs (C++'s runtime only if tobin's does).
# shellcheck disable=SC2086
cc -O2 -o "$work/empty_main" "$work/empty.c" -Wl,--no-as-needed $libs || fail "cannot link the empty main"
# The idle menu: the loader scene has given way to the menu, its start button can be tapped.
printf 'frames 3\n' >"$work/menu.txt"
start() { echo "$tobin headless --data-dir $1 --assets $build/assets --script $work/menu.txt"; }
# Read whole before it is searched: grep -q would stop reading at the first match, and the lines
# the app writes after it (its quit hands over held bridge events) would meet a closed pipe.
menu_names=$("$tobin" headless --data-dir "$work/check" --assets "$build/assets" --script - <<<$'frames 3\nnames') ||
  fail "a fresh start to the menu failed"
grep -q '"n":"btnTapToStart"' <<<"$menu_names" || fail "three frames after a fresh start the menu's btnTapToStart cannot be tapped"
"$tobin" headless --data-dir "$work/warm" --assets "$build/assets" --script "$work/menu.txt" >/dev/null
hyperfine -N --style none --warmup 3 --runs "$runs" --export-json "$work/start.json" \
  --prepare "rm -rf $work/fresh" "$(start "$work/fresh")" \
  --prepare true "$(start "$work/warm")" \
  --prepare true "$work/empty_main" >/dev/null 2>&1 || fail "hyperfine failed on the headless start"
read -r fresh warm floor < <(python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(" ".join("%.2f" % (x["median"] * 1000) for x in r))' "$work/start.json")
row "headless start, fresh" "${fresh} ms" "${floor} ms" "$(ratio "$fresh" "$floor")" "<= 1.50x"
row "headless start, warm" "${warm} ms" "${floor} ms" "$(ratio "$warm" "$floor")" "<= 1.50x, <= fresh ($(ratio "$warm" "$fresh") of fresh)"
for _ in 1 2 3 4 5; do
  rm -rf "$work/fresh"
  /usr/bin/time -f %M -o "$work/rss" $(start "$work/fresh") >/dev/null
  cat "$work/rss" >>"$work/rss.all"
done
rss=$(median <"$work/rss.all")
row "headless start, peak memory" "$(awk -v k="$rss" 'BEGIN { printf "%.1f MB", k * 1024 / 1e6 }')" "-" "-" "<= 24 MB"

# --- the window --------------------------------------------------------------------------------
if [ "${SKIP_WINDOW:-0}" != 1 ]; then
  step "the window against the SDL floor (bench/window-vs-floor.sh)"
  # The shared floors sit beside the repository, or beside the folder of its work trees.
  if [ -z "${FLOOR_SOURCE:-}" ]; then
    for dir in .. ../..; do
      [ -f "$dir/shared/floors/sdl_menu.cpp" ] && { FLOOR_SOURCE=$(cd "$dir/shared/floors" && pwd)/sdl_menu.cpp; export FLOOR_SOURCE; break; }
    done
  fi
  RUNS=$([ "$quick" = 1 ] && echo 3 || echo 7) bench/window-vs-floor.sh "$build" >"$work/window.txt" 2>"$work/window.err" ||
    fail "bench/window-vs-floor.sh failed: $(tail -1 "$work/window.err")"
  awk -F'  +' '$1 == "start" || $1 == "memory" || $1 == "cpu" {
    gsub(/^ +| +$/, "", $2); gsub(/^ +| +$/, "", $3); gsub(/^ +| +$/, "", $4)
    printf "window %s\t%s\t%s\t%s\t%s\n", $1, $3, $2, $4, $5 }' "$work/window.txt" >>"$rows"
fi

# --- micro-benchmarks: pack read, preferences write, frame -------------------------------------
step "first pack read, preferences write and frame cost (Google Benchmark)"
reps=$([ "$quick" = 1 ] && echo 3 || echo 7)
TMPDIR="$work" "$bench" --benchmark_filter='^(BM_ReadFirstPackOnThreads/1|BM_SimdjsonParseFirstPack|BM_PrefsSetInt|BM_SqliteBareCommit)' \
  --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 \
  --benchmark_format=json >"$work/micro.json" 2>"$work/micro.err" || fail "tobin_bench failed: $(tail -1 "$work/micro.err")"
read_ms=$(gbench "$work/micro.json" BM_ReadFirstPackOnThreads/1/real_time)
simd_ms=$(gbench "$work/micro.json" BM_SimdjsonParseFirstPack)
row "first pack read, 1 thread" "$(printf '%.3f ms' "$read_ms")" "$(printf '%.3f ms' "$simd_ms")" "$(ratio "$read_ms" "$simd_ms")" "<= 3.00x (simdjson DOM parse)"
prefs_ms=$(gbench "$work/micro.json" BM_PrefsSetInt)
bare_ms=$(gbench "$work/micro.json" BM_SqliteBareCommit)
row "preferences write" "$(printf '%.3f ms' "$prefs_ms")" "$(printf '%.3f ms' "$bare_ms")" "$(ratio "$prefs_ms" "$bare_ms")" "(bare SQLite commit; no target)"
"$bench" --benchmark_filter='^BM_GameFrameLevel1' --benchmark_format=json >"$work/frame.json" 2>"$work/frame.err" ||
  fail "the frame benchmark failed: $(tail -1 "$work/frame.err")"
frame_us=$(python3 -c 'import json,sys; b=json.load(open(sys.argv[1]))["benchmarks"][0]; print("%.1f %.1f" % (b["median_us"], b["p90_us"]))' "$work/frame.json")
row "game frame, level 1 (median, p90)" "$(echo "$frame_us" | awk '{ printf "%s us, %s us", $1, $2 }')" "16667 us (60 Hz)" \
  "$(echo "$frame_us" | awk '{ printf "%.2f%%", $1 / 16666.7 * 100 }')" "<= 0.50% (83 us)"

# --- download over loopback --------------------------------------------------------------------
step "a 1 MB download over loopback against curl"
# One pack server for the rest: the built packs (the autoplay runs below download them) and a
# 1 MB file of its own.
mkdir -p "$work/packs"
cp "$build"/packs/pack-* "$work/packs/"
head -c 1000000 /dev/urandom >"$work/packs/pack-99"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$tobin" packserver --port "$port" --packs "$work/packs" >"$work/packserver.log" 2>&1 &
server=$!
packs="http://127.0.0.1:$port/"
url="${packs}34/android/pack-99"
for _ in $(seq 50); do curl -sf -o /dev/null "$url" && break; sleep 0.1; done
curl -sf -o /dev/null "$url" || fail "tobin packserver does not serve $url"
TOBIN_BENCH_DOWNLOAD_URL="$url" "$bench" --benchmark_filter='^BM_WebClientDownload' --benchmark_repetitions="$reps" \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 --benchmark_format=json >"$work/download.json" 2>"$work/download.err" ||
  fail "the download benchmark failed: $(tail -1 "$work/download.err")"
dl_ms=$(gbench "$work/download.json" BM_WebClientDownload/real_time)
for _ in $(seq "$runs"); do curl -sf -o /dev/null -w '%{time_total}\n' "$url" >>"$work/curl.t"; done
curl_ms=$(median <"$work/curl.t" | awk '{ print $1 * 1000 }')
row "1 MB pack download, loopback" "$(printf '%.2f ms' "$dl_ms")" "$(printf '%.2f ms' "$curl_ms")" "$(ratio "$dl_ms" "$curl_ms")" "(curl's transfer time; no target)"

# --- the event queue with 10,000 events waiting -------------------------------------------------
# Data folders of the long runs live in memory where there is a tmpfs: they measure bytes and
# memory, not the disk, and a synced write per level would make the soak take an hour.
mem=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d -p "$work")
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work" "$mem"' EXIT
step "the event queue's writes over a level with 10,000 events waiting"
dead="http://127.0.0.1:9/"  # the discard port: nothing listens, every send fails and the events wait
queue="$mem/queue"
levels=0
# The bridge file is moved aside to bridge.jsonl.1 when it reaches its limit (1 MiB), so what the
# SDK made is counted across moves: `grown lines|bytes` puts what the bridge files gained since
# the last call into $grew (the moved file is told apart by its inode and size; one move between
# two calls, as a round of 100 levels makes about 650 events, some 200 kB).
seen_old="" seen_cur=0 grew=0
grown() {
  local unit=-l cur old_id
  [ "$1" = bytes ] && unit=-c
  cur=$( { wc $unit <"$queue/bridge.jsonl"; } 2>/dev/null || echo 0)
  old_id=$(stat -c %i-%s "$queue/bridge.jsonl.1" 2>/dev/null || true)
  if [ -n "$old_id" ] && [ "$old_id" != "$seen_old" ]; then
    grew=$(( $(wc $unit <"$queue/bridge.jsonl.1") - seen_cur + cur ))
  else
    grew=$(( cur - seen_cur ))
  fi
  seen_old=$old_id seen_cur=$cur
}
# Levels played with the collector down until the SDK has made 10,000 events (its queue's bound):
# each is one line of the bridge.
made=0
while [ "$made" -lt 10000 ]; do
  "$tobin" autoplay --levels 100 --wrong 0 --seed "$((levels + 1))" --data-dir "$queue" --assets "$build/assets" --pack-server "$packs" \
    --collector "$dead" >/dev/null 2>"$work/queue.err" || fail "autoplay with the collector down failed: $(tail -1 "$work/queue.err")"
  levels=$((levels + 100))
  grown lines
  made=$((made + grew))
  [ "$levels" -le 3000 ] || fail "after $levels levels only $made of 10,000 events were made"
done
seen_old="" seen_cur=0
grown bytes
strace -f -qq -y -e trace=write,pwrite64,writev,pwritev -o "$work/strace" "$tobin" autoplay --levels 1 --seed 99 \
  --data-dir "$queue" --assets "$build/assets" --pack-server "$packs" --collector "$dead" >/dev/null 2>&1 ||
  fail "the traced level failed"
grown bytes
added=$grew
# The SDK's queue files: whatever is written in the data folder besides the log, the bridge lines,
# the preferences, the notification schedule and the pack cache.
queue_bytes=$(python3 - "$work/strace" "$(cd "$queue" && pwd -P)" 2>"$work/queue.files" <<'EOF'
import re, sys, collections
trace, folder = sys.argv[1], sys.argv[2]
written = collections.Counter()
for line in open(trace, errors="replace"):
    m = re.search(r'(?:write|pwrite64|writev|pwritev)\(\d+<([^>]*)>.*=\s*(\d+)\s*$', line)
    if m and m.group(1).startswith(folder + "/"):
        written[m.group(1)[len(folder) + 1:]] += int(m.group(2))
others = ("tobin.log", "bridge.jsonl", "prefs", "notifications", "bundle-cache/")
queue = {f: n for f, n in written.items() if not f.startswith(others)}
print(sum(queue.values()))
files = collections.defaultdict(lambda: [0, 0])  # temporary copies counted as the file they replace
for f, n in queue.items():
    name = re.sub(r"\.(tmp|part)-\w+$", "", f)
    files[name][0] += 1
    files[name][1] += n
print("queue files written over the level: " + (", ".join("%s: %d bytes in %d writes" % (f, b, c) for f, (c, b) in sorted(files.items())) or "none"), file=sys.stderr)
EOF
)
row "event queue bytes written, 1 level, 10,000 waiting" "$queue_bytes B" "$added B" "$(ratio "$queue_bytes" "$added")" "(floor: the level's own events; no target)"

# --- the soak ----------------------------------------------------------------------------------
step "memory over a $soak_levels-level autoplay soak against 100 levels (takes a few minutes)"
# A few wrong answers, so fails, continues and restarts are soaked too, without the hours of energy
# waits the default rate would add; a collector that takes the events, as a phone online sends them
# (with none, the SDK's queue fills up to its bound, 10,000 events, and its growth is the queue's).
# stdbuf: the collector's first line says where it listens.
stdbuf -oL "$tobin" collector --port 0 >"$work/collector.out" 2>&1 &
collector=$!
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; kill "$collector" 2>/dev/null; rm -rf "$work" "$mem"' EXIT
for _ in $(seq 50); do grep -q '^listening on ' "$work/collector.out" && break; sleep 0.1; done
events=$(awk '/^listening on / { print $3; exit }' "$work/collector.out")
[ -n "$events" ] || fail "tobin collector did not start: $(tail -1 "$work/collector.out")"
soak() {  # LEVELS DATA OUT
  /usr/bin/time -f %M -o "$3" "$tobin" autoplay --levels "$1" --wrong 0.05 --seed 3 --data-dir "$2" --assets "$build/assets" \
    --pack-server "$packs" --collector "$events" >/dev/null 2>"$work/soak.err" || fail "the $1-level autoplay failed: $(tail -1 "$work/soak.err")"
}
soak 100 "$mem/soak-a" "$work/soak100"
soak "$soak_levels" "$mem/soak-b" "$work/soakN"
s100=$(tail -1 "$work/soak100"); sN=$(tail -1 "$work/soakN")
row "soak peak memory, $soak_levels levels" "$(awk -v k="$sN" 'BEGIN { printf "%.1f MB", k * 1024 / 1e6 }')" \
  "$(awk -v k="$s100" 'BEGIN { printf "%.1f MB (100 levels)", k * 1024 / 1e6 }')" \
  "$(awk -v a="$sN" -v b="$s100" 'BEGIN { printf "%+.1f MB", (a - b) * 1024 / 1e6 }')" "<= +2 MB"

# --- the table ---------------------------------------------------------------------------------
echo
awk -F'\t' 'BEGIN { printf "| %s | %s | %s | %s | %s |\n|---|---|---|---|---|\n", "figure", "Tobin", "floor", "ratio", "target" }
  { printf "| %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5 }' "$rows"
echo
cat "$work/queue.files"
echo "($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); hyperfine $runs runs, Google Benchmark $reps repetitions, medians; $(date -u '+%Y-%m-%d %H:%M UTC'))"
