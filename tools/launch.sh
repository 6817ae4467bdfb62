#!/usr/bin/env bash
# Starts the game in a per-user game folder; installed as the `vantorel` command and used by
# tools/run-game from the source tree.
#
# Usage: vantorel [--folder DIR] [--program FILE] [--readme FILE] [--] [program arguments]
#
# The program finds "Best.dat" and "Readme.txt" in its current directory and writes its INI file
# beside the program file as it was started. So the game folder (by default
# ${XDG_DATA_HOME:-~/.local/share}/vantorel) gets:
#   Readme.txt    always refreshed from the installed one
#   Best.dat      the preset records 35 and 25, only when there is none
#   vantorel      a symbolic link to the real program
# and the program is started through that link from inside the folder, which puts
# vantorel.ini in the folder too.
#
# Installed, this file is <prefix>/bin/vantorel with the program in <prefix>/lib/vantorel/ and
# Readme.txt in <prefix>/share/vantorel/; those are the defaults of --program and --readme.
set -euo pipefail

fail() {
  echo "vantorel: $*" >&2
  exit 1
}

here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
program=$here/../lib/vantorel/vantorel
readme=$here/../share/vantorel/Readme.txt
folder=

while [[ $# -gt 0 ]]; do
  case $1 in
    --folder) [[ $# -ge 2 ]] || fail "$1 needs a value"; folder=$2; shift 2 ;;
    --program) [[ $# -ge 2 ]] || fail "$1 needs a value"; program=$2; shift 2 ;;
    --readme) [[ $# -ge 2 ]] || fail "$1 needs a value"; readme=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done

if [[ -z $folder ]]; then
  # A relative XDG_DATA_HOME is invalid and ignored, as the XDG base directory rules say.
  data_home=${XDG_DATA_HOME:-}
  if [[ $data_home != /* ]]; then
    [[ -n ${HOME:-} ]] || fail "neither XDG_DATA_HOME nor HOME is set"
    data_home=$HOME/.local/share
  fi
  folder=$data_home/vantorel
fi

[[ -f $program && -x $program ]] || fail "no program at $program"
[[ -f $readme ]] || fail "no Readme.txt at $readme"
program=$(readlink -f "$program")

mkdir -p "$folder" || fail "cannot create the game folder $folder"
folder=$(cd "$folder" && pwd)
[[ -w $folder ]] || fail "the game folder $folder is not writable"

# Each file is written under a temporary name and renamed into place, so a second launcher
# starting at the same moment never sees half a file.
temporary=$folder/.launch.$$
trap 'rm -f "$temporary"' EXIT

cp -f "$readme" "$temporary"
chmod 644 "$temporary"
mv -f "$temporary" "$folder/Readme.txt"

if [[ ! -e $folder/Best.dat && ! -L $folder/Best.dat ]]; then
  # Two signed 32-bit little-endian counts: 35 for the typing game, 25 for the hitting game.
  printf '\x23\x00\x00\x00\x19\x00\x00\x00' >"$temporary"
  # -n: a Best.dat that appeared meanwhile is kept.
  mv -n "$temporary" "$folder/Best.dat"
  rm -f "$temporary"
fi

link=$folder/vantorel
if [[ -d $link && ! -L $link ]]; then
  fail "$link is a folder; the game needs that name for its program link"
fi
if [[ ! -L $link || $(readlink "$link") != "$program" ]]; then
  ln -s "$program" "$temporary"
  mv -Tf "$temporary" "$link"
fi

cd "$folder"
trap - EXIT
exec "$link" "$@"
