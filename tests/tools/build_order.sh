#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The configure steps of ./tools/run-game, ./tools/run-tests and the README's Install commands, run
# one after another in several orders on a scratch build folder: after run-tests the tests are
# always there, and run-game or Install afterwards neither drops nor forces anything.
# Usage: build_order.sh SOURCE_DIR
set -uo pipefail
top=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

run-game() { VANTOREL_BUILD_DIR="$work/build" VANTOREL_CONFIGURE_ONLY=1 "$top/tools/run-game"; }
run-tests() { VANTOREL_BUILD_DIR="$work/build" VANTOREL_CONFIGURE_ONLY=1 "$top/tools/run-tests"; }
install-commands() { cmake -S "$top" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null; }
tests-off() { cmake -S "$top" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null; }

# What a fresh folder configured by the Install commands holds: the reference.
install-commands || { echo "FAIL the Install configure step failed"; exit 1; }
fresh=$(grep -E '^(BUILD_TESTING|VANTOREL_BENCH):' "$work/build/CMakeCache.txt" | sort)
fresh_tests=$(ctest --test-dir "$work/build" -N | tail -n 1)
echo "fresh: $(echo $fresh) / $fresh_tests"
rm -rf "$work/build"

# Each row: the steps in order. After every step the folder must be configured as a fresh one
# (the same options, the same tests listed), and after run-tests it must list tests.
orders=(
  "run-game run-tests install-commands"
  "run-tests run-game install-commands"
  "tests-off run-tests run-game"
  "tests-off run-game install-commands"
)
for order in "${orders[@]}"; do
  rm -rf "$work/build"
  problem=""
  for step in $order; do
    if ! "$step" >"$work/log" 2>&1; then
      problem="$step failed"
      echo "FAIL $order: $problem"; sed 's/^/  /' "$work/log"; failures=$((failures + 1)); break
    fi
    [[ $step == tests-off ]] && continue
    options=$(grep -E '^(BUILD_TESTING|VANTOREL_BENCH):' "$work/build/CMakeCache.txt" | sort)
    listed=$(ctest --test-dir "$work/build" -N | tail -n 1)
    if [[ $options != "$fresh" ]]; then problem="options $(echo $options), not $(echo $fresh)"
    elif [[ $listed != "$fresh_tests" ]]; then problem="'$listed', not '$fresh_tests'"
    elif [[ $step == run-tests && $listed == "Total Tests: 0" ]]; then problem="no test after run-tests"
    fi
    if [[ -n $problem ]]; then
      echo "FAIL $order: after $step: $problem"; failures=$((failures + 1)); break
    fi
  done
  [[ -n $problem ]] || echo "ok   $order"
done
exit $((failures > 0))
