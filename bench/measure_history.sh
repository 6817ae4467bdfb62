#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Large histories: the results window opened, and a game stored while it is open, during a
# running game, over generated histories beside an empty one.
#
#   bench/measure_history.sh [SIZES...]     (default: 0 10000 100000 1000000 games; environment:
#                                            see bench/lib.sh, and BENCH_HISTORIES below)
#
# The histories come from bench_make_history (build/bench/, built with the program), one file
# per size, kept in BENCH_HISTORIES (default: a scratch folder, removed at the end; 10^6 games
# take 640 MiB and 25 s to make). For each size, on a copy of its file:
#   window   bench_results_open on the private display: from show() to the figures shown, and
#            from a store's report to the figures read again; the longest interval of a 60 Hz
#            timer on the window's thread meanwhile (16.7 ms when nothing held it up)
#   game     Vantorel with the file as its History.sqlite: a hitting game (a new picture every
#            frame) runs while 成績(R)… opens the results window (Alt+G, R) 1.5 s into a 6 s
#            watch of the pictures reaching the X server; the game then plays to its result,
#            which is stored with the window open, and a second hitting game starts 2 s
#            later, watched for 8 s; the program's peak resident size at the end
# Goals: intervals as with no history (p99 <= 20 ms, none over two periods), peak resident size
# within 50 MB of the empty history's, the figures shown within 1 s at 10^6 games.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(0 10000 100000 1000000)
build=$(dirname "$VANTOREL")
make_history=$build/bench/bench_make_history
results_open=$build/bench/bench_results_open
[[ -x $make_history && -x $results_open ]] || bench_fail "build bench_make_history and bench_results_open first"
histories=${BENCH_HISTORIES:-$bench_scratch/histories}
mkdir -p "$histories"

bench_start_display
bench_build_tools

# The game folder is set up by the first start.
bench_start vantorel
bench_stop

# The pictures' rate, and the p99 and longest of their intervals; a rate under 60 means the
# program stood still for the rest of the watch (an interval that never ended is not counted).
figures() {
  awk '/^(presents_per_s|interval_p99_ms|interval_max_ms)/ { printf "%s %s ", $1, $2 }' "$@"
}
presents() {
  "$XPROBE" presents --window "$STARTED_WINDOW" --region "$VANTOREL_PLAYFIELD" --seconds "$1" | figures
}

for size in "${sizes[@]}"; do
  file=$histories/History-$size.sqlite
  [[ -e $file ]] || "$make_history" "$file" "$size" >/dev/null

  cp "$file" "$bench_scratch/window.sqlite"
  "$results_open" "$bench_scratch/window.sqlite" 1 >"$bench_scratch/window.txt" 2>/dev/null
  rm -f "$bench_scratch/window.sqlite"
  awk -v n="$size" '$1 == "open" || $1 == "store" { print n, "window", $1, $2, $3, $4, $5 }' "$bench_scratch/window.txt"

  cp "$file" "$bench_scratch/game/History.sqlite"
  bench_start vantorel
  # Out of the way of the results window, which opens at the screen's top left here (no window
  # manager), so that the playfield stays in sight.
  xdotool windowmove "$STARTED_WINDOW" 720 600
  sleep 2
  started=$(date +%s.%N)
  bench_vantorel_start a
  "$XPROBE" presents --window "$STARTED_WINDOW" --region "$VANTOREL_PLAYFIELD" --seconds 6 \
    >"$bench_scratch/open.txt" &
  watcher=$!
  sleep 1.5
  "$XPROBE" key --window "$STARTED_WINDOW" Alt+g r >/dev/null
  wait "$watcher"
  echo "$size game open $(figures "$bench_scratch/open.txt")"

  # The game ends 61 s after its Space (bench_vantorel_start pressed it 0.6 s after `started`);
# its result stands a moment before the game can be armed again.
  sleep "$(awk -v s="$started" -v now="$(date +%s.%N)" 'BEGIN { w = s + 0.6 + 63 - now; print (w > 0 ? w : 0) }')"
  bench_vantorel_start a
  echo "$size game store $(presents 8)"
  echo "$size game peak_rss_mib $(bench_peak_rss_mib "$STARTED_PID")"
  bench_stop
  rm -f "$bench_scratch/game/History.sqlite"*
done
