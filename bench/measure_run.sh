#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the game under Xvfb on its title screen and reports frames per second and CPU use.
#
#   bench/measure_run.sh [program] [seconds]      (defaults: build/vantorel, 10)
#   MODE=hit bench/measure_run.sh ...              a running hitting game instead (xdotool
#                                                  arms it from the menu and presses Space)
#
# Frames come from the program's own statistics (VANTOREL_FRAME_STATS); CPU time is read from
# /proc: all threads of the process (stat: utime + stime, and the per-thread schedstat run time
# in nanoseconds) and the main thread alone. The program runs in a scratch directory holding a
# copy of data/Readme.txt (without it start-up stops at an error box) and a "Best.dat" of zeros,
# so the real one is not touched; sound goes to OpenAL's null device unless ALSOFT_DRIVERS is set.
# Goals: 60 +- 0.5 frames per second, under 0.5 % of one core on the title screen.
set -euo pipefail

program=${1:-build/vantorel}
seconds=${2:-10}
warmup=${WARMUP:-2}

if [[ ! -x $program ]]; then
    echo "measure_run: no program at $program (build it first)" >&2
    exit 2
fi
program=$(realpath "$program")
scratch=$(mktemp -d)
stats=$scratch/frame-stats.txt
app_pid=""

stop() {  # SIGTERM closes the window; a program stuck in a modal box gets SIGKILL
    local pid=$1
    [[ -n $pid ]] || return 0
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 60); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}
cleanup() {
    set +e
    stop "$app_pid"
    rm -rf "$scratch"
}
trap cleanup EXIT
source "$(dirname "$(realpath "$0")")/../tests/support/xvfb.sh"

here=$(dirname "$(realpath "$0")")
[[ -f $here/../data/Readme.txt ]] && cp "$here/../data/Readme.txt" "$scratch/"
# Arming a game reads "Best.dat": two best counts of 0.
head -c 8 /dev/zero >"$scratch/Best.dat"

# A display of our own, numbered by the X server.
xvfb_start 1024x768x24 || { echo "measure_run: Xvfb did not start" >&2; exit 1; }

(cd "$scratch" && DISPLAY=$XVFB_DISPLAY QT_QPA_PLATFORM=xcb VANTOREL_FRAME_STATS=$stats \
    ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} exec "$program" >"$scratch/app.log" 2>&1) &
app_pid=$!

# Wait for the first statistics (the window is up and frames run), then let it settle.
for _ in $(seq 200); do
    [[ -s $stats ]] && break
    kill -0 "$app_pid" 2>/dev/null || { echo "measure_run: program ended early" >&2; cat "$scratch/app.log" >&2; exit 1; }
    sleep 0.05
done
[[ -s $stats ]] || { echo "measure_run: no frame statistics from the program" >&2; exit 1; }
if [[ ${MODE:-title} == hit ]]; then
    window=$(DISPLAY=$XVFB_DISPLAY xdotool search --name '^Vantorel' | head -n1)
    [[ -n $window ]] || { echo "measure_run: no main window" >&2; exit 1; }
    DISPLAY=$XVFB_DISPLAY xdotool windowfocus --sync "$window"
    # Game menu, hitting game, start; then Space starts the 61-second game.
    DISPLAY=$XVFB_DISPLAY xdotool key --delay 200 alt+g a s
    sleep 0.5
    DISPLAY=$XVFB_DISPLAY xdotool key space
fi
sleep "$warmup"

field() { awk -v k="$1" '$1 == k { print $2 }' "$2"; }
# utime + stime of all threads, in clock ticks (fields 14 and 15; the name may hold spaces).
ticks() { sed 's/.*) //' "/proc/$app_pid/stat" | awk '{ print $12 + $13 }'; }
# Run time of every thread in nanoseconds, and of the main thread.
runtime_all() { cat /proc/$app_pid/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
runtime_main() { awk '{ print $1 }' "/proc/$app_pid/task/$app_pid/schedstat"; }
now() { awk '{ print $1 }' /proc/uptime; }

# One line per thread: id, run time in nanoseconds, name.
threads() { for t in /proc/$app_pid/task/*; do echo "${t##*/} $(awk '{ print $1 }' "$t/schedstat") $(cat "$t/comm")"; done 2>/dev/null; }

cp "$stats" "$scratch/before.txt"
threads >"$scratch/threads0"
t0=$(now); k0=$(ticks); a0=$(runtime_all); m0=$(runtime_main)
sleep "$seconds"
cp "$stats" "$scratch/after.txt"
t1=$(now); k1=$(ticks); a1=$(runtime_all); m1=$(runtime_main)
threads >"$scratch/threads1"

if [[ $(field presents "$scratch/after.txt") == 0 ]]; then
    echo "measure_run: the playfield never showed a picture (is a box in the way?)" >&2
fi
f0=$(field frames "$scratch/before.txt"); c0=$(field clock_s "$scratch/before.txt")
f1=$(field frames "$scratch/after.txt"); c1=$(field clock_s "$scratch/after.txt")
p0=$(field presents "$scratch/before.txt"); p1=$(field presents "$scratch/after.txt")
w0=$(field wakeups "$scratch/before.txt"); w1=$(field wakeups "$scratch/after.txt")
p50=$(field interval_p50_ms "$scratch/after.txt"); p99=$(field interval_p99_ms "$scratch/after.txt")
hz=$(getconf CLK_TCK)

awk -v f0="$f0" -v f1="$f1" -v c0="$c0" -v c1="$c1" -v p0="$p0" -v p1="$p1" -v w0="$w0" -v w1="$w1" \
    -v t0="$t0" -v t1="$t1" -v k0="$k0" -v k1="$k1" -v hz="$hz" \
    -v a0="$a0" -v a1="$a1" -v m0="$m0" -v m1="$m1" -v p50="$p50" -v p99="$p99" 'BEGIN {
    wall = t1 - t0
    printf "window          %.2f s (statistics clock %.2f s)\n", wall, c1 - c0
    printf "frames          %d\n", f1 - f0
    printf "fps             %.2f\n", (f1 - f0) / (c1 - c0)
    printf "presents        %d\n", p1 - p0
    printf "wake-ups        %d\n", w1 - w0
    printf "interval p50    %s ms, p99 %s ms (whole run)\n", p50, p99
    printf "cpu (stat)      %.2f %% of one core\n", 100 * (k1 - k0) / hz / wall
    printf "cpu (schedstat) %.3f %% of one core, all threads\n", 100 * (a1 - a0) / 1e9 / wall
    printf "cpu main thread %.3f %% of one core\n", 100 * (m1 - m0) / 1e9 / wall
}'
# Where the time went, thread by thread.
awk -v wall="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" '
    NR == FNR { before[$1] = $2; next }
    { name = $3; for (i = 4; i <= NF; ++i) name = name " " $i
      printf "  thread %-8s %-16s %.3f %%\n", $1, name, 100 * ($2 - before[$1]) / 1e9 / wall }' \
    "$scratch/threads0" "$scratch/threads1"
