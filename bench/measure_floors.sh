#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The floors of this stack: what 60 new pictures a second cost through Qt and the X server at
# the least, measured as measure_cpu.sh measures the game.
#
#   bench/measure_floors.sh [ROUNDS] [SECONDS]   (defaults 3 and 10; environment: bench/lib.sh)
#
# Programs (bench/bare_window.cpp), each presenting a 32 x 32 square that moves 1 pixel a frame
# in a 288 x 98 field, 60 times a second:
#   widget_whole   a plain QWidget repainted whole (drawImage of the 288 x 98 picture)
#   dirty_rect     a bare QWindow + QBackingStore presenting only the 33 x 32 rectangle that
#                  changed
#   xcb_put        that rectangle sent by the program's own xcb_put_image, past Qt's backing
#                  store (Qt's event loop and timer remain): the floor of a Qt program
# and Vantorel's hitting game (the ball: a new picture every frame) for comparison. Each runs
# with X shared memory (MIT-SHM, Qt's default on a local display) and without it
# (QT_XCB_NO_MITSHM=1). Vantorel presents without it unless told otherwise: QT_XCB_NO_MITSHM=0
# gives it Qt's default back. Printed per round, then median and range:
#   FIGURE program_cpu X x_cpu Y switches_per_s Z presents_per_s P
set -euo pipefail
source "$(dirname "$0")/lib.sh"
rounds=${1:-3}
seconds=${2:-10}

bench_start_display
bench_build_tools
results=$bench_scratch/floor-results.txt
: >"$results"

# run FIGURE NAME ENV: starts NAME (a bench_start name) with ENV, measures, stops.
run() {
  local figure=$1 name=$2
  BENCH_ENV=$3 bench_start "$name"
  if [[ $name == vantorel ]]; then
    sleep 2
    bench_vantorel_start a
  fi
  sleep 1.5
  local region=all
  [[ $name == vantorel ]] && region=$VANTOREL_PLAYFIELD
  "$XPROBE" presents --window "$STARTED_WINDOW" --region "$region" --seconds "$seconds" >"$bench_scratch/presents.txt" &
  local counter=$!
  bench_usage "$seconds"
  wait "$counter"
  local rate
  rate=$(awk '$1 == "presents_per_s" { print $2 }' "$bench_scratch/presents.txt")
  echo "$figure program_cpu $USAGE_CPU x_cpu $USAGE_X_CPU switches_per_s $USAGE_SWITCHES presents_per_s $rate" | tee -a "$results"
  bench_stop
}

for round in $(seq "$rounds"); do
  echo "-- round $round"
  run widget_whole_mitshm bare-whole ""
  run widget_whole_no_mitshm bare-whole QT_XCB_NO_MITSHM=1
  run dirty_rect_mitshm bare-dirty ""
  run dirty_rect_no_mitshm bare-dirty QT_XCB_NO_MITSHM=1
  run xcb_put bare-xcb ""
  run vantorel_hitting_mitshm vantorel QT_XCB_NO_MITSHM=0
  run vantorel_hitting_no_mitshm vantorel QT_XCB_NO_MITSHM=1
done

echo "-- median (range) over $rounds rounds"
figure() { bench_figure "$results" "$@"; }
for name in widget_whole_mitshm widget_whole_no_mitshm dirty_rect_mitshm dirty_rect_no_mitshm xcb_put \
            vantorel_hitting_mitshm vantorel_hitting_no_mitshm; do
  echo "$name program_cpu $(figure "$name" program_cpu) x_cpu $(figure "$name" x_cpu) switches_per_s $(figure "$name" switches_per_s) presents_per_s $(figure "$name" presents_per_s)"
done
