#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The driver keeps its INI file in its working folder, never beside itself: a run that stores a
# window size (zoom 2) changes the next run in that folder only, and the same script in a fresh
# folder prints the same as the first run did.
# Usage: check-ini-in-working-folder.sh DRIVER
set -uo pipefail
driver=$(realpath "$1")
source "$(dirname "$0")/../support/checks.sh"
scratch_folder
mkdir "$work/bin" "$work/first" "$work/second"
ln -s "$driver" "$work/bin/vantorel-replay"
printf 'write Best.dat 00000000 00000000\nstart\nfullscreen off\nzoom 2\n' >"$work/script.replay"
run() { (cd "$work/$1" && "$work/bin/vantorel-replay" "$work/script.replay" >"$2" 2>"$2.err"); }

check "the first run succeeds" run first "$work/first.out"
check "its INI file is in the working folder" test -f "$work/first/vantorel-replay.ini"
check "nothing is written beside the driver" test ! -e "$work/bin/vantorel-replay.ini"
check "the same script in a fresh folder prints the same" \
  bash -c 'cd "$1/second" && "$1/bin/vantorel-replay" "$1/script.replay" | cmp -s - "$1/first.out"' _ "$work"
# In the first folder the stored 2倍 is the start's factor now: "fullscreen off" shows it.
check "a second run in the first folder starts from its stored size" run first "$work/again.out"
check "... and prints otherwise" bash -c '! cmp -s "$1/first.out" "$1/again.out"' _ "$work"
checks_verdict
