#!/usr/bin/env bash
# A screenshot of each main screen of the game, taken in the phone preview window under Xvfb (a
# virtual X server, so no display is needed and nothing shows): the menu, a question, the success
# panel, the fail panel, the home, the skins, the settings and page 0 of the consent screen. Each
# screen is reached by playing a fresh install through the window's script (`tobin play --script`,
# taps by name as a player's), and a picture is only taken while that screen's panel is up, so a
# screen this build cannot reach is reported rather than taken for another.
# Environment: BUILD_DIR (default build), OUT (default screenshots/, kept out of the repository),
#   DEVICE (a device profile; default the Android phone), SCALE (window pixels per phone pixel, 0.4).
# Exit status: 0 when every screen was taken, 1 when some could not be (each one named).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build="${BUILD_DIR:-build}"
out="${OUT:-screenshots}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target tobin tobin_packs >/dev/null
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The plays of the shipped story's first levels that lead to each screen (README, "Playing a level
# by taps"); `screenshot FILE NAME` takes the frame only while NAME is active.
start_level1='wait 1
tap btnTapToStart
wait 5'
# Its third stage begins with the rating prompt (once per install): a star, then rate.
pass_level1="$start_level1
tap btnAnswer1
wait 6.5
tap btnAnswer2
wait 3.5
tap buttonRateAndroids3
tap btnRateUs
wait 3.5
tap btnAnswer1
wait 4.5"
declare -A plays
plays[menu]="wait 1.5
screenshot $out/menu.png panelMenu"
plays[question]="$start_level1
screenshot $out/question.png btnAnswer1"
plays[success]="$pass_level1
screenshot $out/success.png panelSuccess"
# The fail panel (with its continues) opens for a fail after the first stage: level 2, stage 2,
# where answer 1 is wrong.
plays[fail]="$pass_level1
tap btnNoThanks
wait 7
tap btnAnswer1
wait 11
tap btnAnswer1
wait 5
screenshot $out/fail.png panelFail"
# The home after level 1's pay has bought the first looks of the bench and the street lamp.
plays[home]="$pass_level1
tap btnMenuSuccessPanel
wait 3
tap btnHome
wait 2
tap btnMetaUpgrades0
wait 2
tap btnMetaUpgrades1
wait 2
screenshot $out/home.png panelHome"
plays[skins]="wait 1.5
tap btnSkins
wait 2
screenshot $out/skins.png panelSkins"
plays[settings]="wait 1.5
tap btnSettingsMenu
wait 2
screenshot $out/settings.png panelSettings"
plays[consent-page0]="wait 3
screenshot $out/consent-page0.png page1AcceptButton"

missing=()
for screen in menu question success fail home skins settings consent-page0; do
  data="$work/$screen"
  mkdir -p "$data"
  # The consent screen shows on a first start only where the advert network says consent applies.
  if [ "$screen" = consent-page0 ]; then echo '{"ads": {"consentDialogState": "applies"}}' >"$data/test-platform.json"; fi
  printf '%s\n' "${plays[$screen]}" >"$work/$screen.txt"
  rm -f "$out/$screen.png"
  args=(play --data-dir "$data" --script "$work/$screen.txt" --scale "${SCALE:-0.4}" --mute --seed 1)
  if [ -n "${DEVICE:-}" ]; then args+=(--device "$DEVICE"); fi
  lines=$(xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tobin" "${args[@]}" 2>"$work/$screen.err" || true)
  if [ -f "$out/$screen.png" ]; then
    echo "screenshots: $out/$screen.png"
  else
    why=$(printf '%s\n' "$lines" | grep '"k":"error"' | head -n 1 || true)
    [ -n "$why" ] || why=$(tail -n 1 "$work/$screen.err" || true)
    echo "screenshots: $screen not taken: ${why:-no reason given}" >&2
    missing+=("$screen")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "screenshots: not taken: ${missing[*]}" >&2
  exit 1
fi
