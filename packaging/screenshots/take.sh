#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the metainfo's screenshots under Xvfb: the game window in a typing game that is going
# well (the letters on show are read off the playfield and typed), or the results window.
#
#   packaging/screenshots/take.sh [--results] [PROGRAM]    (default build/vantorel)
#
# Writes packaging/screenshots/typing-game.png. With --results the game folder's history first
# gets 40 earlier games of a player who improves (results_preview, built with the tests, stores
# them, ending a few minutes ago, in Japan's time like the game, and "Best.dat" takes their best
# counts), the typing game is played to its end at about a letter a second, ｹﾞｰﾑ → 成績 is
# chosen with Alt+G, R, and the results window is written as results-window.png. Needs what
# bench/ needs (tools/deps.sh bench).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
results=0
if [[ ${1:-} == --results ]]; then
  results=1
  shift
fi
export VANTOREL=${1:-${VANTOREL:-$here/../../build/vantorel}}
source "$here/../../bench/lib.sh"
preview=$(dirname "$VANTOREL")/tests/results/results_preview
(( results )) && [[ ! -x $preview ]] && bench_fail "no $preview (build the tests first)"

bench_start_display
bench_build_tools
BENCH_ENV="TZ=JST-9" bench_start vantorel
if (( results )); then
  read -r _ typing_best hitting_best < <(TZ=JST-9 QT_QPA_PLATFORM=offscreen "$preview" --games 40 \
    --history "$bench_scratch/game/History.sqlite" --ending-now yes --store-only yes)
  python3 -c 'import struct, sys; open(sys.argv[1], "wb").write(struct.pack("<ii", *map(int, sys.argv[2:])))' \
    "$bench_scratch/game/Best.dat" "$typing_best" "$hitting_best"
fi
sleep 1.5
# The whole arming by mouse, so no key release reaches the armed game before Space.
xdotool mousemove --window "$STARTED_WINDOW" 20 8 click 1
sleep 0.3
xdotool mousemove --window "$STARTED_WINDOW" 60 48
sleep 0.5
xdotool mousemove --window "$STARTED_WINDOW" 200 48 mousemove --window "$STARTED_WINDOW" 280 52 click 1
sleep 0.3
"$XPROBE" key --window "$STARTED_WINDOW" space >/dev/null
sleep 0.5

shot=$bench_scratch/window.ppm
letters=$bench_scratch/letters
mkdir -p "$letters"
for letter in {A..Z}; do convert "$bench_top/src/assets/$letter.bmp" -depth 8 "$letters/$letter.ppm"; done

# The letters standing at rest at the top of the playfield, read by comparing each 32 x 32 tile
# with the stored letter pictures.
read_letters() {
  import -window "$STARTED_WINDOW" -depth 8 "$shot"
  python3 - "$shot" "$letters" <<'PYTHON'
import sys, os

def ppm(path):
    data = open(path, 'rb').read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:]

width, height, pixels = ppm(sys.argv[1])
top = height - 98
tiles = {}
for name in os.listdir(sys.argv[2]):
    _, _, tile = ppm(os.path.join(sys.argv[2], name))
    tiles[tile] = name[0]
found = []
for column in range(9):
    rows = [pixels[((top + y) * width + column * 32) * 3:((top + y) * width + column * 32 + 32) * 3]
            for y in range(32)]
    letter = tiles.get(b''.join(rows))
    if letter:
        found.append(letter.lower())
print(' '.join(found))
PYTHON
}

# Type what is on show for about ten seconds, or to the end of the game (61 s after Space) at
# a player's pace.
end=$((SECONDS + (results ? 63 : 10)))
pause=$( ((results)) && echo 0.6 || echo 0.2)
while ((SECONDS < end)); do
  read -r -a on_show <<<"$(read_letters)"
  [[ -n ${TAKE_DEBUG:-} ]] && echo "on show: ${on_show[*]}" >&2
  for letter in "${on_show[@]:0:$((results ? 1 : 2))}"; do
    "$XPROBE" key --window "$STARTED_WINDOW" "$letter" >/dev/null
  done
  sleep "$pause"
done
sleep 0.2
if (( ! results )); then
  import -window "$STARTED_WINDOW" "$here/typing-game.png"
  bench_stop
  echo "wrote $here/typing-game.png"
  exit 0
fi
"$XPROBE" key --window "$STARTED_WINDOW" Alt+g r >/dev/null
window=
for _ in $(seq 50); do
  window=$(xdotool search --name "^Vantorelの成績\$" 2>/dev/null | head -n1 || true)
  [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || bench_fail "the results window did not open"
sleep 1
import -window "$window" "$here/results-window.png"
bench_stop
echo "wrote $here/results-window.png"
