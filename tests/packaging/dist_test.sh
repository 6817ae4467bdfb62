#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The source release (tools/dist) holds exactly the files git tracks, each under
# vantorel-VERSION/ with the version its CMakeLists.txt names, and nothing else: no build folder,
# no cache. cpack's source package of the build folder (CPackSourceConfig.cmake) likewise lies
# under vantorel-VERSION/ and holds every tracked file and no build folder or cache.
# With --build, the unpacked tarball also configures, builds and passes its own ctest in a
# folder of its own (the slow check, label dist).
# Usage: dist_test.sh SOURCE_DIR BUILD_DIR [--build]   Exit status: 0 passed, 1 failed, 77 skipped.
set -uo pipefail
source_dir=$1 build_dir=$2
source "$source_dir/tests/support/checks.sh"
git=(git -C "$source_dir" -c safe.directory="$source_dir")
if ! "${git[@]}" rev-parse --verify -q HEAD >/dev/null 2>&1; then
  echo "SKIP: $source_dir is not a git checkout (an unpacked source release has nothing to compare with)"
  exit 77
fi
command -v xz >/dev/null || { echo "SKIP: xz is not installed"; exit 77; }
scratch_folder

if [[ ${3:-} == --build ]]; then
  "$source_dir/tools/dist" --check "$work" -- -j"${JOBS:-4}"
  exit
fi

tarball=$("$source_dir/tools/dist" "$work" 2>"$work/notes") || { cat "$work/notes"; echo "FAIL: tools/dist failed"; exit 1; }
tar -xJf "$tarball" -C "$work"
version=$(sed -n 's/^project(Vantorel VERSION \([0-9.]*\).*/\1/p' "$work"/vantorel-*/CMakeLists.txt)
check "the tarball is named after the version its CMakeLists.txt names ($version)" \
  [ -n "$version" -a "$tarball" = "$work/vantorel-$version.tar.xz" ]
tar -tJf "$tarball" >"$work/entries"
check "every entry lies under vantorel-$version/" \
  bash -c '! grep -v "^vantorel-$1/" "$2"' _ "$version" "$work/entries"
# The files (not the folders) against git's list: the commit's when the index has changes of its
# own (a file added or removed and not committed), else git ls-files.
sed -n "s|^vantorel-$version/||p" "$work/entries" | grep -v '/$' | grep -v '^$' | sort >"$work/packed"
if "${git[@]}" diff --cached --quiet; then
  "${git[@]}" ls-files -z | tr '\0' '\n' | sort >"$work/tracked"
else
  echo "note: the index differs from HEAD; compared with HEAD's files"
  "${git[@]}" ls-tree -r -z --name-only HEAD | tr '\0' '\n' | sort >"$work/tracked"
fi
if cmp -s "$work/packed" "$work/tracked"; then
  echo "ok   the tarball holds the $(wc -l <"$work/packed") tracked files, and only those"
else
  echo "FAIL the tarball's files are not the tracked ones:"
  diff "$work/tracked" "$work/packed" | sed -n '1,20p'
  failures=$((failures + 1))
fi
check "no build folder, CMake cache or Python cache in it" \
  bash -c '! grep -E "(^|/)(build[^/]*/|CMakeCache\.txt|__pycache__/|[^/]*\.pyc$)" "$1"' _ "$work/packed"

if command -v cpack >/dev/null && [[ -f $build_dir/CPackSourceConfig.cmake ]]; then
  mkdir "$work/cpack"
  if (cd "$work/cpack" && cpack --config "$build_dir/CPackSourceConfig.cmake" >"$work/cpack.log" 2>&1); then
    tar -tJf "$work/cpack/vantorel-$version.tar.xz" >"$work/cpack-entries"
    check "cpack's source package lies under vantorel-$version/, with no usr/ in between" \
      bash -c '! grep -v -e "^vantorel-$1/" -e "^vantorel-$1/usr/" "$2" && ! grep -q "^vantorel-$1/usr/" "$2"' \
      _ "$version" "$work/cpack-entries"
    sed -n "s|^vantorel-$version/||p" "$work/cpack-entries" | grep -v '/$' | sort >"$work/cpack-files"
    check "cpack's source package holds every tracked file" \
      bash -c '[ -z "$(comm -23 "$1" "$2")" ]' _ "$work/tracked" "$work/cpack-files"
    check "cpack's source package has no build folder, CMake cache or Python cache" \
      bash -c '! grep -E "(^|/)(build[^/]*/|CMakeCache\.txt|__pycache__/|[^/]*\.pyc$)" "$1"' _ "$work/cpack-files"
  else
    cat "$work/cpack.log"
    echo "FAIL cpack's source package"
    failures=$((failures + 1))
  fi
fi
checks_verdict
