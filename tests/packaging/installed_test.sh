#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# An installed tree (cmake --install) has every file where the desktop expects it, and its
# launcher starts the real game, which keeps Best.dat, Readme.txt and vantorel.ini in the
# player's game folder and closes cleanly on SIGTERM.
# Usage: installed_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1 build_dir=$2
source "$(dirname "$0")/../support/checks.sh"
scratch_folder
game=
kill_at_exit game

# Width and height of a PNG, read from its IHDR chunk.
png_size() {
  [[ $(head -c 8 "$1" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || { echo "not-png"; return; }
  local width height
  width=$(od -An -j16 -N4 --endian=big -tu4 "$1" | tr -d ' ')
  height=$(od -An -j20 -N4 --endian=big -tu4 "$1" | tr -d ' ')
  echo "${width}x$height"
}

prefix=$work/prefix
if ! cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL cmake --install"
  exit 1
fi

# The folders the build chose (GNUInstallDirs; by default games/, libexec/vantorel/, share/).
source "$build_dir/packaging/install-layout.sh"
command=$prefix/$bindir/vantorel
program=$prefix/$programdir/vantorel
version=$(sed -n 's/^project(Vantorel VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
check "the launcher is $bindir/vantorel" test -x "$command"
check "the program is $programdir/vantorel" test -x "$program" -a -f "$program"
check "OpenAL's settings beside the program" cmp -s "$prefix/$programdir/alsoft.conf" "$source_dir/src/sound/alsoft.conf"
check "the Readme is the stored one" cmp -s "$prefix/$datadir/vantorel/Readme.txt" "$source_dir/data/Readme.txt"
check "the English Readme is the stored one" cmp -s "$prefix/$datadir/vantorel/Readme.en.txt" "$source_dir/data/Readme.en.txt"
check "the desktop entry is installed" test -f "$prefix/$datarootdir/applications/vantorel.desktop"
check "the metainfo is installed" test -n "$(ls "$prefix/$datarootdir"/metainfo/*.metainfo.xml 2>/dev/null)"
check "the man page is section 6, compressed" cmp -s <(gzip -dc "$prefix/$mandir/man6/vantorel.6.gz") "$source_dir/packaging/vantorel.6"
check "the copyright file" cmp -s "$prefix/$docdir/copyright" "$source_dir/packaging/copyright"
check "NEWS" cmp -s "$prefix/$docdir/NEWS" "$source_dir/NEWS"
check "the changelog names this version" grep -q "^vantorel ($version) " <(gzip -dc "$prefix/$docdir/changelog.gz")
check "the installed command finds its program for --version" \
  test "$(env -u DISPLAY -u QT_QPA_PLATFORM "$command" --version | head -n 1)" == "vantorel $version"
check "... and for --help, which lists both sets of options" \
  bash -c '[[ $(env -u DISPLAY "$1" --help) == *"--folder DIR"*"--version"* ]]' _ "$command"
icons=$prefix/$datarootdir/icons/hicolor
for size in 16 24 32 48 64 128 256; do
  check "a $size x $size theme icon" test "$(png_size "$icons/${size}x$size/apps/vantorel.png" 2>/dev/null)" == "${size}x$size"
done
check "no other size of theme icon" test "$(cd "$icons" && echo */apps/vantorel.png)" == \
  "128x128/apps/vantorel.png 16x16/apps/vantorel.png 24x24/apps/vantorel.png 256x256/apps/vantorel.png 32x32/apps/vantorel.png 48x48/apps/vantorel.png 64x64/apps/vantorel.png"

# The real game, started as the menu starts it (offscreen: no display needed).
data_home=$work/data
HOME=$work/home XDG_DATA_HOME=$data_home QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null \
  "$command" >"$work/game.log" 2>&1 &
game=$!
folder=$data_home/vantorel
# The window exists once the program answers; give it up to 10 s to get there.
for _ in $(seq 100); do
  [[ -L $folder/vantorel ]] && [[ $(readlink "/proc/$game/exe" 2>/dev/null) == "$(readlink -f "$program")" ]] && break
  sleep 0.1
done
check "the launcher execs into the program" test "$(readlink "/proc/$game/exe" 2>/dev/null)" == "$(readlink -f "$program")"
sleep 1
kill -TERM "$game" 2>/dev/null
status=0
for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game" 2>/dev/null; then status=timeout; else wait "$game"; status=$?; fi
game=
check "SIGTERM closes the game with status 0" test "$status" == 0
check "Readme.txt is in the game folder" cmp -s "$folder/Readme.txt" "$source_dir/data/Readme.txt"
check "Readme.en.txt is in the game folder" cmp -s "$folder/Readme.en.txt" "$source_dir/data/Readme.en.txt"
check "Best.dat is in the game folder" test "$(od -An -tx1 "$folder/Best.dat" | tr -d ' \n')" == 2300000019000000
check "vantorel.ini is written beside the link" grep -q '^Form1.Bounds=' "$folder/vantorel.ini"
check "... and not beside the installed program" test ! -e "$prefix/$programdir/vantorel.ini"
[[ $failures -eq 0 ]] || { echo "--- game output"; cat "$work/game.log"; }

checks_verdict
