#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the game in a per-user game folder; installed as the `vantorel` command and used by
# tools/run-game from the source tree.
#
# Usage: vantorel [--folder DIR] [--program FILE] [--readme FILE] [--] [program arguments]
#        vantorel --help | --version
#
# The program finds "Best.dat" and "Readme.txt" (in English "Readme.en.txt") in its current
# directory and writes its INI file beside the program file as it was started. So the game folder
# (by default ${XDG_DATA_HOME:-~/.local/share}/vantorel) holds:
#   Readme.txt    a symbolic link to the installed Readme, so it is always the installed one;
#                 each translated Readme.LANGUAGE.txt beside it is linked the same way
#   Best.dat      the preset records 35 and 25, written only when there is none
#   vantorel      a symbolic link to the real program
# and the program is started through that link from inside the folder, which puts
# vantorel.ini in the folder too.
#
# Start-up time counts: once the folder is set up, this script runs no other command before it
# turns into the game (shell built-ins only; the links are checked with -ef), and bash is named
# by its path (Debian and Ubuntu always have /bin/bash) rather than looked up on the PATH.
set -euo pipefail

# Where the installed program and Readme lie, from the folder of this script. The install step
# writes the folders the build chose into these two lines of the installed copy
# (cmake/Install.cmake); these are the defaults of --program and --readme.
program_from_here=../lib/vantorel/vantorel
readme_from_here=../share/vantorel/Readme.txt

fail() {
  echo "vantorel: $*" >&2
  exit 1
}

# An absolute form of a path given relative to the directory we were started in.
absolute() {
  if [[ $1 == /* ]]; then REPLY=$1; else REPLY=$PWD/$1; fi
}

folder= program= readme= asked=
while [[ $# -gt 0 ]]; do
  case $1 in
    -h | --help | -v | --version) asked=$1; break ;;
    --folder) [[ $# -ge 2 ]] || fail "$1 needs a value"; absolute "$2"; folder=$REPLY; shift 2 ;;
    --program) [[ $# -ge 2 ]] || fail "$1 needs a value"; absolute "$2"; program=$REPLY; shift 2 ;;
    --readme) [[ $# -ge 2 ]] || fail "$1 needs a value"; absolute "$2"; readme=$REPLY; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done

if [[ -z $program || -z $readme ]]; then
  # The installed tree, found from this script's own folder (physical, so a linked bin/ or a
  # link to this script still leads to the real tree).
  self=${BASH_SOURCE[0]}
  [[ -L $self ]] && self=$(readlink -f "$self")
  [[ $self == */* ]] || self=./$self
  cd -P "${self%/*}" || fail "cannot find the folder of $self"
  here=$PWD
  # Each default as a plain path, without "..": its folder entered physically.
  if [[ -z $program ]]; then
    program=$here/$program_from_here
    cd -P "${program%/*}" 2>/dev/null && program=$PWD/${program##*/}
  fi
  if [[ -z $readme ]]; then
    readme=$here/$readme_from_here
    cd -P "${readme%/*}" 2>/dev/null && readme=$PWD/${readme##*/}
  fi
fi

case $asked in
  -v | --version) exec "$program" --version ;;
  -h | --help)
    # The launcher's options, then the program's own from its --help.
    help=$("$program" --help) || exit
    nl=$'\n'
    options=${help#*${nl}Options:${nl}}
    cat <<HELP
Usage: vantorel [launcher options] [--] [options]
Vantorel, a touch-typing arcade game: type the letters on show before the minute is up.
It speaks Japanese, its own language, and English: the desktop's language where it is
one of them, else Japanese (--language chooses).

To play, choose a game in the first menu (Game, Alt+G) and Start, press Space, then type
each letter on show; any other key costs a point. F11 switches full screen.

The command prepares the player's game folder and starts the game in it; the game keeps
Best.dat, History.sqlite and vantorel.ini there. The folder is \$XDG_DATA_HOME/vantorel,
or ~/.local/share/vantorel when XDG_DATA_HOME is not set.
Qt's own options (-platform NAME, -style NAME, -display DISPLAY, ...) are passed to Qt.

Launcher options:
  --folder DIR    Uses DIR as the game folder.
  --program FILE  Starts FILE as the game program (default: the installed one).
  --readme FILE   Links FILE as the Readme the game shows (default: the installed one).
  --              Passes the arguments after it to the game program.

Options:
$options
HELP
    exit 0 ;;
esac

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

[[ -d $folder ]] || mkdir -p "$folder" || fail "cannot create the game folder $folder"
cd "$folder" || fail "cannot enter the game folder $folder"
folder=$PWD
[[ -w $folder ]] || fail "the game folder $folder is not writable"

# link NAME TARGET: makes NAME a symbolic link to TARGET unless it already leads there. The new
# link is made under a temporary name and renamed into place, so a second launcher starting at
# the same moment never finds the name missing.
link() {
  [[ $1 -ef $2 ]] && return
  [[ -d $1 && ! -L $1 ]] && fail "$folder/$1 is a folder; the game needs that name"
  local temporary=.launch.$$.$1
  ln -sfn "$2" "$temporary" && mv -Tf "$temporary" "$1" || { rm -f "$temporary"; fail "cannot make $folder/$1"; }
}

link Readme.txt "$readme"
for translated in "${readme%/*}"/Readme.*.txt; do
  [[ -f $translated ]] && link "${translated##*/}" "$translated"
done
link vantorel "$program"

if [[ ! -e Best.dat && ! -L Best.dat ]]; then
  # Two signed 32-bit little-endian counts: 35 for the typing game, 25 for the hitting game.
  # noclobber creates the file exclusively: a Best.dat that appeared meanwhile is kept.
  (set -C; printf '\x23\x00\x00\x00\x19\x00\x00\x00' >Best.dat) 2>/dev/null || [[ -e Best.dat ]] \
    || fail "cannot write $folder/Best.dat"
fi

exec "$folder/vantorel" "$@"
