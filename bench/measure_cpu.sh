#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CPU use, Vantorel beside Tux Typing in the same run, with the X server's share.
#
#   bench/measure_cpu.sh [ROUNDS] [SECONDS]   (defaults 3 and 10; environment: see bench/lib.sh)
#
# Each round measures, for SECONDS each (CPU in percent of one core: the run time of every
# thread of the process, read from /proc every 20 ms so that a thread ending meanwhile still
# counts; the X server's run time over the same seconds; context switches of the program):
#   title            Vantorel's title screen; Tux Typing's main menu; untouched
#   typing, sound on   a typing game with a random letter typed 4 times a second (XTest), with
#                    the sound on (OpenAL Soft's null output: it mixes as for a sound card)
#   hitting          a hitting game, no key typed: the ball moves, every frame is a new picture
#   typing, sound off  the same typing game after 設定 > 効果音を鳴らす is unchecked, as Tux Typing
#                    runs with -ns; beside Tux Typing's Fish Cascade typed the same way
# and prints one line per figure and round, then the median and range over the rounds:
#   FIGURE program_cpu X x_cpu Y switches_per_s Z
# "typing_ratio" is (Vantorel + X) / (Tux Typing + X) for the sound-off game, per round.
# BENCH_THREADS=FILE appends each measurement's per-thread figures to FILE.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
rounds=${1:-3}
seconds=${2:-10}

bench_start_display
bench_build_tools
results=$bench_scratch/cpu-results.txt
: >"$results"

# record FIGURE: the last bench_usage as a result line.
record() {
  echo "$1 program_cpu $USAGE_CPU x_cpu $USAGE_X_CPU switches_per_s $USAGE_SWITCHES" | tee -a "$results"
  [[ -z ${BENCH_THREADS:-} ]] || echo "== $1" >>"$BENCH_THREADS"
}
# measure FIGURE: bench_usage over SECONDS, then record.
measure() { bench_usage "$seconds"; record "$1"; }
# typed FIGURE: the same while the probe types a letter 4 times a second.
typed() { bench_while_typing "$seconds" bench_usage "$seconds"; record "$1"; }

for round in $(seq "$rounds"); do
  echo "-- round $round"
  bench_start vantorel
  sleep 5  # past the title sound; the mixer rests again
  measure vantorel_title
  bench_vantorel_start u
  sleep 1.5  # past the sounds of the start
  typed vantorel_typing_sound_on
  bench_vantorel_start a
  sleep 1.5
  measure vantorel_hitting
  bench_vantorel_sound_off
  bench_vantorel_start u
  sleep 1
  typed vantorel_typing_sound_off
  bench_stop

  bench_start tuxtype
  sleep 4  # past its splash, on the main menu
  measure tuxtype_title
  bench_tuxtype_start
  typed tuxtype_typing
  bench_stop
done

echo "-- median (range) over $rounds rounds"
figure() { bench_figure "$results" "$@"; }
for name in vantorel_title tuxtype_title vantorel_typing_sound_off tuxtype_typing vantorel_typing_sound_on vantorel_hitting; do
  echo "$name program_cpu $(figure "$name" program_cpu) x_cpu $(figure "$name" x_cpu) switches_per_s $(figure "$name" switches_per_s)"
done
# The ratio, round by round: Vantorel's sound-off game and Tux Typing's, each with the X server.
awk '$1 == "vantorel_typing_sound_off" { v[++nv] = $3 + $5 } $1 == "tuxtype_typing" { t[++nt] = $3 + $5 }
     END { for (i = 1; i <= nv && i <= nt; ++i) if (t[i] > 0) printf "%.2f\n", v[i] / t[i] }' "$results" \
  | { echo "typing_ratio $(bench_summary)"; }
