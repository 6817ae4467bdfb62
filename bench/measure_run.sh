#!/bin/bash
# Runs the game under Xvfb on its title screen and reports frames per second and CPU use.
#
#   bench/measure_run.sh [program] [seconds]      (defaults: build/vantorel, 10)
#
# Frames come from the program's own statistics (VANTOREL_FRAME_STATS); CPU time is read from
# /proc: all threads of the process (stat: utime + stime, and the per-thread schedstat run time
# in nanoseconds) and the main thread alone. The program runs in a scratch directory, so its
# "Best.dat" is not touched; sound goes to OpenAL's null device unless ALSOFT_DRIVERS is set.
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
xvfb_pid=""
app_pid=""

cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# A display of our own; Xvfb tells us its number.
exec 3<> "$scratch/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 100); do
    display=$(head -n1 "$scratch/displayfd" 2>/dev/null || true)
    [[ -n $display ]] && break
    sleep 0.05
done
exec 3>&-
[[ -n $display ]] || { echo "measure_run: Xvfb did not start" >&2; exit 1; }

(cd "$scratch" && DISPLAY=:$display QT_QPA_PLATFORM=xcb VANTOREL_FRAME_STATS=$stats \
    ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} exec "$program" >"$scratch/app.log" 2>&1) &
app_pid=$!

# Wait for the first statistics (the window is up and frames run), then let it settle.
for _ in $(seq 200); do
    [[ -s $stats ]] && break
    kill -0 "$app_pid" 2>/dev/null || { echo "measure_run: program ended early" >&2; cat "$scratch/app.log" >&2; exit 1; }
    sleep 0.05
done
[[ -s $stats ]] || { echo "measure_run: no frame statistics from the program" >&2; exit 1; }
sleep "$warmup"

field() { awk -v k="$1" '$1 == k { print $2 }' "$2"; }
# utime + stime of all threads, in clock ticks (fields 14 and 15; the name may hold spaces).
ticks() { sed 's/.*) //' "/proc/$app_pid/stat" | awk '{ print $12 + $13 }'; }
# Run time of every thread in nanoseconds, and of the main thread.
runtime_all() { cat /proc/$app_pid/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
runtime_main() { awk '{ print $1 }' "/proc/$app_pid/task/$app_pid/schedstat"; }
now() { awk '{ print $1 }' /proc/uptime; }

cp "$stats" "$scratch/before.txt"
t0=$(now); k0=$(ticks); a0=$(runtime_all); m0=$(runtime_main)
sleep "$seconds"
cp "$stats" "$scratch/after.txt"
t1=$(now); k1=$(ticks); a1=$(runtime_all); m1=$(runtime_main)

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
