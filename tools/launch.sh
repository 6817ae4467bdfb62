#!/usr/bin/env bash
# Starts the game in a game folder: seeds Readme.txt (always the shipped one) and Best.dat
# (35 and 25, only when missing), then runs the program from there.
# Usage: tools/launch.sh GAME_FOLDER PROGRAM README
set -euo pipefail
folder=$1 program=$2 readme=$3
mkdir -p "$folder"
cp -f "$readme" "$folder/Readme.txt"
if [[ ! -e $folder/Best.dat ]]; then
  # Two signed 32-bit little-endian counts: 35 for typing, 25 for hitting.
  printf '\x23\x00\x00\x00\x19\x00\x00\x00' >"$folder/Best.dat"
fi
cd "$folder"
exec "$program" "${@:4}"
