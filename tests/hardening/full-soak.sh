#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The full soak run: at least 2,000 whole games under the sanitizer build, with its figures
# (games, frames, keys, peak memory, heap growth over the last 1,000 games, time).
# Usage: tests/hardening/full-soak.sh [GAMES [SEED]]
#   VANTOREL_SOAK_BUILD  build folder to use (default build/asan, configured with the asan preset)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
games=${1:-2000}
seed=${2:-$(date +%s)}
build=${VANTOREL_SOAK_BUILD:-$top/build/asan}

if [[ ! -f $build/CMakeCache.txt ]]; then
  (cd "$top" && cmake --preset asan >/dev/null)
fi
cmake --build "$build" --target vantorel-soak -j"$(nproc)" >/dev/null

export QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/hardening/lsan.supp}
start=$(date +%s)
/usr/bin/time -f "soak: %e s wall, %M KiB peak resident (time)" \
  "$build/tests/hardening/vantorel-soak" --games "$games" --window 1000 --seed "$seed"
echo "soak: $(( $(date +%s) - start )) s in all"
