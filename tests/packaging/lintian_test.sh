#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package that cpack makes of this build names each dependency once and draws no
# error and no warning from lintian (informational tags are printed; docs/packaging.md says why
# each one stays).
# Usage: lintian_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
build_dir=$2
for tool in cpack lintian dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
deb=$(ls "$work"/*.deb)
# Each package once in Depends (the libraries dpkg-shlibdeps finds and the ones named by hand).
names=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | sort)
twice=$(uniq -d <<<"$names")
[[ -z $twice ]] || { echo "FAIL: Depends names more than once: $twice"; exit 1; }
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
# Qt's Wayland platform plugin (QT_QPA_PLATFORM=wayland) and RealtimeKit (a player's real-time sound).
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Recommends: $recommends"
for wanted in qt6-wayland rtkit; do
  [[ $recommends == *"$wanted"* ]] || { echo "FAIL: the package does not recommend $wanted"; exit 1; }
done
lintian -I -E --pedantic "$deb" >"$work/lintian.txt" 2>"$work/lintian.err"
cat "$work/lintian.txt"
grep -v 'running with root privileges is not recommended' "$work/lintian.err" >&2
if grep -qE '^[EW]: ' "$work/lintian.txt"; then
  echo "FAIL: lintian reports errors or warnings"
  exit 1
fi
echo PASS
