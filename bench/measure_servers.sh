#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The presenting figures on the X servers of a desktop, not only on Xvfb: with and without X
# shared memory (MIT-SHM; QT_XCB_NO_MITSHM=1), on
#   xvfb       Xvfb
#   xorg       the X.Org server (dummy video driver: the server's code, no graphics card)
#   xwayland   Xwayland, rootless under Weston (pixman renderer) as on a Wayland desktop; the
#              compositor's CPU is printed apart (compositor_cpu)
#
#   bench/measure_servers.sh [ROUNDS] [SAMPLES]   (defaults 2 and 30; environment: bench/lib.sh;
#                                                  SERVERS="xvfb xorg xwayland" to choose)
#
# Per server and round, for 10 s each: Vantorel's hitting game and its typing game played with
# the sound off (as measure_cpu.sh), and the bare QWindow presenting only its dirty rectangle
# (as measure_floors.sh); once per server, SAMPLES key-to-picture latencies (as
# measure_latency.sh). Lines:
#   SERVER FIGURE program_cpu A x_cpu B compositor_cpu C switches_per_s D
#   SERVER latency_SHM samples N rejected R p50_ms P p99_ms Q
# then the medians over the rounds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rounds=${1:-2}
samples=${2:-30}
results=$(mktemp)
trap 'rm -f "$results"' EXIT

for server in ${SERVERS:-xvfb xorg xwayland}; do
  BENCH_SERVER=$server ROUNDS=$rounds SAMPLES=$samples bash -c '
    set -euo pipefail
    source "'"$here"'/lib.sh"
    bench_start_display
    bench_build_tools
    line() {  # line FIGURE
      echo "$BENCH_SERVER $1 program_cpu $USAGE_CPU x_cpu $USAGE_X_CPU compositor_cpu ${USAGE_COMPOSITOR_CPU:-0} switches_per_s $USAGE_SWITCHES"
    }
    for round in $(seq "$ROUNDS"); do
      for shm in shm no_shm; do
        env=QT_XCB_NO_MITSHM=0  # shared memory back for Vantorel, which leaves it out by itself
        [[ $shm == shm ]] || env=QT_XCB_NO_MITSHM=1
        BENCH_ENV=$env bench_start vantorel
        sleep 2
        bench_vantorel_start a
        sleep 1.5
        bench_usage 10
        line "vantorel_hitting_$shm"
        bench_vantorel_sound_off
        bench_vantorel_start u
        sleep 1
        bench_while_typing 10 bench_usage 10
        line "vantorel_typing_sound_off_$shm"
        bench_stop
        [[ $shm == shm ]] && env=""  # the bare window reads any value as no shared memory
        BENCH_ENV=$env bench_start bare-dirty
        sleep 1.5
        bench_usage 10
        line "dirty_rect_$shm"
        bench_stop
      done
    done
    for shm in shm no_shm; do
      env=QT_XCB_NO_MITSHM=0
      [[ $shm == shm ]] || env=QT_XCB_NO_MITSHM=1
      raw=$bench_scratch/latency-$shm.txt
      : >"$raw"
      rejected=0
      BENCH_ENV=$env bench_start vantorel
      sleep 2
      while [[ $(wc -l <"$raw") -lt $SAMPLES ]]; do
        bench_vantorel_start u
        "$XPROBE" latency --window "$STARTED_WINDOW" --region "$VANTOREL_PLAYFIELD" --settle 600 --avoid-ticks \
          --verify fall --samples "$((SAMPLES - $(wc -l <"$raw")))" --seconds 58 --raw "$raw" >"$bench_scratch/latency.out"
        rejected=$((rejected + $(awk "\$1 == \"samples_rejected\" { print \$2 }" "$bench_scratch/latency.out")))
        sleep 4
      done
      bench_stop
      sort -g "$raw" | awk -v s="$BENCH_SERVER" -v shm="$shm" -v rejected="$rejected" "
        function rank(f) { r = int(f * NR + 0.999999); if (r < 1) r = 1; return v[r] }
        { v[NR] = \$1 }
        END { printf \"%s latency_%s samples %d rejected %d p50_ms %.2f p99_ms %.2f\\n\", s, shm, NR, rejected, rank(0.5), rank(0.99) }"
    done
  ' | tee -a "$results"
done

echo "-- median (range) over $rounds rounds"
source "$here/lib.sh"
for server in ${SERVERS:-xvfb xorg xwayland}; do
  awk -v s="$server" '$1 == s && $3 == "program_cpu" { print $2 }' "$results" | sort -u | while read -r figure; do
    grep "^$server $figure " "$results" | cut -d' ' -f2- >"$bench_scratch/figure.txt"
    echo "$server $figure program_cpu $(bench_figure "$bench_scratch/figure.txt" "$figure" program_cpu)" \
         "x_cpu $(bench_figure "$bench_scratch/figure.txt" "$figure" x_cpu)" \
         "compositor_cpu $(bench_figure "$bench_scratch/figure.txt" "$figure" compositor_cpu)" \
         "switches_per_s $(bench_figure "$bench_scratch/figure.txt" "$figure" switches_per_s)"
  done
  grep "^$server latency_" "$results" || true
done
