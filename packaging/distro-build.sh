#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Vantorel as a distribution's package build does, and checks what comes out: Debian's
# compiler and linker flags (dpkg-buildflags, all hardening on), no tests, no benchmarks (as if
# GoogleTest and Google Benchmark were not installed), an install into a DESTDIR with the prefix
# /usr, and the installed command starting the game (offscreen, no sound card). Then the .deb of
# that build and lintian's verdict on it.
# Usage: packaging/distro-build.sh WORK_DIR    (WORK_DIR is made; its build/ and root/ are replaced)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$1
mkdir -p "$work"
work=$(cd "$work" && pwd)
build=$work/build root=$work/root
rm -rf "$build" "$root"

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
# CMake reads no CPPFLAGS: the preprocessor's flags (_FORTIFY_SOURCE) go with the compiler's.
export CXXFLAGS="$CXXFLAGS $CPPFLAGS"
echo "CXXFLAGS=$CXXFLAGS"
echo "LDFLAGS=$LDFLAGS"
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
cmake --build "$build" -j"${JOBS:-6}"
DESTDIR=$root cmake --install "$build"

# The installed command, as the menu starts it.
home=$work/home
rm -rf "$home"
mkdir -p "$home"
HOME=$home XDG_DATA_HOME= QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null "$root/usr/games/vantorel" \
  >"$work/game.log" 2>&1 &
game=$!
sleep 2
kill -0 "$game" 2>/dev/null || { cat "$work/game.log"; echo "FAIL: the installed game did not start"; exit 1; }
kill -TERM "$game"
wait "$game" || { cat "$work/game.log"; echo "FAIL: the installed game did not end with status 0"; exit 1; }
[[ -f $home/.local/share/vantorel/vantorel.ini ]] || { echo "FAIL: the game wrote no vantorel.ini"; exit 1; }
echo "ok   the installed command started the game and it ended on SIGTERM"
"$root/usr/games/vantorel" --version | head -n 1

if command -v lintian >/dev/null; then
  (cd "$build" && cpack -G DEB >/dev/null)
  lintian -I -E --pedantic "$build"/*.deb 2>/dev/null | tee "$work/lintian.txt"
  ! grep -qE '^[EW]: ' "$work/lintian.txt" || { echo "FAIL: lintian reports errors or warnings"; exit 1; }
fi
echo PASS
