#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The command line of the program and of the launcher: --help and --version answer without a
# display, an unknown option is one line and status 2, Qt's own options still reach Qt.
# Usage: command_line_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$(cd "$1" && pwd) build_dir=$(cd "$2" && pwd)
program=$build_dir/vantorel
launcher=$source_dir/tools/launch.sh
source "$(dirname "$0")/../support/checks.sh"
scratch_folder
game=
kill_at_exit game

version=$(sed -n 's/^project(Vantorel VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")

# run NAME COMMAND...: runs with no display and no window platform chosen, so that a program
# that went on to start Qt would fail (status 1) rather than answer; at most 10 s.
run() {
  local name=$1; shift
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$@" \
    >"$work/$name.out" 2>"$work/$name.err")
  echo $? >"$work/$name.status"
}
status() { cat "$work/$1.status"; }
lines() { wc -l <"$work/$1"; }

for who in program launcher; do
  if [[ $who == program ]]; then command=("$program"); else command=(bash "$launcher" --program "$program" --readme "$source_dir/data/Readme.txt" --folder "$work/folder"); fi
  for asked in --help -h; do
    run help "${command[@]}" "$asked"
    check "$who $asked: status 0" test "$(status help)" == 0
    check "$who $asked: the usage line" grep -q '^Usage: vantorel ' "$work/help.out"
    check "$who $asked: --help and --version listed" grep -qE '^ +-h, --help .*' "$work/help.out"
    check "$who $asked: --version listed" grep -qE '^ +-v, --version ' "$work/help.out"
    check "$who $asked: Qt's own options mentioned" grep -q -- '-platform NAME' "$work/help.out"
    check "$who $asked: the three games named" \
      bash -c 'tr "\n" " " <"$1" | grep -q "the typing or the hitting game (then Start), or the practice"' _ "$work/help.out"
    check "$who $asked: nothing on standard error" test ! -s "$work/help.err"
  done
  run version "${command[@]}" --version
  check "$who --version: status 0" test "$(status version)" == 0
  check "$who --version: vantorel $version" test "$(head -n 1 "$work/version.out")" == "vantorel $version"
  check "$who --version: the licence" grep -q 'GPLv3+' "$work/version.out"

  # Mistakes: one line on standard error, nothing on standard output, status 2.
  for wrong in --bogus -x --help=3 stray -platform '-- stray'; do
    read -ra words <<<"$wrong"
    run wrong "${command[@]}" "${words[@]}"
    check "$who $wrong: status 2" test "$(status wrong)" == 2
    check "$who $wrong: one line on standard error" test "$(lines wrong.err)" == 1
    check "$who $wrong: ... naming the program and --help" grep -q '^vantorel: .*vantorel --help' "$work/wrong.err"
    check "$who $wrong: nothing on standard output" test ! -s "$work/wrong.out"
  done
done
# --language: a language the game speaks goes on to start the game (here it fails for want of a
# display, status 1); any other is a mistake like the others.
for wrong in '--language fr' '--language=EN' '--language'; do
  read -ra words <<<"$wrong"
  run wrong "$program" "${words[@]}"
  check "$wrong: status 2" test "$(status wrong)" == 2
  check "$wrong: one line on standard error" test "$(lines wrong.err)" == 1
done
run language "$program" --language en
check "--language en goes on to start the game" test "$(status language)" == 1
check "--help lists --language" grep -qE '^ +--language <LANGUAGE> ' "$work/help.out"
check "the launcher lists its own options too" grep -qE '^ +--folder DIR ' "$work/help.out"
check "the launcher's --help ends with the program's options" \
  test "$(sed -n '/^Options:$/,$p' "$work/help.out")" == "$("$program" --help | sed -n '/^Options:$/,$p')"

# Qt's own options reach Qt as before: the game starts on the platform -platform names, in
# either spelling, with a style too.
for qt in '-platform offscreen' '--platform offscreen' '-platform offscreen -style Fusion' '-platform offscreen -style=Fusion' '-platform offscreen -reverse'; do
  read -ra words <<<"$qt"
  mkdir -p "$work/play"
  (cd "$work/play" && exec env -u DISPLAY -u QT_QPA_PLATFORM ALSOFT_DRIVERS=null "$program" "${words[@]}" \
    >"$work/qt.log" 2>&1) &
  game=$!
  sleep 1.5
  alive=no
  kill -0 "$game" 2>/dev/null && alive=yes
  kill -TERM "$game" 2>/dev/null
  wait "$game"
  status=$?
  game=
  check "$qt: the game starts" test $alive == yes
  check "$qt: and ends on SIGTERM with status 0" test $status == 0
done

checks_verdict
