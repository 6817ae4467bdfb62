#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every measure_*.sh and prints their figures together, ending with the README's
# performance tables in Markdown (bench/tables.py).
#
#   bench/measure_all.sh [LOG]      (environment: see bench/lib.sh; LOG keeps the raw output;
#                                    bench/tables.py LOG1 LOG2... pools the tables of several runs)
#
# ROUNDS (default 3) rounds of the CPU figures and of the floors, RUNS (default 7) start-ups,
# SAMPLES (default 100) latency samples. Takes about 17 minutes. Installs what the scripts need
# when missing (tools/deps.sh bench).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/../tools/deps.sh" bench
log=${1:-$(mktemp)}
: >"$log"
rounds=${ROUNDS:-3}

run() {  # run SCRIPT ARGS...
  echo "== measure_$1.sh" | tee -a "$log"
  "$here/measure_$1.sh" "${@:2}" 2>&1 | tee -a "$log"
}
run startup "${RUNS:-7}"
run cpu "$rounds"
run latency "${SAMPLES:-100}"
run floors "$rounds"
run pacing
run memory

# The tables (bench/tables.py pools several logs the same way: bench/tables.py LOG...).
python3 "$here/tables.py" "$log"
