#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Input latency: from a key release to the picture that shows it, in the typing game.
#
#   bench/measure_latency.sh [SAMPLES]     (default 100; environment: see bench/lib.sh)
#
# Measured from outside at the X server (bench/xprobe.cpp latency): the probe waits until the
# playfield has been still for 600 ms, taps a letter through XTest and times from sending the
# release to the next drawing into the playfield. So the figure includes the X server's
# delivery of the key and of the picture. Every sample times the key's own change:
#   - a typed letter falls out of sight in 49 frames and is replaced at the top 23 frames
#     (383 ms) later, with nothing drawn between: the 600 ms of stillness outlast that;
#   - the countdown repaints the whole window once a second: the release is sent only between
#     150 and 780 ms after the last repaint, so neither it nor the 100 ms wait meets the next;
#   - and each sample is checked: the drawing must show exactly one letter column moved
#     straight down from where it stood (--verify fall); anything else is counted as rejected
#     and left out. "rejected 0" in the output is the proof that nothing else was timed.
# A letter not on show changes nothing and is not counted. About 20 samples come from each
# 61-second game; games are replayed until SAMPLES are taken. The bare Qt window that repaints
# on every key release (bench/bare_window.cpp) is the floor of the same path.
# Tux Typing has no comparable figure: its picture changes on every frame whatever is typed.
# LATENCY_RAW=FILE keeps Vantorel's samples (ms, one a line).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
samples=${1:-100}

bench_start_display
bench_build_tools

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
# counts NAME FILE...: the probe's tallies of keys and rejected samples, added over its runs.
counts() {
  local name=$1; shift
  awk -v name="$name" '$1 ~ /^(keys_|samples_rejected|rejected_)/ { sum[$1] += $2 }
    END { printf "%s keys_released %d keys_without_change %d samples_rejected %d", name,
                 sum["keys_released"], sum["keys_without_change"], sum["samples_rejected"]
          for (k in sum) if (k ~ /^rejected_/) printf " %s %d", k, sum[k]
          print "" }' "$@"
}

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
  "$XPROBE" latency --window "$STARTED_WINDOW" --region "$VANTOREL_PLAYFIELD" --settle 600 \
    --avoid-ticks --verify fall --samples "$left" --seconds 58 --raw "$raw" >"$bench_scratch/latency.$games.out"
  sleep 4  # past the end of the game
done
[[ -n ${LATENCY_RAW:-} ]] && cp "$raw" "$LATENCY_RAW"
bench_stop
echo "vantorel games_played $games"
counts vantorel "$bench_scratch"/latency.*.out
summary vantorel "$raw"

bare=$bench_scratch/latency-bare.txt
: >"$bare"
bench_start bare
sleep 1
"$XPROBE" latency --window "$STARTED_WINDOW" --samples "$samples" --seconds 120 --settle 150 \
  --raw "$bare" >"$bench_scratch/bare.out"
bench_stop
counts bare "$bench_scratch/bare.out"
summary bare "$bare"
