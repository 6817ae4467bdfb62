#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up without a usable display: one clear line on standard error that names what is
# missing (and blames DISPLAY only when DISPLAY is the trouble), exit status 1, no core dump and
# no abort trace; with or without Qt's Wayland platform plugin (Debian's qt6-wayland) installed.
# Usage: no-display.sh VANTOREL
set -uo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/xvfb.sh"
cd "$work"
ulimit -c unlimited 2>/dev/null || true  # a crash would leave a core here
failures=0

# Whether Qt has its Wayland platform plugin, found beside the Qt the program runs with.
core=$(ldd "$program" | sed -n 's/.*libQt6Core\.so\.6 => \([^ ]*\).*/\1/p')
if compgen -G "${core%/*}/qt6/plugins/platforms/libqwayland*.so" >/dev/null; then
  wayland_plugin=yes no_compositor='no Wayland compositor \(WAYLAND_DISPLAY=vantorel-none cannot be reached\)'
else
  wayland_plugin=no no_compositor="Qt's Wayland platform plugin is not installed \(Debian's package qt6-wayland\)"
fi
echo "Qt's Wayland platform plugin installed: $wayland_plugin"
# An X server that answers, for the cases where DISPLAY is not the trouble.
x_display=
command -v Xvfb >/dev/null && xvfb_start 640x480x24 2>/dev/null && x_display=$XVFB_DISPLAY

# name | environment changes | what the line says (extended regular expression)
cases=(
  "xcb without DISPLAY|-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb|no usable display \(DISPLAY is not set\)"
  "no platform chosen, no DISPLAY|-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM|no usable display \(DISPLAY is not set\)"
  "xcb with an unreachable DISPLAY|-u WAYLAND_DISPLAY DISPLAY=:1987 QT_QPA_PLATFORM=xcb|no usable display \(DISPLAY cannot be reached\)"
  "wayland without a compositor|-u DISPLAY WAYLAND_DISPLAY=vantorel-none QT_QPA_PLATFORM=wayland|$no_compositor"
  "a platform Qt does not have|-u WAYLAND_DISPLAY QT_QPA_PLATFORM=vantorel-none|Qt has no platform plugin \"vantorel-none\""
)
if [[ -n $x_display ]]; then
  if [[ $wayland_plugin == yes ]]; then beside_x=$no_compositor; else beside_x="$no_compositor; without QT_QPA_PLATFORM=wayland the game runs through X"; fi
  cases+=("wayland without a compositor, X at hand|DISPLAY=$x_display WAYLAND_DISPLAY=vantorel-none QT_QPA_PLATFORM=wayland|$beside_x")
else
  echo "skip wayland without a compositor, X at hand: no Xvfb"
fi
for row in "${cases[@]}"; do
  IFS='|' read -r name environment expected <<<"$row"
  read -ra changes <<<"$environment"
  env "${changes[@]}" XDG_RUNTIME_DIR="$work" timeout -s KILL 60 "$program" >out.txt 2>err.txt </dev/null
  status=$?
  problem=""
  if [[ $status -ne 1 ]]; then problem="exit status $status, not 1"
  elif [[ $(wc -l <err.txt) -ne 1 ]]; then problem="$(wc -l <err.txt) lines on standard error, not 1"
  elif ! grep -qE "^vantorel: cannot open a window: $expected\$" err.txt; then problem="the line does not say: $expected"
  elif grep -qiE "abort|core dumped|stack|backtrace|sanitizer" err.txt; then problem="an abort trace"
  elif [[ -s out.txt ]]; then problem="output on standard output"
  elif compgen -G "core*" >/dev/null; then problem="a core file"
  fi
  if [[ -n $problem ]]; then
    echo "FAIL $name: $problem"; sed 's/^/  stderr: /' err.txt
    failures=$((failures + 1))
  else
    echo "ok   $name: $(cat err.txt)"
  fi
  rm -f core* out.txt err.txt
done
exit $((failures > 0))
