#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Where Vantorel's CPU time goes: perf's sampling profile of the running game and of start-up,
# split into groups by bench/perf_split.py.
#
#   bench/profile.sh [OUT]       (OUT: folder for the recordings, default a scratch one;
#                                 environment: see bench/lib.sh; SECONDS_EACH, default 10)
#
# Running: the title screen, a typing game played (a letter 4 times a second) with the sound
# off and on, and the hitting game, each recorded for SECONDS_EACH at 10 kHz of CPU time with
# DWARF call stacks (perf record -e cpu-clock: this machine has no hardware counters), every
# thread of the program, and the X server's functions for the hitting game. The figures are
# of a program slowed by the sampling itself, so read the shares, not the milliseconds.
# Start-up: three starts through the launcher with the game folder set up, recorded at 5 kHz with deep stacks
# up to the first painted frame. Needs perf (linux-perf, in tools/deps.sh bench).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
out=${1:-$bench_scratch/profile}
mkdir -p "$out"
each=${SECONDS_EACH:-10}
split=$bench_top/bench/perf_split.py

bench_start_display
bench_build_tools

# record NAME [PID MODE]: perf on the program (or PID) for $each seconds, then the split
# (MODE: running, or server for the X server).
record() {
  local name=$1 pid=${2:-$STARTED_PID} mode=${3:-running}
  perf record -q -e cpu-clock -F 10000 --call-graph dwarf,16384 -p "$pid" -o "$out/$name.data" \
    -- sleep "$each" >/dev/null 2>&1
  echo "== $name"
  perf script -F comm,tid,time,ip,sym,dso -i "$out/$name.data" 2>/dev/null \
    | PERF_HZ=10000 python3 "$split" "$mode" --pid "$pid" | tee "$out/$name.txt"
}
typed_record() { bench_while_typing "$each" record "$1"; }

bench_start vantorel
sleep 5
record title
bench_vantorel_start u
sleep 1.5
typed_record typing_sound_on
bench_vantorel_start a
sleep 1.5
record hitting
record hitting_x_server "$bench_xvfb" server
bench_vantorel_sound_off
bench_vantorel_start u
sleep 1
typed_record typing_sound_off
bench_stop

# Start-up: perf starts the launcher; the probe times the first frame and gives its clock.
for run in 1 2 3; do
  BENCH_ENV= bench_start vantorel  # the folder is set up now
  bench_stop
  probe_out=$bench_scratch/startup-probe.txt
  "$XPROBE" startup --region "$VANTOREL_PLAYFIELD" -- perf record -q -k CLOCK_MONOTONIC -e cpu-clock \
    -F 5000 --call-graph dwarf,65528 -o "$out/startup$run.data" -- "$bench_top/tools/launch.sh" \
    --folder "$bench_scratch/game" --program "$VANTOREL" --readme "$bench_top/data/Readme.txt" \
    >"$probe_out" 2>/dev/null &
  probe=$!
  for _ in $(seq 400); do
    grep -q '^first_frame_clock_ns' "$probe_out" && break
    sleep 0.025
  done
  read -r _ first_ms _ perf_pid _ <"$probe_out"
  clock=$(awk '$1 == "first_frame_clock_ns" { print $2 }' "$probe_out")
  game=$(pgrep -P "$perf_pid" | head -n1)
  sleep 0.3
  kill -TERM "$game"
  wait "$probe" 2>/dev/null || true
  echo "== startup$run (first painted frame $first_ms ms after the start, under perf)"
  perf script -F comm,tid,time,ip,sym,dso -i "$out/startup$run.data" 2>/dev/null \
    | PERF_HZ=5000 python3 "$split" startup --first-frame-ns "$clock" | tee "$out/startup$run.txt"
done
