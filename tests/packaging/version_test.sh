#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The version of project(VERSION) and the release date beside it are the ones of NEWS's newest
# entry, the metainfo's release, the changelog and the package.
# Usage: version_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1 build_dir=$2
source "$(dirname "$0")/../support/checks.sh"
version=$(sed -n 's/^project(Vantorel VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
date=$(sed -n 's/^set(VANTOREL_RELEASE_DATE \([0-9-]*\))$/\1/p' "$source_dir/CMakeLists.txt")
check "project(VERSION) and the release date are read" test -n "$version" -a -n "$date"
newest=$(grep -m1 '^Vantorel [0-9]' "$source_dir/NEWS")
check "NEWS's newest entry is Vantorel $version ($date)" test "$newest" == "Vantorel $version ($date)"
metainfo=$(ls "$build_dir"/packaging/*.metainfo.xml)
check "the metainfo's newest release" grep -q "<release version=\"$version\" date=\"$date\"/>" "$metainfo"
check "the changelog's entry" grep -qx "vantorel ($version) unstable; urgency=medium" "$build_dir/packaging/changelog"
# The changelog's date is the release date, with its day of the week.
check "the changelog's date" grep -q "  $(LC_ALL=C date -u -d "$date" '+%a, %d %b %Y') 00:00:00 +0000\$" "$build_dir/packaging/changelog"
check "the package's version" grep -q "^set(CPACK_PACKAGE_VERSION \"$version\")" "$build_dir/CPackConfig.cmake"

checks_verdict
