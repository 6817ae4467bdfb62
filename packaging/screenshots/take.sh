#!/usr/bin/env bash
# Takes the metainfo's screenshot: the game window under Xvfb, in a typing game that is going
# well (the letters on show are read off the playfield and typed).
#
#   packaging/screenshots/take.sh [PROGRAM]    (default build/vantorel)
#
# Writes packaging/screenshots/typing-game.png. Needs what bench/ needs (tools/deps.sh bench).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export VANTOREL=${1:-${VANTOREL:-$here/../../build/vantorel}}
source "$here/../../bench/lib.sh"

bench_start_display
bench_build_tools
bench_start vantorel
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

# Type what is on show for about ten seconds.
end=$((SECONDS + 10))
while ((SECONDS < end)); do
  read -r -a on_show <<<"$(read_letters)"
  [[ -n ${TAKE_DEBUG:-} ]] && echo "on show: ${on_show[*]}" >&2
  for letter in "${on_show[@]:0:2}"; do
    "$XPROBE" key --window "$STARTED_WINDOW" "$letter" >/dev/null
  done
  sleep 0.2
done
sleep 0.2
import -window "$STARTED_WINDOW" "$here/typing-game.png"
bench_stop
echo "wrote $here/typing-game.png"
