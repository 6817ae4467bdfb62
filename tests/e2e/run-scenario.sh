#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one driver scenario in a fresh working folder and compares what it prints with the expected file.
#
#   run-scenario.sh [--unprivileged] DRIVER SCENARIO.replay EXPECTED   compare (diff -u on a difference)
#   run-scenario.sh [--unprivileged] --print DRIVER SCENARIO.replay    only print the output
#
# The scenario makes its own files with the driver's file commands; the folder starts empty.
# The driver runs from a link (a copy for --unprivileged, which the user nobody can run) in a
# folder of its own beside the working folder; its INI file lands in the working folder.
#
# --unprivileged: the scenario needs the file permissions to hold (a read-only "Best.dat"), which
# root ignores. As root it then runs as nobody (setpriv, the temporary folder handed over);
# without setpriv it is skipped with exit status 77. Other users run it as themselves.
set -euo pipefail

unprivileged=0
print_only=0
while [[ $# -gt 0 && $1 == --* ]]; do
  case $1 in
    --unprivileged) unprivileged=1 ;;
    --print) print_only=1 ;;
    *) echo "run-scenario: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
if (( print_only )); then
  [[ $# -eq 2 ]] || { echo "usage: run-scenario.sh [--unprivileged] --print DRIVER SCENARIO" >&2; exit 2; }
else
  [[ $# -eq 3 ]] || { echo "usage: run-scenario.sh [--unprivileged] DRIVER SCENARIO EXPECTED" >&2; exit 2; }
fi
driver=$(realpath "$1")
scenario=$(realpath "$2")
expected=${3:+$(realpath "$3")}

as_user=()
if (( unprivileged )) && [[ $(id -u) -eq 0 ]]; then
  if ! command -v setpriv >/dev/null; then
    echo "run-scenario: needs setpriv to drop root's privileges; skipped" >&2
    exit 77
  fi
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi

top=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-e2e.XXXXXX")
trap 'chmod -R u+rwx "$top" 2>/dev/null || true; rm -rf "$top"' EXIT
mkdir "$top/bin" "$top/work" "$top/home"
if (( ${#as_user[@]} )); then
  cp "$driver" "$top/bin/vantorel-replay"
  chown -R 65534:65534 "$top"
  chmod 0755 "$top"
else
  ln -s "$driver" "$top/bin/vantorel-replay"
fi

status=0
(
  cd "$top/work"
  export HOME="$top/home" QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null
  unset XDG_RUNTIME_DIR
  exec "${as_user[@]}" "$top/bin/vantorel-replay" - <"$scenario" >"$top/actual" 2>"$top/stderr"
) || status=$?

if (( print_only )); then
  cat "$top/actual"
  cat "$top/stderr" >&2
  exit "$status"
fi
if (( status != 0 )); then
  echo "run-scenario: the driver exited with status $status" >&2
  cat "$top/stderr" >&2
  exit 1
fi
if ! diff -u --label expected --label actual "$expected" "$top/actual"; then
  echo "run-scenario: the output of $(basename "$scenario") differs from $(basename "$expected")" >&2
  cat "$top/stderr" >&2
  exit 1
fi
