#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Text drawn with the game's own fonts' settings (those it keeps in ~/.cache/vantorel) against the
# system's whole font configuration: screenshots of the title, the menus and each dialog under
# Xvfb with openbox, compared pixel by pixel (ImageMagick's compare).
#
#   bench/compare_text.sh [OUT]     (OUT keeps the screenshots, default a scratch folder)
#
# Prints one line per screenshot, "NAME differing_pixels N", and fails when any differs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${VANTOREL:-$top/build/vantorel}")
out=${1:-$(mktemp -d)}
mkdir -p "$out"
out=$(realpath "$out")
work=$(mktemp -d)
xvfb= wm=
cleanup() {
  [[ -n $wm ]] && kill "$wm" 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for tool in Xvfb openbox xdotool import compare; do
  command -v "$tool" >/dev/null || { echo "needs $tool (tools/deps.sh bench, imagemagick)" >&2; exit 1; }
done
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display") ALSOFT_DRIVERS=null
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
cd "$work"

# shot FONTS NAME KEYS...: starts the game with FONTS ("own" or "system"), presses KEYS on its
# window one by one, and takes the screen as OUT/NAME-FONTS.png. Without Readme.txt the game
# starts with its error box.
shot() {
  local fonts=$1 name=$2 game window
  shift 2
  if [[ $name == error_box ]]; then rm -f Readme.txt; else printf 'Vantorel\r\n' >Readme.txt; fi
  if [[ $fonts == system ]]; then
    FONTCONFIG_FILE=/etc/fonts/fonts.conf "$program" >/dev/null 2>&1 &
  else
    "$program" >/dev/null 2>&1 &
  fi
  game=$!
  sleep 1.5
  window=$(xdotool search --onlyvisible --name '^Vantorel$' 2>/dev/null | head -n1 || true)
  for key in "$@"; do xdotool key --window "$window" "$key" || true; sleep 0.4; done
  sleep 0.8
  import -window root "$out/$name-$fonts.png"
  kill -KILL "$game"
  wait "$game" 2>/dev/null || true
  sleep 0.3
}

names=(title game_menu typing_menu settings_menu help_menu readme about confirm results error_box)
keys=("" "alt+g" "alt+g u" "alt+s" "alt+h" "alt+h r" "alt+h a" "alt+g u i" "alt+g r" "")
failed=0
for i in "${!names[@]}"; do
  # shellcheck disable=SC2086
  for fonts in system own; do shot "$fonts" "${names[$i]}" ${keys[$i]}; done
  differing=$(compare -metric AE "$out/${names[$i]}-system.png" "$out/${names[$i]}-own.png" null: 2>&1 || true)
  echo "${names[$i]} differing_pixels $differing"
  [[ $differing == 0 ]] || failed=1
done
echo "screenshots in $out"
exit "$failed"
