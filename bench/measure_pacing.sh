#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Frame pacing during a game: frames per second and the 99th percentile of frame-to-frame
# intervals, Vantorel beside Tux Typing.
#
#   bench/measure_pacing.sh [SECONDS]      (default 10; environment: see bench/lib.sh)
#
# Two views of Vantorel:
#   frames     the frame timer's own count and interval histogram (VANTOREL_FRAME_STATS), in a
#              running typing game with a letter typed 4 times a second, so that letters keep
#              falling (on a still picture the timer may run several frames per wake-up); the
#              histogram also holds the 2 s of title screen before the game
#   presents   pictures arriving at the X server, seen from outside: the hitting game's ball moves
#              every frame, so every frame is a new picture
# Tux Typing is seen from outside only (presents during Fish Cascade).
# Goals: 60 +- 0.5 frames per second, p99 of the intervals under 20 ms.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
seconds=${1:-10}

bench_start_display
bench_build_tools

field() { awk -v k="$1" '$1 == k { print $2 }' "$2"; }

stats=$bench_scratch/frame-stats.txt
BENCH_ENV="VANTOREL_FRAME_STATS=$stats" bench_start vantorel
sleep 2
bench_vantorel_start u
"$XPROBE" type --window "$STARTED_WINDOW" --seconds "$(awk -v s="$seconds" 'BEGIN { print s + 3 }')" --rate 4 >/dev/null &
typist=$!
sleep 1.5
cp "$stats" "$bench_scratch/before.txt"
sleep "$seconds"
cp "$stats" "$bench_scratch/after.txt"
wait "$typist"
awk -v f0="$(field frames "$bench_scratch/before.txt")" -v f1="$(field frames "$bench_scratch/after.txt")" \
    -v c0="$(field last_frame_s "$bench_scratch/before.txt")" -v c1="$(field last_frame_s "$bench_scratch/after.txt")" \
    'BEGIN { printf "vantorel frames_per_s %.2f\n", (f1 - f0) / (c1 - c0) }'
echo "vantorel frame_interval_p99_ms $(field interval_p99_ms "$bench_scratch/after.txt")"
echo "vantorel frame_interval_p50_ms $(field interval_p50_ms "$bench_scratch/after.txt")"
bench_stop

bench_start vantorel
sleep 2
bench_vantorel_start a
sleep 1
"$XPROBE" presents --window "$STARTED_WINDOW" --region "$VANTOREL_PLAYFIELD" --seconds "$seconds" \
  | awk '/^presents_per_s/ { print "vantorel presents_per_s", $2 } /^interval_p(50|99)_ms/ { print "vantorel present_" $1, $2 }'
bench_stop

bench_start tuxtype
sleep 4
bench_tuxtype_start
"$XPROBE" presents --window "$STARTED_WINDOW" --seconds "$seconds" \
  | awk '/^presents_per_s/ { print "tuxtype presents_per_s", $2 } /^interval_p(50|99)_ms/ { print "tuxtype present_" $1, $2 }'
bench_stop
