#!/usr/bin/env bash
# CPU use over 10 s: on the title screen and in a running game, Vantorel beside Tux Typing.
#
#   bench/measure_cpu.sh [SECONDS]         (default 10; environment: see bench/lib.sh)
#
# CPU time is the run time of all threads of the process (/proc/PID/task/*/schedstat), in
# percent of one core. Figures:
#   title screen     Vantorel's title screen and Tux Typing's main menu, untouched
#   game, idle       a running typing game (Fish Cascade in Tux Typing) with no key typed
#   game, typing     the same with a random letter typed 4 times a second
#   hitting game     Vantorel's hitting game with no key typed: the ball moves, so every frame
#                    is a new picture (the cost of drawing at 60 pictures a second)
# Goals: title screen under 0.5 % and at most Tux Typing's menu; a running game under 1.5 %.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
seconds=${1:-10}

bench_start_display
bench_build_tools

bench_start vantorel
sleep 5  # past the title sound
echo "vantorel cpu_title_percent $(bench_cpu_percent "$STARTED_PID" "$seconds")"
bench_vantorel_start u
sleep 1
echo "vantorel cpu_game_idle_percent $(bench_cpu_percent "$STARTED_PID" "$seconds")"
"$XPROBE" type --window "$STARTED_WINDOW" --seconds "$seconds" --rate 4 >/dev/null &
typist=$!
echo "vantorel cpu_game_typing_percent $(bench_cpu_percent "$STARTED_PID" "$seconds")"
wait "$typist"
bench_vantorel_start a
sleep 1
echo "vantorel cpu_hitting_game_idle_percent $(bench_cpu_percent "$STARTED_PID" "$seconds")"
bench_stop

bench_start tuxtype
sleep 4  # past its splash, on the main menu
echo "tuxtype cpu_title_percent $(bench_cpu_percent "$STARTED_PID" "$seconds")"
bench_tuxtype_start
echo "tuxtype cpu_game_idle_percent $(bench_cpu_percent "$STARTED_PID" "$seconds")"
"$XPROBE" type --window "$STARTED_WINDOW" --seconds "$seconds" --rate 4 >/dev/null &
typist=$!
echo "tuxtype cpu_game_typing_percent $(bench_cpu_percent "$STARTED_PID" "$seconds")"
wait "$typist"
bench_stop
