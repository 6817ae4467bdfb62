#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Memory: peak resident size (VmHWM) during a game, Vantorel beside Tux Typing and a bare Qt
# window.
#
#   bench/measure_memory.sh [SECONDS]      (default 20; environment: see bench/lib.sh)
#
# Each game runs SECONDS with a random letter typed 4 times a second (Fish Cascade in Tux
# Typing); the bare Qt window only opens. Goal: Vantorel under 60 MiB.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
seconds=${1:-20}

bench_start_display
bench_build_tools

bench_start vantorel
sleep 2
bench_vantorel_start u
"$XPROBE" type --window "$STARTED_WINDOW" --seconds "$seconds" --rate 4 >/dev/null
echo "vantorel peak_rss_mib $(bench_peak_rss_mib "$STARTED_PID")"
bench_stop

bench_start tuxtype
sleep 4
bench_tuxtype_start
"$XPROBE" type --window "$STARTED_WINDOW" --seconds "$seconds" --rate 4 >/dev/null
echo "tuxtype peak_rss_mib $(bench_peak_rss_mib "$STARTED_PID")"
bench_stop

bench_start bare
sleep 2
echo "bare peak_rss_mib $(bench_peak_rss_mib "$STARTED_PID")"
bench_stop
