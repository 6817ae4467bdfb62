#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up without a usable display: one clear line on standard error, exit status 1, no core
# dump and no abort trace. Usage: no-display.sh VANTOREL
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ulimit -c unlimited 2>/dev/null || true  # a crash would leave a core here
failures=0

# name | environment changes
cases=(
  "xcb without DISPLAY|-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb"
  "no platform chosen, no DISPLAY|-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM"
  "xcb with an unreachable DISPLAY|-u WAYLAND_DISPLAY DISPLAY=:1987 QT_QPA_PLATFORM=xcb"
  "wayland without a compositor|-u DISPLAY WAYLAND_DISPLAY=vantorel-none QT_QPA_PLATFORM=wayland"
)
for row in "${cases[@]}"; do
  name=${row%%|*}
  read -ra changes <<<"${row#*|}"
  env "${changes[@]}" XDG_RUNTIME_DIR="$work" timeout -s KILL 60 "$program" >out.txt 2>err.txt </dev/null
  status=$?
  problem=""
  if [[ $status -ne 1 ]]; then problem="exit status $status, not 1"
  elif [[ $(wc -l <err.txt) -ne 1 ]]; then problem="$(wc -l <err.txt) lines on standard error, not 1"
  elif ! grep -q "display" err.txt; then problem="the line does not say what is wrong"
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
