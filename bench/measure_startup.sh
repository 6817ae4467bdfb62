#!/usr/bin/env bash
# Start-up: process start to the first painted frame of the window, under Xvfb.
#
#   bench/measure_startup.sh [RUNS]        (default 5; environment: see bench/lib.sh)
#
# Vantorel is started through its launcher (as the menu starts it) and counts once its playfield
# shows the title banner; Tux Typing (-w -ns) once its window shows its splash; a bare Qt window
# is the floor Qt itself sets. The three take turns, RUNS times; the median of each is reported.
# Goal: Vantorel under 100 ms median.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
runs=${1:-5}

bench_start_display
bench_build_tools

for name in vantorel tuxtype bare; do : >"$bench_scratch/$name.ms"; done
for run in $(seq "$runs"); do
  for name in vantorel tuxtype bare; do
    bench_start "$name"
    echo "$STARTED_MS" >>"$bench_scratch/$name.ms"
    bench_stop
    sleep 0.5
  done
  echo "run $run: vantorel $(tail -n1 "$bench_scratch/vantorel.ms") ms, tuxtype $(tail -n1 "$bench_scratch/tuxtype.ms") ms, bare Qt window $(tail -n1 "$bench_scratch/bare.ms") ms"
done
for name in vantorel tuxtype bare; do
  echo "$name startup_median_ms $(bench_median <"$bench_scratch/$name.ms") (runs: $(paste -sd' ' "$bench_scratch/$name.ms"))"
done
