# SPDX-License-Identifier: GPL-3.0-or-later
# The checks of a test script (sourced): each prints one line, and the verdict counts them.
#
#   check DESCRIPTION COMMAND...   runs COMMAND: "ok   DESCRIPTION", or "FAIL DESCRIPTION" and
#                                  one more failure in $failures
#   checks_verdict                 "PASS", or the number of failures and exit status 1
failures=0

check() {
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

checks_verdict() {
  [[ $failures -eq 0 ]] && echo PASS || { echo "$failures failed"; exit 1; }
}
