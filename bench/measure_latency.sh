#!/usr/bin/env bash
# Input latency: from a key release to the present that shows its effect, in the typing game.
#
#   bench/measure_latency.sh [SAMPLES]     (default 150; environment: see bench/lib.sh)
#
# Measured from outside: the probe waits until the playfield is still, taps a random letter
# through XTest and times from sending the release to the next picture of the playfield (a
# letter on show starts to fall). A letter not on show changes nothing and is not counted. The
# figure therefore includes the X server's delivery of the key and of the picture, so it is an
# upper bound of the time inside the program. About 40 samples come from each 61-second game;
# games are replayed until SAMPLES are taken. The same probe on a bare Qt window that repaints
# on every key release gives the floor of that path. Tux Typing has no comparable figure: its
# picture changes on every frame whatever is typed. Goal: p99 under 17 ms (one frame).
# LATENCY_RAW=FILE keeps the samples (ms, one a line).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
samples=${1:-150}

bench_start_display
bench_build_tools

raw=$bench_scratch/latency.txt
: >"$raw"
bench_start vantorel
sleep 2
games=0
while [[ $(wc -l <"$raw") -lt $samples ]]; do
  bench_vantorel_start u
  games=$((games + 1))
  left=$((samples - $(wc -l <"$raw")))
  # 58 s leaves the last seconds of the 61-second game, and its result, out.
  "$XPROBE" latency --window "$STARTED_WINDOW" --region "$VANTOREL_PLAYFIELD" \
    --samples "$left" --seconds 58 --raw "$raw" >/dev/null
  sleep 4  # past the end of the game
done
[[ -n ${LATENCY_RAW:-} ]] && cp "$raw" "$LATENCY_RAW"
echo "vantorel peak_rss_mib $(bench_peak_rss_mib "$STARTED_PID") (after $games games)"
bench_stop

summary() {  # summary NAME FILE
  sort -g "$2" | awk -v name="$1" '
    function rank(f) { r = int(f * NR + 0.999999); if (r < 1) r = 1; return v[r] }
    { v[NR] = $1 }
    END {
      printf "%s latency_samples %d\n", name, NR
      printf "%s latency_p50_ms %.2f\n", name, rank(0.50)
      printf "%s latency_p99_ms %.2f\n", name, rank(0.99)
      printf "%s latency_max_ms %.2f\n", name, v[NR]
    }'
}
echo "vantorel games_played $games"
summary vantorel "$raw"

bare=$bench_scratch/latency-bare.txt
: >"$bare"
bench_start bare
sleep 1
"$XPROBE" latency --window "$STARTED_WINDOW" --samples "$samples" --seconds 120 --raw "$bare" >/dev/null
bench_stop
summary bare "$bare"
