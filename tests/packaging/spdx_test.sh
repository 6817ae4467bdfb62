#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source, script and CMake file of the tree carries the licence's SPDX line, first or right
# after the shebang, so that no new file ships without it.
# Usage: spdx_test.sh SOURCE_DIR [--add]   (--add writes the line into the files that lack it)
set -uo pipefail
source_dir=$1
add=${2:-}
cd "$source_dir" || exit 1

# The tracked files where there is a git checkout, else every file outside the build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files)
else
  files=$(find . -path ./.git -prune -o -path './build*' -prune -o -type f -print | sed 's:^\./::')
fi

failures=0
while IFS= read -r file; do
  [[ -f $file ]] || continue
  case $file in
    fuzz/corpus/*) continue ;;  # inputs for the fuzzers, not code
    *.cpp | *.h | *.h.in) comment='//' ;;
    *.sh | *.py | CMakeLists.txt | */CMakeLists.txt | *.cmake) comment='#' ;;
    *) [[ $(head -c 2 "$file" | tr -d '\0') == '#!' ]] || continue; comment='#' ;;
  esac
  line="$comment SPDX-License-Identifier: GPL-3.0-or-later"
  first=$(head -n 1 "$file")
  if [[ $first == '#!'* ]]; then at=2; else at=1; fi
  [[ $(sed -n "${at}p" "$file") == "$line" ]] && continue
  if [[ $add == --add ]]; then
    if [[ $at == 2 ]]; then sed -i "1a $line" "$file"; else sed -i "1i $line" "$file"; fi
    echo "added: $file"
  else
    echo "FAIL $file: line $at is not \"$line\""
    failures=$((failures + 1))
  fi
done <<<"$files"

[[ $failures -eq 0 ]] && echo PASS || { echo "$failures files without the SPDX line"; exit 1; }
