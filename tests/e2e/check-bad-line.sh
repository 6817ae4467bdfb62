#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A script with a bad line: the driver runs none of it, names the line on standard error, exits 2.
set -uo pipefail
driver=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'write made-by-line-1 00\ndump\n\nmenu X9\n' >script.replay
"$driver" script.replay >stdout 2>stderr
status=$?
fail() { echo "check-bad-line: $*" >&2; cat stderr >&2; exit 1; }
[[ $status -eq 2 ]] || fail "exit status $status, expected 2"
grep -q 'script.replay:4:' stderr || fail "standard error does not name line 4"
[[ ! -s stdout ]] || fail "something was printed on standard output"
[[ ! -e made-by-line-1 ]] || fail "the first line ran"
echo "check-bad-line: ok"
