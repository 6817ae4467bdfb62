#!/usr/bin/env bash
# Runs every measure_*.sh and prints their figures together (the README's performance table).
#
#   bench/measure_all.sh                   (environment: see bench/lib.sh)
#
# Takes about eight minutes. Installs what the scripts need when missing (tools/deps.sh bench).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/../tools/deps.sh" bench
for script in startup cpu pacing memory latency; do
  echo "== measure_$script.sh"
  "$here/measure_$script.sh"
done
