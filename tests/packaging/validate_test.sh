#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop entry and the AppStream metainfo pass their validators and agree with each other.
# Usage: validate_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
packaging=$source_dir/packaging

for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

desktop=$packaging/vantorel.desktop
# The metainfo as configured into the build folder, with the version of project(VERSION).
metainfo=$(ls "$build_dir"/packaging/*.metainfo.xml)
[[ $(wc -w <<<"$metainfo") -eq 1 ]] || { echo "FAIL: expected one metainfo file, found: $metainfo"; exit 1; }
version=$(sed -n 's/^project(Vantorel VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
grep -q "<release version=\"$version\"" "$metainfo" || { echo "FAIL: the metainfo's release is not $version"; exit 1; }

# desktop-file-validate prints hints (e.g. the two main categories) but fails only on errors.
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$metainfo"

# The metainfo is named after its id and launches this desktop entry; the entry runs the
# launcher and names the icon that the install rules put into the theme.
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
[[ $(basename "$metainfo") == "$id.metainfo.xml" ]] || { echo "FAIL: $metainfo is not named $id.metainfo.xml"; exit 1; }
grep -q '<launchable type="desktop-id">vantorel.desktop</launchable>' "$metainfo" \
  || { echo "FAIL: the metainfo does not launch vantorel.desktop"; exit 1; }
grep -q '<content_rating type="oars-1.1"' "$metainfo" || { echo "FAIL: no content rating"; exit 1; }
for line in 'Exec=vantorel' 'Icon=vantorel' 'Name[ja]=' 'Comment[ja]=' 'Categories=Game;'; do
  grep -q "^${line//[/\\[}" "$desktop" || { echo "FAIL: $desktop lacks $line"; exit 1; }
done
grep -q '^Categories=.*Education;' "$desktop" || { echo "FAIL: $desktop is not in Education"; exit 1; }

# Each screenshot the metainfo names is committed under packaging/screenshots/.
for url in $(sed -n 's:.*<image[^>]*>\(.*\)</image>.*:\1:p' "$metainfo"); do
  file=$packaging/screenshots/$(basename "$url")
  [[ -f $file ]] || { echo "FAIL: the screenshot $url has no file $file"; exit 1; }
done
echo "PASS"
