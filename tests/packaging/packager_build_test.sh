#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game as a distribution builds it is the game we test. A second build of the sources is
# configured as on a clean build machine, whose fontconfig has no Japanese font (the gothic is a
# run-time dependency of the package only: FONTCONFIG_FILE at configure time), with a
# packager's own folders (BINDIR bin, DATADIR share/games, LIBEXECDIR lib/games, prefix /usr),
# and installed into a DESTDIR. Its files lie in the chosen folders only. Its launcher, started
# under Xvfb with this machine's fonts, opens the game in Japanese and in English with no box,
# and the window (menu bar, playfield and title strip) is pixel for pixel the normal build's:
# on the first start (the system's whole font configuration) and on the next (the fonts the
# game kept). The second build is kept in BUILD_DIR/packaging/packager-build, so a later run
# builds only what changed.
# Usage: packager_build_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$(cd "$1" && pwd) build_dir=$(cd "$2" && pwd)
for tool in Xvfb xdotool xwininfo fc-match fc-list; do
  command -v "$tool" >/dev/null || { echo "SKIP: needs $tool (tools/deps.sh test)"; exit 77; }
done
picture=$build_dir/tests/packaging/window_picture
[[ -x $picture ]] || { echo "FAIL: no $picture"; exit 1; }
source "$(dirname "$0")/../support/checks.sh"
scratch_folder
game=
kill_at_exit game
source "$(dirname "$0")/../support/xvfb.sh"

# A fontconfig with the system's sans-serif face only (DejaVu on Debian), and no Japanese.
latin=$(fc-match -f '%{file}' sans-serif)
cat >"$work/no-japanese.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><dir>${latin%/*}</dir><cachedir>$work/fontconfig-cache</cachedir></fontconfig>
CONF
if [[ -z $latin || -n $(FONTCONFIG_FILE=$work/no-japanese.conf fc-list :lang=ja) ]]; then
  echo "SKIP: the system's sans-serif face (${latin:-none}) has Japanese: no build machine without it to make"
  exit 77
fi

tree=$build_dir/packaging/packager-build
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build_dir/CMakeCache.txt"; }
launcher=$(cached CMAKE_CXX_COMPILER_LAUNCHER)
echo "building $tree (FONTCONFIG_FILE with ${latin%/*} only)"
if ! FONTCONFIG_FILE=$work/no-japanese.conf cmake -S "$source_dir" -B "$tree" -DCMAKE_BUILD_TYPE="$(cached CMAKE_BUILD_TYPE)" \
  -DBUILD_TESTING=OFF -DVANTOREL_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=bin \
  -DCMAKE_INSTALL_DATADIR=share/games -DCMAKE_INSTALL_LIBEXECDIR=lib/games \
  ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"} >"$work/build.log" 2>&1 \
  || ! FONTCONFIG_FILE=$work/no-japanese.conf cmake --build "$tree" -j4 >>"$work/build.log" 2>&1 \
  || ! DESTDIR=$work/dest cmake --install "$tree" >>"$work/build.log" 2>&1; then
  tail -n 30 "$work/build.log"
  echo "FAIL: the packager's build"
  exit 1
fi
usr=$work/dest/usr

# --- Every installed file in a folder the packager chose (or DATAROOTDIR's shared ones).
strays=$(sed "s|^$work/dest||" "$tree/install_manifest.txt" | grep -v -E \
  '^/usr/(bin/vantorel|lib/games/vantorel/|share/games/vantorel/|share/(applications|metainfo|icons|man)/|share/doc/vantorel/)')
check "every file in the chosen folders" test -z "$strays"
[[ -z $strays ]] || sed 's/^/  stray: /' <<<"$strays"
check "the launcher in bin/" test -x "$usr/bin/vantorel"
check "the program in lib/games/vantorel/" test -x "$usr/lib/games/vantorel/vantorel"
check "both Readmes in share/games/vantorel/" test -f "$usr/share/games/vantorel/Readme.txt" -a -f "$usr/share/games/vantorel/Readme.en.txt"
check "the menu entry where desktops look" test -f "$usr/share/applications/vantorel.desktop"
for size in 16 24 32 48 64 128 256; do
  check "the $size x $size icon where desktops look" test -f "$usr/share/icons/hicolor/${size}x$size/apps/vantorel.png"
done

# --- The installed game against the normal build's program, on this machine's fonts.
xvfb_start 1280x1024x24 || { echo "FAIL: no Xvfb"; exit 1; }
export DISPLAY=$XVFB_DISPLAY
mkdir -p "$work/home"
# The shown top-level windows of process PID (the children of the root: there is no window
# manager), one X id a line.
root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
top_windows() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    [[ $(xwininfo -tree -id "$window" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p') == "$root" ]] && echo "$window"
  done
}
# start NAME CACHE COMMAND...: starts the game, waits for its window and a second more (a box at
# start-up shows by then), writes NAME.png (its first shown window) and NAME.windows (what each is), ends it.
start() {
  local name=$1 cache=$2 windows= window
  shift 2
  env -u FONTCONFIG_FILE -u FONTCONFIG_PATH -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb \
    ALSOFT_DRIVERS=null HOME="$work/home" XDG_DATA_HOME="$work/data-$name" XDG_CACHE_HOME="$work/$cache" \
    XDG_RUNTIME_DIR="$work" QT_LOGGING_RULES="vantorel.fonts=true" LANG=C.UTF-8 LANGUAGE= LC_ALL= \
    "$@" >"$work/$name.log" 2>&1 &
  game=$!
  for _ in $(seq 100); do
    [[ -n $(top_windows "$game") ]] && break
    sleep 0.1
  done
  sleep 1.5
  windows=$(top_windows "$game")
  # Each told apart: the main window holds the playfield's own X windows, a box has none.
  for window in $windows; do
    if xwininfo -children -id "$window" | grep -q '^ *[1-9][0-9]* child'; then echo main
    else echo "box $(xwininfo -id "$window" | sed -n 's/.*-geometry \([0-9x]*\).*/\1/p')"; fi
  done | paste -sd ' ' >"$work/$name.windows"
  "$picture" grab "$(head -n1 <<<"$windows")" "$work/$name.png" 2>>"$work/$name.log"
  kill -TERM "$game" 2>/dev/null
  wait "$game" 2>/dev/null
  game=
  sed "s/^/  $name: /" "$work/$name.log"
}
reference=(bash "$source_dir/tools/launch.sh" --program "$build_dir/vantorel" --readme "$source_dir/data/Readme.txt")
start reference-ja reference-cache "${reference[@]}"
start reference-en reference-cache "${reference[@]}" --language en
start installed-ja installed-cache "$usr/bin/vantorel"
start installed-ja-kept installed-cache "$usr/bin/vantorel"
start installed-en installed-cache "$usr/bin/vantorel" --language en

for name in reference-ja reference-en installed-ja installed-ja-kept installed-en; do
  check "$name: the main window, no box (shown: $(cat "$work/$name.windows"))" test "$(cat "$work/$name.windows")" == main
done
# same NAME REFERENCE: the window's pixels are the reference's.
same() {
  local said
  said=$("$picture" compare "$work/$2.png" "$work/$1.png" 2>&1)
  check "$1: the window as the normal build draws it ($said)" test $? -eq 0
}
same installed-ja reference-ja
same installed-ja-kept reference-ja
same installed-en reference-en
check "the first start kept its fonts for the next" grep -q 'vantorel.fonts: kept ' "$work/installed-ja.log"
check "... which used them" grep -q 'vantorel.fonts: the fonts kept in ' "$work/installed-ja-kept.log"

if [[ $failures -gt 0 ]]; then
  mkdir -p "$build_dir/Testing/packager-build"
  cp "$work"/*.png "$build_dir/Testing/packager-build/" 2>/dev/null
  echo "the pictures: $build_dir/Testing/packager-build/"
fi
checks_verdict
