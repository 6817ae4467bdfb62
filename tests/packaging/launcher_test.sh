#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The launcher (tools/launch.sh, installed as bin/vantorel): game folder under the XDG data home,
# Readme.txt refreshed, Best.dat seeded only when missing, the program started from the folder
# through a link named vantorel, so that the program's own path (and its INI file) lies there.
# Usage: launcher_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1
launcher=$source_dir/tools/launch.sh
source "$(dirname "$0")/../support/checks.sh"
scratch_folder

# An installed tree whose "program" reports how it was started.
prefix=$work/usr
mkdir -p "$prefix/bin" "$prefix/lib/vantorel" "$prefix/share/vantorel"
cp "$launcher" "$prefix/bin/vantorel"
cat >"$prefix/lib/vantorel/vantorel" <<'PROGRAM'
#!/bin/sh
{ echo "argv0=$0"; echo "cwd=$(pwd -P)"; echo "args=$*"; } >started.txt
PROGRAM
chmod +x "$prefix/lib/vantorel/vantorel"
printf 'installed readme\r\n' >"$prefix/share/vantorel/Readme.txt"
printf 'installed English readme\r\n' >"$prefix/share/vantorel/Readme.en.txt"
preset=$(printf '\x23\x00\x00\x00\x19\x00\x00\x00' | od -An -tx1)

# --- A first start: the folder is made and seeded.
home=$work/home
mkdir -p "$home"
HOME=$home XDG_DATA_HOME= "$prefix/bin/vantorel" -x 1 2>"$work/err"
folder=$home/.local/share/vantorel
check "first start exits with the program's status" test $? -eq 0
check "Readme.txt is the installed one" cmp -s "$folder/Readme.txt" "$prefix/share/vantorel/Readme.txt"
check "Readme.en.txt is the installed one" cmp -s "$folder/Readme.en.txt" "$prefix/share/vantorel/Readme.en.txt"
check "Best.dat holds 35 and 25" test "$(od -An -tx1 "$folder/Best.dat")" == "$preset"
check "vantorel links to the installed program" \
  test "$(readlink "$folder/vantorel")" == "$(readlink -f "$prefix/lib/vantorel/vantorel")"
check "the program starts in the game folder" grep -qx "cwd=$(cd "$folder" && pwd -P)" "$folder/started.txt"
check "the program is started through the link" grep -qx "argv0=$folder/vantorel" "$folder/started.txt"
check "arguments reach the program" grep -qx "args=-x 1" "$folder/started.txt"
check "no temporary file is left" test -z "$(ls -A "$folder" | grep -v -x -e Readme.txt -e Readme.en.txt -e Best.dat -e vantorel -e started.txt)"

# --- A later start keeps the records, refreshes the Readme and repairs a stale link.
printf '\x28\x00\x00\x00\x1e\x00\x00\x00' >"$folder/Best.dat"
kept=$(od -An -tx1 "$folder/Best.dat")
rm "$folder/Readme.txt"; echo "edited by the player" >"$folder/Readme.txt"
chmod 444 "$folder/Readme.txt"
ln -sfn /nonexistent/vantorel "$folder/vantorel"
HOME=$home "$prefix/bin/vantorel"
check "an existing Best.dat is kept" test "$(od -An -tx1 "$folder/Best.dat")" == "$kept"
check "Readme.txt is the installed one again, even after an edit" cmp -s "$folder/Readme.txt" "$prefix/share/vantorel/Readme.txt"
check "a stale link is pointed at the program again" \
  test "$(readlink "$folder/vantorel")" == "$(readlink -f "$prefix/lib/vantorel/vantorel")"
check "the language option reaches the program" sh -c "HOME='$home' '$prefix/bin/vantorel' --language en && grep -qx 'args=--language en' '$folder/started.txt'"

# --- XDG_DATA_HOME: used when absolute, ignored when relative.
HOME=$home XDG_DATA_HOME=$work/xdg "$prefix/bin/vantorel"
check "an absolute XDG_DATA_HOME holds the folder" test -f "$work/xdg/vantorel/Best.dat"
rm -rf "$folder"
(cd "$work" && HOME=$home XDG_DATA_HOME=relative "$prefix/bin/vantorel")
check "a relative XDG_DATA_HOME is ignored" test -f "$folder/Best.dat" -a ! -e "$work/relative"

# --- A launcher reached through a symbolic link (e.g. /usr/games/vantorel) finds its tree.
ln -s "$prefix/bin/vantorel" "$work/linked-launcher"
rm -rf "$folder"
HOME=$home "$work/linked-launcher"
check "a linked launcher finds the installed program" test -f "$folder/started.txt"

# --- The source tree: explicit folder, program and Readme, as tools/run-game passes them.
"$launcher" --folder "$work/play" --program "$prefix/lib/vantorel/vantorel" \
  --readme "$prefix/share/vantorel/Readme.txt" -- --folder kept
check "--folder, --program and --readme are used" grep -qx "argv0=$work/play/vantorel" "$work/play/started.txt"
check "arguments after -- reach the program" grep -qx "args=--folder kept" "$work/play/started.txt"

# --- Failures are reported clearly and start nothing.
HOME=$home "$launcher" --program "$work/missing" 2>"$work/err"
check "a missing program fails" test $? -ne 0
check "... with a message naming it" grep -q "no program at $work/missing" "$work/err"
mkdir -p "$work/blocked/vantorel"
"$launcher" --folder "$work/blocked" --program "$prefix/lib/vantorel/vantorel" \
  --readme "$prefix/share/vantorel/Readme.txt" 2>"$work/err"
check "a folder named vantorel in the game folder fails" test $? -ne 0
check "... with a message naming it" grep -q "is a folder" "$work/err"
check "... and the program is not started" test ! -e "$work/blocked/started.txt"
env -u HOME -u XDG_DATA_HOME "$prefix/bin/vantorel" 2>"$work/err"
check "no HOME and no XDG_DATA_HOME fails" test $? -ne 0 -a -s "$work/err"

checks_verdict
