#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sound under load: gaps inside the game's sounds, and the delay from a key to its sound, through
# a real sound server while the machine is kept busy.
#
#   bench/measure_sound.sh [ROUNDS] [SECONDS]   (defaults 1 and 59; environment: see bench/lib.sh)
#
# A private PulseAudio with a null sink, started and stopped here, its threads at the priorities
# a desktop's RTKit gives them (SOUND_SERVER=pipewire: a private PipeWire, see below); the game through its launcher under a private Xvfb, with OpenAL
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
#
# As a normal user (run as root): an ITEM "as=USER" runs that setting's game as USER, and
# SERVER_USER=USER the sound server, in folders of their own; USER needs no rights of its own
# (a missing one is made: useradd --system). Such a run needs RealtimeKit, which gives a desktop
# user's programs their real-time priority: the machine's own on its system bus, or where there
# is no system bus, a private one started and stopped here (a dbus-daemon on a socket in /tmp,
# given to every program through DBUS_SYSTEM_BUS_ADDRESS; polkitd, with a rule file in
# /etc/polkit-1/rules.d that grants those users RealtimeKit's two actions, as a desktop session
# is granted them, removed at the end; rtkit-daemon; Debian's packages dbus-daemon, polkitd and
# rtkit). For example, the game as root and as a user, side by side, the server as the user:
#   SERVER_USER=vantorel-bench SETTINGS="root: user:as=vantorel-bench" bench/measure_sound.sh 3
# SOUND_SERVER=pipewire: a private PipeWire instead (pipewire, its session manager WirePlumber on
# a private session bus, and pipewire-pulse, through which the null sink is made and the game and
# parec connect; Debian's pipewire, pipewire-pulse and wireplumber).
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

# ---- The users, and RealtimeKit for them -----------------------------------------------------
users=${SERVER_USER:-}
for setting in $settings; do
  for item in ${setting#*:}; do
    item=${item//,/ }
    for word in $item; do [[ $word != as=* ]] || users="$users ${word#as=}"; done
  done
done
users=$(tr ' ' '\n' <<<"$users" | sed '/^$/d' | sort -u | paste -sd ' ')
bus_folder= polkit_rule=
sound_cleanup() {
  bench_cleanup
  [[ -z $polkit_rule ]] || rm -f "$polkit_rule"
  [[ -z $bus_folder ]] || rm -rf "$bus_folder"
}
trap sound_cleanup EXIT
realtimekit_answers() {
  dbus-send --system --print-reply --dest=org.freedesktop.RealtimeKit1 /org/freedesktop/RealtimeKit1 \
    org.freedesktop.DBus.Properties.Get string:org.freedesktop.RealtimeKit1 string:MaxRealtimePriority >/dev/null 2>&1
}
# A name on the system bus, waited for up to 5 s.
bus_name_waited() {
  local _
  for _ in $(seq 100); do
    dbus-send --system --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
      "string:$1" 2>/dev/null | grep -q 'boolean true' && return 0
    sleep 0.05
  done
  return 1
}
if [[ -n $users ]]; then
  [[ $(id -u) -eq 0 ]] || bench_fail "running as other users ($users) needs root"
  for user in $users; do
    if ! id "$user" >/dev/null 2>&1; then
      useradd --system --no-create-home --user-group --shell /usr/sbin/nologin "$user"
      echo "measure_sound.sh: made the user $user (userdel $user removes it)" >&2
    fi
  done
  if dbus-send --system --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId >/dev/null 2>&1; then
    realtimekit_answers || bench_fail "the system bus has no RealtimeKit (Debian's rtkit package)"
    echo "measure_sound.sh: the machine's RealtimeKit serves $users" >&2
  else
    for tool in dbus-daemon dbus-send /usr/libexec/rtkit-daemon /usr/lib/polkit-1/polkitd; do
      command -v "$tool" >/dev/null || bench_fail "$tool is missing (tools/deps.sh bench)"
    done
    bus_folder=$(mktemp -d /tmp/vantorel-bench-bus.XXXXXX)
    chmod 755 "$bus_folder"
    cat >"$bus_folder/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$bus_folder/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/><allow own="*"/><allow send_destination="*"/><allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --nofork --nopidfile --config-file="$bus_folder/bus.conf" >"$bus_folder/bus.log" 2>&1 &
    bench_pids+=($!)
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$bus_folder/system_bus_socket
    bus_name_waited org.freedesktop.DBus || { cat "$bus_folder/bus.log" >&2; bench_fail "the private system bus did not start"; }
    polkit_rule=/etc/polkit-1/rules.d/60-vantorel-bench-$$.rules
    {
      echo "// Written by Vantorel's bench/measure_sound.sh for its run, removed at its end."
      echo "polkit.addRule(function(action, subject) {"
      echo "    var users = \"$users\".split(\" \");"
      echo "    if (action.id.indexOf(\"org.freedesktop.RealtimeKit1.\") == 0 && users.indexOf(subject.user) >= 0)"
      echo "        return polkit.Result.YES;"
      echo "});"
    } >"$polkit_rule"
    /usr/lib/polkit-1/polkitd --no-debug >"$bus_folder/polkit.log" 2>&1 &
    bench_pids+=($!)
    bus_name_waited org.freedesktop.PolicyKit1 || { cat "$bus_folder/polkit.log" >&2; bench_fail "polkitd did not start"; }
    # rtkit-daemon limits its own file sizes to 0: its log goes through a pipe.
    /usr/libexec/rtkit-daemon --stderr 2> >(cat >"$bus_folder/rtkit.log") &
    bench_pids+=($!)
    bus_name_waited org.freedesktop.RealtimeKit1 && realtimekit_answers \
      || { cat "$bus_folder/rtkit.log" >&2; bench_fail "rtkit-daemon did not start"; }
    echo "measure_sound.sh: RealtimeKit on a private system bus ($DBUS_SYSTEM_BUS_ADDRESS) serves $users" >&2
  fi
fi

# ---- The private sound server --------------------------------------------------------------
pulse=$bench_scratch/pulse
mkdir -p -m 700 "$pulse/runtime" "$pulse/home"
server_as=()
if [[ -n ${SERVER_USER:-} ]]; then
  # The server's socket must be reachable for the other users' programs (auth-anonymous).
  bench_as_user "$SERVER_USER" "$pulse/home"
  server_as=("${BENCH_AS_USER[@]}")
  chown -R "$SERVER_USER:" "$pulse"
  chmod 711 "$pulse"
fi
server_env=(env HOME="$pulse/home" XDG_RUNTIME_DIR="$pulse/runtime")
# server_start NAME COMMAND...: one program of the sound server, as SERVER_USER where set.
server_pids=()
server_start() {
  local name=$1; shift
  "${server_as[@]}" "${server_env[@]}" "$@" >"$pulse/$name.log" 2>&1 &
  server_pids+=($!)
  bench_pids+=($!)
}
if [[ ${SOUND_SERVER:-pulseaudio} == pipewire ]]; then
  # PipeWire as a desktop runs it: the daemon, its session manager WirePlumber (which links the
  # streams to the sink, and needs a session bus: a private one here) and pipewire-pulse, the
  # PulseAudio protocol that OpenAL Soft and parec speak; the null sink is made through it. Each
  # raises its own data threads, as root itself, as a user through RealtimeKit (module-rt).
  for tool in pipewire wireplumber pipewire-pulse dbus-daemon; do
    command -v "$tool" >/dev/null || bench_fail "$tool is missing (tools/deps.sh bench)"
  done
  server_start session-bus dbus-daemon --session --nofork --nopidfile --address="unix:path=$pulse/session_bus"
  for _ in $(seq 100); do [[ -S $pulse/session_bus ]] && break; sleep 0.05; done
  server_env+=(DBUS_SESSION_BUS_ADDRESS="unix:path=$pulse/session_bus")
  server_start pipewire pipewire
  for _ in $(seq 100); do [[ -S $pulse/runtime/pipewire-0 ]] && break; sleep 0.05; done
  server_start wireplumber wireplumber
  server_start pipewire-pulse pipewire-pulse
  export PULSE_SERVER=unix:$pulse/runtime/pulse/native
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl info >/dev/null 2>&1 || { cat "$pulse"/*.log >&2; bench_fail "PipeWire did not start"; }
  chmod 711 "$pulse/runtime" "$pulse/runtime/pulse"
  pactl load-module module-null-sink sink_name=bench format=float32le rate=44100 channels=2 >/dev/null
  pactl set-default-sink bench
  sleep 1
  kill -0 "${server_pids[2]}" 2>/dev/null || { cat "$pulse/wireplumber.log" >&2; bench_fail "WirePlumber ended"; }
else
  cat >"$pulse/server.pa" <<PA
load-module module-null-sink sink_name=bench format=float32le rate=44100 channels=2
load-module module-native-protocol-unix auth-anonymous=1 socket=$pulse/native
set-default-sink bench
PA
  # As on a desktop, where RTKit grants them: the server's sink thread at real-time priority
  # (SCHED_RR 5, PulseAudio's default realtime-priority), its main thread at nice -11.
  server_env+=(PULSE_RUNTIME_PATH="$pulse/runtime")
  server_start server pulseaudio -n -F "$pulse/server.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --realtime=yes --high-priority=yes --log-target=stderr
  export PULSE_SERVER=unix:$pulse/native
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl info >/dev/null 2>&1 || { cat "$pulse/server.log" >&2; bench_fail "PulseAudio did not start"; }
fi
server_tasks() {
  local pid
  for pid in "${server_pids[@]}"; do ls -d /proc/"$pid"/task/* 2>/dev/null; done
}
# Say what the server's threads got: without the right to real-time priority (not root, no
# RLIMIT_RTPRIO, no RTKit) they stay at normal priority, unlike a desktop's.
for task in $(server_tasks); do
  echo "sound server thread $(<"$task/comm"): $(chrt -p "${task##*/}" | sed -n 's/.*policy: //p;s/.*priority: /priority /p' | paste -sd ' ') nice $(awk '{print $19}' "$task/stat")" >&2
done
# SERVER_ALL_RT=1: every thread of the server (its main thread too) and the recorder at SCHED_RR 5,
# which no desktop does: whatever gaps remain then come from outside the programs' priorities
# (a virtual machine's CPUs taken away by its host, say).
if [[ -n ${SERVER_ALL_RT:-} ]]; then
  for task in $(server_tasks); do chrt -r -p 5 "${task##*/}"; done
fi
grep -q -E 'SCHED_(RR|FIFO)' <(for task in $(server_tasks); do chrt -p "${task##*/}"; done) ||
  echo "measure_sound.sh: the sound server's threads are not real-time (as on a desktop they would be)" >&2

bench_start_display
bench_build_tools
here=$(cd "$(dirname "$0")" && pwd)

# ---- One run: a game typed into under load, recorded -----------------------------------------
# run NAME SETTING: prints "NAME sounds N missing N gapped N ... onset_max_ms X". SETTING is a
# comma-separated list of a program path and OpenAL Soft options.
run() {
  local name=$1 options_text=$2 out=$bench_scratch/run.$1 item program=$VANTOREL options=() user=
  mkdir -p "$out"
  for item in ${options_text//,/ }; do
    if [[ $item == /* ]]; then
      program=$item
    elif [[ $item == as=* ]]; then
      user=${item#as=}
    else
      options+=("$item")
    fi
  done
  if [[ ${#options[@]} -gt 0 ]]; then
    printf '[general]\n' >"$out/alsoft.conf"
    printf '%s\n' "${options[@]}" >>"$out/alsoft.conf"
    export ALSOFT_CONF=$out/alsoft.conf
  else
    unset ALSOFT_CONF
  fi
  VANTOREL=$program VANTOREL_USER=$user bench_start vantorel
  bench_vantorel_start u
  # The game's threads at real-time priority now (its sound threads, if they were raised).
  local task rt_threads=0
  for task in /proc/"$STARTED_PID"/task/*; do
    chrt -p "${task##*/}" 2>/dev/null | grep -q SCHED_RR && rt_threads=$((rt_threads + 1))
  done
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
  echo "$name $(python3 "$here/sound_check.py" analyse "$out/samples" "$out/timing" "$out/keys" "$out/steal") steal_ticks $steal rt_threads $rt_threads"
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

kill "${server_pids[@]}" 2>/dev/null
wait "${server_pids[@]}" 2>/dev/null || true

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
