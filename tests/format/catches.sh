#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The format check finds what it is there for: a tracked file laid out otherwise, and not a file
# of the fuzz corpus or one git does not track.
set -euo pipefail
check=$(realpath "$1"); style=$(realpath "$2")
command -v "${CLANG_FORMAT:-clang-format-14}" >/dev/null || { echo "skipped: clang-format-14 is not installed"; exit 77; }
source "$(dirname "$0")/../support/checks.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
git init -q .
cp "$style" .clang-format
mkdir -p src fuzz/corpus
printf 'int kept() { return 1; }\n' >src/Kept.cpp
printf 'int  odd ( ) {return 2 ;}\n' >fuzz/corpus/seed.cpp
git add .
check "a tree that keeps the layout passes" bash "$check" "$work"
printf 'int  odd ( ) {return 2 ;}\n' >src/Untracked.h
check "an untracked file is not looked at" bash "$check" "$work"
printf 'int  odd ( ) {return 2 ;}\n' >src/Odd.h
git add src/Odd.h
out=$(bash "$check" "$work" 2>&1) && status=0 || status=$?
check "a file laid out otherwise fails the check" test "$status" -eq 1
check "it is named, and only it" test "$(grep -c '^  ' <<<"$out")" -eq 1 -a "$(grep '^  ' <<<"$out")" = "  src/Odd.h"
checks_verdict
