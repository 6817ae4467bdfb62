# SPDX-License-Identifier: GPL-3.0-or-later
# Adds a command to the script's EXIT trap (sourced): at_exit COMMAND runs COMMAND when the
# script exits, after whatever the trap held before (a script's own `trap ... EXIT` set later
# replaces all of it, as trap always does).
at_exit() {
  local previous
  previous=$(trap -p EXIT)
  previous=${previous#trap -- }
  previous=${previous% EXIT}
  eval "previous=${previous:-''}"
  # shellcheck disable=SC2064
  trap "${previous:+$previous
}$1" EXIT
}
