# SPDX-License-Identifier: GPL-3.0-or-later
# A private X server for the scripts that need one (sourced): the tests under Xvfb and the
# measurement scripts in bench/. The machine may be shared, so the server picks a free display
# number itself (-displayfd) and says which; -noreset keeps it up when its last client leaves (a
# start in the moment of a reset could not connect). Every server started here is stopped when
# the script exits, after the script's own EXIT trap, if it set one before the start.
#
#   xvfb_start [SCREEN]                 Xvfb with screen 0 SCREEN (default 1280x1024x24)
#   x_server_start LOG PROGRAM ARGS...  any X server that takes -displayfd (Xorg, Xvfb)
# Both wait until the server answers, then set XVFB_DISPLAY (":N") and XVFB_PID, and return 0;
# or say why on standard error and return 1. DISPLAY is the caller's to set.
#   xvfb_stop [PID]                     stops one server (default: every one started here)

source "$(dirname "${BASH_SOURCE[0]}")/at-exit.sh"

xvfb_pids=()
xvfb_logs=()

x_server_start() {
  local log=$1; shift
  local number_file
  number_file=$(mktemp)
  "$@" -displayfd 3 -noreset -nolisten tcp 3>"$number_file" >"$log" 2>&1 &
  local pid=$!
  xvfb_pids+=("$pid")
  xvfb__on_exit
  local number=
  for _ in $(seq 300); do
    number=$(head -n1 "$number_file" 2>/dev/null)
    [[ -n $number ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  if [[ -z $number ]]; then
    echo "$1 did not start: $(tail -n 5 "$log")" >&2
    return 1
  fi
  # The number comes once the server listens; a first request shows it answers.
  if command -v xprop >/dev/null; then
    local answered=
    for _ in $(seq 100); do
      DISPLAY=:$number xprop -root >/dev/null 2>&1 && answered=yes && break
      sleep 0.1
    done
    [[ -n $answered ]] || { echo "$1 on :$number does not answer: $(tail -n 5 "$log")" >&2; return 1; }
  fi
  XVFB_DISPLAY=:$number
  XVFB_PID=$pid
}

xvfb_start() {
  local log
  log=$(mktemp)
  xvfb_logs+=("$log")
  x_server_start "$log" Xvfb -screen 0 "${1:-1280x1024x24}"
}

xvfb_stop() {
  local pid
  for pid in "${@:-${xvfb_pids[@]}}"; do
    { kill "$pid" && wait "$pid"; } 2>/dev/null || true
  done
  [[ $# -gt 0 ]] || rm -f "${xvfb_logs[@]}"
  return 0
}

# Runs xvfb_stop after whatever EXIT trap the script has now, once.
xvfb__on_exit() {
  [[ ${xvfb__trapped:-} == yes ]] && return
  xvfb__trapped=yes
  at_exit xvfb_stop
}
