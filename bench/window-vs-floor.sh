#!/usr/bin/env bash
# The window beside its floor, in one run under one Xvfb: a bare SDL2 + SDL_ttf program that draws a
# label and a button and links SQLite and libcurl (built here from the shared floor source, never kept
# in the repository), against `tobin play` on the menu of a fresh install. Three measures, each the
# median of RUNS runs taken in turn (floor, window, floor, window, ...), every window run on a new
# data folder:
#   start   from the process's start to its first presented frame, as each reports it (FLOOR_VERBOSE,
#           TOBIN_PLAY_VERBOSE: milliseconds since static initialisation at each start-up stage)
#   memory  peak resident memory of 600 paced frames (/usr/bin/time -v)
#   cpu     user + system CPU time of those 600 frames at 60 a second (the window draws a frame only
#           when it looks different from the one on screen; "cpu, redraw" is the same run with
#           --redraw, every frame drawn, for the renderer's own cost: no target)
#   start, opengl   the window's start with SDL's OpenGL renderer forced (SDL_RENDER_DRIVER), as a
#           machine with a graphics device draws; where there is none, the window draws with SDL's
#           software renderer instead (window/RendererChoice.h) and the floor with SDL's first
#           choice, so this line shows the window's start on the floor's own renderer: no target
# Targets: start <= 1.1x the floor's, memory <= the floor's + 20 MiB, cpu <= 1.1x the floor's.
#   bench/window-vs-floor.sh [BUILD_DIR]
# Environment: FLOOR_SOURCE (default ../shared/floors/sdl_menu.cpp beside the repository), RUNS (7).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
runs="${RUNS:-7}"
floor_source="${FLOOR_SOURCE:-$(cd .. && pwd)/shared/floors/sdl_menu.cpp}"
[ -f "$floor_source" ] || { echo "bench: no floor source at $floor_source (set FLOOR_SOURCE)" >&2; exit 1; }
[ -x "$build/tobin" ] || { echo "bench: no $build/tobin; build first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "bench: Xvfb is missing (scripts/setup.sh installs xvfb)" >&2; exit 1; }

work=$(mktemp -d)
xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -o "$work/sdl_menu" "$floor_source" $(pkg-config --cflags --libs sdl2 SDL2_ttf sqlite3 libcurl)

# One virtual display for every run, so both draw through the same X server and renderer.
for n in $(seq 90 140); do
  [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  if kill -0 "$xvfb" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then export DISPLAY=":$n"; break; fi
  xvfb=""
done
[ -n "$xvfb" ] || { echo "bench: Xvfb did not start" >&2; exit 1; }
unset WAYLAND_DISPLAY

# The command of one run of N frames of each.
run() {
  local who="$1" frames="$2"
  shift 2
  if [ "$who" = floor ]; then
    env FLOOR_FRAMES="$frames" FLOOR_VERBOSE=1 "$@" "$work/sdl_menu"
  else
    env TOBIN_PLAY_VERBOSE=1 "$@" "$build/tobin" play --frames "$frames" --scale 0.4 --mute ${REDRAW:+--redraw} --data-dir "$(mktemp -d -p "$work")/app"
  fi
}
# The milliseconds of the first presented frame in a run's stage lines.
first_present() { awk '/^stage first present/ { print $4 / 1000; found = 1 } END { exit !found }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Warm the caches (binaries, fonts, the X server) before anything counts.
run floor 1 >/dev/null 2>&1 && run window 1 >/dev/null 2>&1
renderer=$(run window 1 2>&1 | awk '/^renderer / { print $2 }')

for _ in $(seq "$runs"); do
  for who in floor window; do
    run "$who" 1 2>&1 | first_present >>"$work/$who.start"
    run "$who" 600 /usr/bin/time -f "%U %S %M" -o "$work/$who.t" >/dev/null 2>&1
    awk '{ print $1 + $2 > "'"$work/$who.cpu.new"'"; print $3 > "'"$work/$who.rss.new"'" }' "$work/$who.t"
    cat "$work/$who.cpu.new" >>"$work/$who.cpu"
    cat "$work/$who.rss.new" >>"$work/$who.rss"
  done
  run window 1 SDL_RENDER_DRIVER=opengl 2>&1 | first_present >>"$work/opengl.start"
  REDRAW=1 run window 600 /usr/bin/time -f "%U %S %M" -o "$work/redraw.t" >/dev/null 2>&1
  awk '{ print $1 + $2 }' "$work/redraw.t" >>"$work/redraw.cpu"
done

fs=$(median <"$work/floor.start"); ws=$(median <"$work/window.start")
fc=$(median <"$work/floor.cpu"); wc=$(median <"$work/window.cpu")
fm=$(median <"$work/floor.rss"); wm=$(median <"$work/window.rss")
rc=$(median <"$work/redraw.cpu"); gs=$(median <"$work/opengl.start")
awk -v fs="$fs" -v ws="$ws" -v fc="$fc" -v wc="$wc" -v fm="$fm" -v wm="$wm" -v rc="$rc" -v gs="$gs" -v runs="$runs" -v renderer="${renderer:-unknown}" 'BEGIN {
  printf "%-8s %12s %12s %11s  %s\n", "measure", "floor", "window", "window is", "target"
  printf "%-8s %10.1fms %10.1fms %10.2fx  %s\n", "start", fs * 1000, ws * 1000, ws / fs, "<= 1.10x"
  printf "%-8s %9.1fMiB %9.1fMiB %+8.1fMiB  %s\n", "memory", fm / 1024, wm / 1024, (wm - fm) / 1024, "<= +20 MiB"
  printf "%-8s %11.2fs %11.2fs %10.2fx  %s\n", "cpu", fc, wc, wc / fc, "<= 1.10x"
  printf "%-8s %11.2fs %11.2fs %10.2fx  %s\n", "cpu, redraw", fc, rc, rc / fc, "(every frame drawn; no target)"
  printf "%-8s %10.1fms %10.1fms %10.2fx  %s\n", "start, opengl", fs * 1000, gs * 1000, gs / fs, "(the floor'"'"'s renderer; no target)"
  printf "(%d runs each, medians; 600 frames paced to 60 a second; Xvfb 1280x1024x24; the window drew with %s)\n", runs, renderer
}'
