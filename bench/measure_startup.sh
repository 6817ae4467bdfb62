#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up: process start to the first painted frame of the window, under Xvfb.
#
#   bench/measure_startup.sh [RUNS]        (default 7; environment: see bench/lib.sh)
#
# Vantorel is started through its launcher (as the menu starts it) with its game folder already
# set up, and counts once its playfield shows the title banner; "vantorel-direct" is the program
# itself started in that folder, so the difference is the launcher's; "vantorel-allfonts" is the
# launcher's start with the system's whole font configuration (FONTCONFIG_FILE=/etc/fonts/
# fonts.conf), as the game's first start on a machine is, before it keeps its own fonts. Tux Typing (-w -ns) counts
# once its window shows its splash; a bare Qt window is the floor Qt itself sets. Each program
# is started once first, untimed, so that its folders and files are set up (the launcher's
# first run makes the game folder, Tux Typing writes its settings) and the disk caches are
# warm; that first start is printed apart. Then the programs take turns, RUNS times; the median
# and range of each are reported.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
runs=${1:-7}

bench_start_display
bench_build_tools

names=(vantorel vantorel-allfonts vantorel-direct tuxtype bare)
# start NAME: bench_start, with the system's whole font configuration for vantorel-allfonts.
start() {
  if [[ $1 == vantorel-allfonts ]]; then
    BENCH_ENV="FONTCONFIG_FILE=/etc/fonts/fonts.conf" bench_start vantorel
  else
    bench_start "$1"
  fi
}
for name in "${names[@]}"; do
  : >"$bench_scratch/$name.ms"
  start "$name"
  echo "$name first_start_ms $STARTED_MS (untimed: sets up the folders)"
  bench_stop
  sleep 0.5
done
for run in $(seq "$runs"); do
  line="run $run:"
  for name in "${names[@]}"; do
    start "$name"
    echo "$STARTED_MS" >>"$bench_scratch/$name.ms"
    line+=" $name $STARTED_MS"
    bench_stop
    sleep 0.5
  done
  echo "$line"
done
for name in "${names[@]}"; do
  echo "$name startup_ms $(bench_summary <"$bench_scratch/$name.ms")"
done
