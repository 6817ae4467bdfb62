#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sound under load: gaps inside the game's sounds, and the delay from a key to its sound, through
# a real sound server while the machine is kept busy.
#
#   bench/measure_sound.sh [ROUNDS] [SECONDS]   (defaults 1 and 59; environment: see bench/lib.sh)
#
# A private PulseAudio with a null sink, started and stopped here, its threads at the priorities
# a desktop's RTKit gives them; the game through its launcher under a private Xvfb, with OpenAL
# Soft's PulseAudio output; the typing game started and a random letter typed 2.5 times a
# second (KEY_RATE) for SECONDS (a game lasts 61 s) while
# `stress-ng --cpu N` (N: the cores, or STRESS_CPUS; 0 for none) keeps every core busy. The
# sink's monitor is recorded with parec and checked by bench/sound_check.py: runs of 90 or more
# zero frames inside a sound (the sounds have none of their own: heard as a crackle), and key
# release to the sound's first sample in the output. At 2.5 keys a second the sounds ("Type",
# "Lose", 0.25 and 0.3 s) do not overlap, so each one's first sample is found exactly.
#
# SETTINGS: what to compare, "NAME:ITEM,ITEM ..." each, an ITEM either a program to run instead
# of $VANTOREL (a path: another build, whose alsoft.conf beside it counts) or an OpenAL Soft
# setting KEY=VALUE (given through ALSOFT_CONF, which overrides the alsoft.conf beside the
# program); "NAME:" is $VANTOREL as built. Every round runs each one once, in turn, so that they
# share the machine's conditions. Default: "before:$VANTOREL_BEFORE now:" with VANTOREL_BEFORE
# (a build of an earlier version), else "now:".
# Prints one line per round and setting (with the time the host of a virtual machine took its
# CPUs while typing, steal_ticks, and the gaps that began near such a moment), then a Markdown
# table: a row per setting, its rounds' sounds and gaps added up, the delays round by round.
# SERVER_ALL_RT=1: every thread of the server and the recorder at SCHED_RR (see below).
set -euo pipefail
export ALSOFT_DRIVERS=pulse
source "$(dirname "$0")/lib.sh"

rounds=${1:-1}
seconds=${2:-59}
stress_cpus=${STRESS_CPUS:-$(nproc)}
settings=${SETTINGS:-${VANTOREL_BEFORE:+before:$VANTOREL_BEFORE }now:}
for tool in pulseaudio parec pactl stress-ng python3; do
  command -v "$tool" >/dev/null || bench_fail "$tool is missing (tools/deps.sh bench)"
done

# ---- The private sound server --------------------------------------------------------------
pulse=$bench_scratch/pulse
mkdir -p -m 700 "$pulse/runtime" "$pulse/home"
cat >"$pulse/server.pa" <<PA
load-module module-null-sink sink_name=bench format=float32le rate=44100 channels=2
load-module module-native-protocol-unix auth-anonymous=1 socket=$pulse/native
set-default-sink bench
PA
# As on a desktop, where RTKit grants them: the server's sink thread at real-time priority
# (SCHED_RR 5, PulseAudio's default realtime-priority), its main thread at nice -11.
HOME=$pulse/home XDG_RUNTIME_DIR=$pulse/runtime PULSE_RUNTIME_PATH=$pulse/runtime \
  pulseaudio -n -F "$pulse/server.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  --realtime=yes --high-priority=yes --log-target=stderr >"$pulse/server.log" 2>&1 &
pulse_pid=$!
bench_pids+=("$pulse_pid")
export PULSE_SERVER=unix:$pulse/native
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { cat "$pulse/server.log" >&2; bench_fail "PulseAudio did not start"; }
# Say what the server's threads got: without the right to real-time priority (not root, no
# RLIMIT_RTPRIO, no RTKit) they stay at normal priority, unlike a desktop's.
for task in /proc/"$pulse_pid"/task/*; do
  echo "sound server thread $(<"$task/comm"): $(chrt -p "${task##*/}" | sed -n 's/.*policy: //p;s/.*priority: /priority /p' | paste -sd ' ') nice $(awk '{print $19}' "$task/stat")" >&2
done
# SERVER_ALL_RT=1: every thread of the server (its main thread too) and the recorder at SCHED_RR 5,
# which no desktop does: whatever gaps remain then come from outside the programs' priorities
# (a virtual machine's CPUs taken away by its host, say).
if [[ -n ${SERVER_ALL_RT:-} ]]; then
  for task in /proc/"$pulse_pid"/task/*; do chrt -r -p 5 "${task##*/}"; done
fi
grep -q 'SCHED_RR' <(for task in /proc/"$pulse_pid"/task/*; do chrt -p "${task##*/}"; done) ||
  echo "measure_sound.sh: the sound server's threads are not real-time (as on a desktop they would be)" >&2

bench_start_display
bench_build_tools
here=$(cd "$(dirname "$0")" && pwd)

# ---- One run: a game typed into under load, recorded -----------------------------------------
# run NAME SETTING: prints "NAME sounds N missing N gapped N ... onset_max_ms X". SETTING is a
# comma-separated list of a program path and OpenAL Soft options.
run() {
  local name=$1 options_text=$2 out=$bench_scratch/run.$1 item program=$VANTOREL options=()
  mkdir -p "$out"
  for item in ${options_text//,/ }; do
    if [[ $item == /* ]]; then program=$item; else options+=("$item"); fi
  done
  if [[ ${#options[@]} -gt 0 ]]; then
    printf '[general]\n' >"$out/alsoft.conf"
    printf '%s\n' "${options[@]}" >>"$out/alsoft.conf"
    export ALSOFT_CONF=$out/alsoft.conf
  else
    unset ALSOFT_CONF
  fi
  VANTOREL=$program bench_start vantorel
  bench_vantorel_start u
  rm -f "$out/fifo"; mkfifo "$out/fifo"
  python3 "$here/sound_check.py" record "$out/samples" "$out/timing" <"$out/fifo" &
  local recorder=$!
  parec --raw --format=float32le --rate=44100 --channels=2 --latency-msec=1 -d bench.monitor >"$out/fifo" &
  local parec_pid=$!
  [[ -z ${SERVER_ALL_RT:-} ]] || chrt -r -p 5 "$parec_pid"
  local stress=
  if [[ $stress_cpus -gt 0 ]]; then
    stress-ng --cpu "$stress_cpus" --timeout "$((seconds + 5))s" >/dev/null 2>&1 &
    stress=$!
  fi
  sleep 1
  python3 "$here/sound_check.py" steal "$out/steal" &
  local steal_sampler=$!
  "$XPROBE" type --window "$STARTED_WINDOW" --seconds "$seconds" --rate "${KEY_RATE:-2.5}" --raw "$out/keys" >/dev/null
  sleep 0.5
  [[ -n $stress ]] && { kill "$stress" 2>/dev/null; wait "$stress" 2>/dev/null || true; }
  kill "$steal_sampler" "$parec_pid" 2>/dev/null; wait "$steal_sampler" "$parec_pid" 2>/dev/null || true
  wait "$recorder" 2>/dev/null || true
  bench_stop
  # The time a virtual machine's host kept its CPUs from it while typing (USER_HZ ticks of all
  # CPUs; none on bare metal), and how many gaps came near such a moment.
  local steal=$(($(tail -n1 "$out/steal" | cut -d' ' -f2) - $(head -n1 "$out/steal" | cut -d' ' -f2)))
  echo "$name $(python3 "$here/sound_check.py" analyse "$out/samples" "$out/timing" "$out/keys" "$out/steal") steal_ticks $steal"
  if [[ -n ${BENCH_KEEP:-} ]]; then cp -r "$out" "$BENCH_KEEP/"; fi
  rm -f "$out/samples"
}

results=$bench_scratch/results
for round in $(seq "$rounds"); do
  for setting in $settings; do
    line=$(run "${setting%%:*}" "${setting#*:}")
    echo "round $round: $line" >&2
    echo "$line" >>"$results"
  done
done

kill "$pulse_pid" 2>/dev/null
wait "$pulse_pid" 2>/dev/null || true

# ---- All rounds of each setting pooled -------------------------------------------------------
echo
echo "| Setting | Sounds | With a gap | Longest zero run (frames) | Key → sound p50 / p99 / max, round by round |"
echo "|---|---|---|---|---|"
for setting in $settings; do
  name=${setting%%:*}
  awk -v n="$name" -v options_text="${setting#*:}" '$1 == n {
      for (i = 2; i < NF; i += 2) v[$i] = $(i + 1)
      sounds += v["sounds"]; gapped += v["gapped"]; if (v["longest_zero_run"] > longest) longest = v["longest_zero_run"]
      p50 = p50 sep v["onset_p50_ms"]; p99 = p99 sep v["onset_p99_ms"]; mx = mx sep v["onset_max_ms"]; sep = ", " }
    END { printf "| %s (%s) | %d | %d | %d | %s / %s / %s ms |\n", n, options_text == "" ? "alsoft.conf" : options_text, sounds, gapped, longest, p50, p99, mx }' "$results"
done
