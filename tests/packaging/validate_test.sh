#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop entry and the AppStream metainfo pass their validators (pedantic) and agree with
# each other.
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

# desktop-file-validate prints hints but fails only on errors: a hint fails here too.
hints=$(desktop-file-validate "$desktop")
[[ -z $hints ]] || { echo "FAIL: desktop-file-validate: $hints"; exit 1; }
appstreamcli validate --pedantic --no-net "$metainfo"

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
# One main category, so that the game shows once in a menu.
main='AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility'
count=$(sed -n 's/^Categories=//p' "$desktop" | tr ';' '\n' | grep -cxE "$main")
[[ $count -eq 1 ]] || { echo "FAIL: $desktop has $count main categories, not one"; exit 1; }
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || { echo "FAIL: no project_license"; exit 1; }
grep -q '<url type="homepage">' "$metainfo" || { echo "FAIL: no homepage"; exit 1; }
grep -q '<developer id=' "$metainfo" || { echo "FAIL: no developer"; exit 1; }

# Each screenshot the metainfo names is committed under packaging/screenshots/.
for url in $(sed -n 's:.*<image[^>]*>\(.*\)</image>.*:\1:p' "$metainfo"); do
  file=$packaging/screenshots/$(basename "$url")
  [[ -f $file ]] || { echo "FAIL: the screenshot $url has no file $file"; exit 1; }
done
echo "PASS"
