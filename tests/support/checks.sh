# SPDX-License-Identifier: GPL-3.0-or-later
# The common steps of a test script (sourced). Each check prints one line and counts in
# $failures; the script ends with checks_verdict or with `exit $((failures > 0))`.
#
#   check DESCRIPTION COMMAND...   runs COMMAND: "ok   DESCRIPTION", or "FAIL DESCRIPTION" and
#                                  one more failure
#   fail WHAT...                   "FAIL WHAT" and one more failure
#   pass [WHAT...]                 "ok   WHAT"
#                                  (both begin with "$case_name: " while the script sets case_name)
#   checks_verdict                 "PASS", or the number of failures and exit status 1
#   wait_for COMMAND...            runs COMMAND every 0.1 s until it holds; false after 60 s (a
#                                  limit against a hang only, nothing is timed)
#   scratch_folder                 makes a private folder in $work, removed when the script exits
#   kill_at_exit NAME...           when the script exits, kills (SIGKILL) the process whose id the
#                                  variable NAME holds then, if any
# The clean-up is added to the script's EXIT trap at the first scratch_folder or kill_at_exit,
# so it runs before the X servers of tests/support/xvfb.sh started after it are stopped.
source "$(dirname "${BASH_SOURCE[0]}")/at-exit.sh"
failures=0
checks__kill_names=()
checks__folders=()

checks__label() { echo "${case_name:+$case_name${1:+: }}$*"; }

check() {
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

fail() { echo "FAIL $(checks__label "$@")"; failures=$((failures + 1)); }
pass() { echo "ok   $(checks__label "$@")"; }

checks_verdict() {
  [[ $failures -eq 0 ]] && echo PASS || { echo "$failures failed"; exit 1; }
}

wait_for() {
  local _
  for _ in $(seq 600); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

scratch_folder() {
  work=$(mktemp -d)
  chmod 700 "$work"
  checks__folders+=("$work")
  checks__on_exit
}

kill_at_exit() {
  checks__kill_names+=("$@")
  checks__on_exit
}

checks__on_exit() {
  [[ ${checks__trapped:-} == yes ]] && return
  checks__trapped=yes
  at_exit checks__clean_up
}

checks__clean_up() {
  local name
  for name in "${checks__kill_names[@]}"; do
    [[ -n ${!name:-} ]] && kill -KILL "${!name}" 2>/dev/null && wait "${!name}" 2>/dev/null
  done
  [[ ${#checks__folders[@]} -eq 0 ]] || rm -rf "${checks__folders[@]}"
  return 0
}
