#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The committed man page (packaging/vantorel.6) is what help2man writes from today's --help and
# --version, and man reads it without a complaint. When it fails after an option changed:
# packaging/make-manpage.sh BUILD_DIR, and commit the page.
# Usage: manpage_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1 build_dir=$2
command -v help2man >/dev/null || { echo "SKIP: help2man is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$source_dir/packaging/make-manpage.sh" "$build_dir" "$work/vantorel.6" || { echo "FAIL: help2man"; exit 1; }
if ! diff -u "$source_dir/packaging/vantorel.6" "$work/vantorel.6"; then
  echo "FAIL: packaging/vantorel.6 differs from --help; run packaging/make-manpage.sh $build_dir"
  exit 1
fi
if command -v man >/dev/null; then
  complaints=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$source_dir/packaging/vantorel.6" 2>&1 >/dev/null)
  [[ -z $complaints ]] || { echo "FAIL: man complains: $complaints"; exit 1; }
fi
echo PASS
