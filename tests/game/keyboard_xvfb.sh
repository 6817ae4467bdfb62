#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layout a key is judged by comes from the X keyboard, so the first key after a switch of
# layouts (setxkbmap) is judged right: Greek ";" and Hebrew "/" on the Q key are Q, Dvorak's
# apostrophe on the Q key right after Russian letters is an apostrophe, a Latin letter stays
# itself. Runs keyboard_probe under an Xvfb of its own and types into it with xdotool.
# Usage: keyboard_xvfb.sh PROBE      Exit status: 0 passed, 1 failed, 77 skipped.
set -u
for tool in Xvfb xdotool setxkbmap; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
probe=$1
source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/../support/xvfb.sh"
scratch_folder
probe_pid=
kill_at_exit probe_pid

xvfb_start 640x480x24 || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=$XVFB_DISPLAY
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

setxkbmap -layout us
"$probe" >"$work/out" 2>"$work/err" &
probe_pid=$!
wait_for grep -q '^ready$' "$work/out" || { echo "FAIL: the probe did not start: $(cat "$work/err")"; exit 1; }
window=$(xdotool search --name '^keyboard probe$' | head -n1)
xdotool windowfocus --sync "$window" 2>/dev/null

# A loaded machine may map and focus the window after the probe says it is ready: a key is
# typed until one arrives, and the layouts' keys come after it.
lines=1
for _ in $(seq 50); do
    xdotool windowfocus "$window" 2>/dev/null
    xdotool key --window "$window" a 2>/dev/null || xdotool key a
    sleep 0.2
    [ "$(wc -l <"$work/out")" -gt "$lines" ] && break
done
sleep 0.5  # a second warm-up key still on its way
lines=$(wc -l <"$work/out")
[ "$lines" -gt 1 ] || { echo "FAIL: no key reached the probe"; exit 1; }

# Switches to a layout and types one key: layout | keysym | expected "keycode code script".
cases=(
  "us|a|38 65 latin"
  "gr|semicolon|24 81 other"
  "gr|Greek_alpha|38 65 other"
  "us|semicolon|47 186 latin"
  "il|slash|24 81 other"
  "us|slash|61 191 latin"
  "ru|Cyrillic_ef|38 65 other"
  "us dvorak|apostrophe|24 222 latin"
  "us dvorak|o|39 79 latin"
)
for row in "${cases[@]}"; do
    IFS='|' read -r layout keysym expected <<<"$row"
    read -r name variant <<<"$layout"
    setxkbmap -layout "$name" ${variant:+-variant "$variant"}
    lines=$((lines + 1))
    # On a loaded machine xdotool's key can be lost while it maps a keysym the new layout lacks
    # onto a spare keycode; it is typed again until one arrives, still the first after the switch.
    arrived=
    for _ in 1 2 3; do
        xdotool key --window "$window" "$keysym" 2>/dev/null || xdotool key "$keysym"
        for _ in $(seq 50); do
            [ "$(wc -l <"$work/out")" -ge "$lines" ] && { arrived=yes; break; }
            sleep 0.1
        done
        [ -n "$arrived" ] && break
    done
    if [ -z "$arrived" ]; then
        fail "$layout $keysym: no key arrived"
        continue
    fi
    got=$(sed -n "${lines}p" "$work/out")
    if [ "$got" = "$expected" ]; then
        pass "$layout, first key $keysym: $got"
    else
        fail "$layout, first key $keysym: $got, not $expected"
    fi
done
exit $((failures > 0))
