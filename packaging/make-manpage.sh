#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the man page packaging/vantorel.6 (or OUT) with help2man from the vantorel command's
# --help and --version: the launcher of the source tree with the program of BUILD_DIR. Run it
# after changing an option and commit the page; the packaging_manpage test checks that it matches.
# Usage: packaging/make-manpage.sh BUILD_DIR [OUT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build_dir=$(cd "$1" && pwd)
out=${2:-$here/vantorel.6}
command -v help2man >/dev/null || { echo "make-manpage.sh: help2man is not installed" >&2; exit 77; }
[[ -x $build_dir/vantorel ]] || { echo "make-manpage.sh: no program at $build_dir/vantorel" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# help2man runs the command by the name the page is for.
cat >"$work/vantorel" <<COMMAND
#!/bin/sh
exec bash '$here/../tools/launch.sh' --program '$build_dir/vantorel' "\$@"
COMMAND
chmod +x "$work/vantorel"

# The page's date is the release date, so that the same sources write the same page.
date=$(sed -n 's/^set(VANTOREL_RELEASE_DATE \([0-9-]*\))$/\1/p' "$here/../CMakeLists.txt")
SOURCE_DATE_EPOCH=$(date -u -d "$date" +%s) LC_ALL=C.UTF-8 help2man --no-info --section=6 \
  --name="Japanese touch-typing arcade game" --include="$here/vantorel.h2m" \
  --output="$out" "$work/vantorel"
