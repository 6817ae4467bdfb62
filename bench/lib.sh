# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the bench/measure_*.sh scripts (sourced): a private X display, the X probe, starting
# and stopping Vantorel and Tux Typing, and reading a process's CPU time and memory.
#
# Environment:
#   VANTOREL        the program to measure (default: build/vantorel of this tree); it is started
#                   through tools/launch.sh, as the menu starts the installed game, in a scratch
#                   game folder, so your records are not touched
#   TUXTYPE         Tux Typing (default /usr/games/tuxtype; install it with tools/deps.sh bench)
#   VANTOREL_ENV    extra environment for every start of Vantorel ("NAME=VALUE ...")
#   VANTOREL_ZOOM   the window's zoom factor (1 to 4; see below)
#   VANTOREL_USER   run Vantorel as this user (the script runs as root), in a game folder of its own
#   BENCH_SERVER    the X server: xvfb (default), xorg or xwayland (see bench_start_display)
#   ALSOFT_DRIVERS  OpenAL's output for Vantorel (default: null: OpenAL Soft's null output mixes
#                   as a sound card would and throws the result away; there is no sound card)
# Needs Xvfb and the X11, Xdamage, XTest and xcb headers for the probe: tools/deps.sh bench.

bench_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VANTOREL=${VANTOREL:-$bench_top/build/vantorel}
TUXTYPE=${TUXTYPE:-/usr/games/tuxtype}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
# VANTOREL_ZOOM: the window's factor (設定 > 画面の大きさ, 1 to 4) for every start, kept in the
# scratch game folder's vantorel.ini before the first; unset, the game chooses as on a first start.
VANTOREL_ZOOM=${VANTOREL_ZOOM:-}
# Vantorel's playfield, at the bottom left of its window: its presents land there.
VANTOREL_PLAYFIELD=${VANTOREL_PLAYFIELD:-bottom:$((288 * ${VANTOREL_ZOOM:-1}))x$((98 * ${VANTOREL_ZOOM:-1}))}

bench_scratch=$(mktemp -d)
bench_xvfb=
bench_compositor=
bench_pids=()

bench_cleanup() {
  set +e  # a program that has already gone must not stop the clean-up
  local pid
  for pid in "${bench_pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  # Weston ends its Xwayland; the X servers started by xvfb.sh end after this.
  if [[ -n $bench_compositor ]]; then
    kill "$bench_compositor" 2>/dev/null
    wait "$bench_compositor" 2>/dev/null
  fi
  rm -rf "$bench_scratch"
}
trap bench_cleanup EXIT
source "$bench_top/tests/support/xvfb.sh"

bench_fail() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}

# A display of our own, numbered by the X server itself; exports DISPLAY and sets bench_xvfb to
# the X server's pid. BENCH_SERVER chooses the server:
#   xvfb       Xvfb (the default)
#   xorg       the real X.Org server with its dummy video driver (xserver-xorg-video-dummy): no
#              graphics card, but the server code of a desktop's Xorg
#   xwayland   Xwayland, rootless under the Weston compositor (pixman renderer, shown in a
#              window of a private Xvfb), as a Wayland desktop runs X programs;
#              bench_compositor is Weston's pid
bench_start_display() {
  local number=
  case ${BENCH_SERVER:-xvfb} in
    xvfb|xorg)
      if [[ ${BENCH_SERVER:-xvfb} == xorg ]]; then
        bench_xorg_conf >"$bench_scratch/xorg.conf"
        x_server_start "$bench_scratch/xvfb.log" Xorg -config "$bench_scratch/xorg.conf" \
          -logfile "$bench_scratch/xorg.log" -novtswitch -sharevts || bench_fail "Xorg did not start"
      else
        x_server_start "$bench_scratch/xvfb.log" Xvfb -screen 0 1024x768x24 || bench_fail "Xvfb did not start"
      fi
      bench_xvfb=$XVFB_PID
      number=${XVFB_DISPLAY#:} ;;
    xwayland)
      # Weston draws into a window of a private Xvfb (its X11 back end gives it a keyboard and a
      # pointer, which XTest on Xwayland needs); the programs run on Weston's Xwayland.
      x_server_start "$bench_scratch/host.log" Xvfb -screen 0 1280x1024x24 || bench_fail "Xvfb did not start"
      local host=${XVFB_DISPLAY#:}
      mkdir -p -m 700 "$bench_scratch/runtime"
      DISPLAY=:$host XDG_RUNTIME_DIR=$bench_scratch/runtime weston --backend=x11-backend.so --use-pixman \
        --xwayland --socket=wayland-bench --width=1024 --height=768 --idle-time=0 \
        --log="$bench_scratch/weston.log" >"$bench_scratch/xvfb.log" 2>&1 &
      bench_compositor=$!
      for _ in $(seq 200); do
        number=$(sed -n 's/.*xserver listening on display :\([0-9]*\).*/\1/p' "$bench_scratch/weston.log" 2>/dev/null || true)
        [[ -n $number ]] && break
        sleep 0.05
      done
      [[ -n $number ]] || bench_fail "Weston started no Xwayland (tools/deps.sh bench)"
      # Weston starts Xwayland for the first client and ends it after the last: one client stays.
      DISPLAY=:$number xev -root >/dev/null 2>&1 &
      bench_pids+=($!)
      for _ in $(seq 200); do
        bench_xvfb=$(pgrep -P "$bench_compositor" -x Xwayland || true)
        [[ -n $bench_xvfb ]] && break
        sleep 0.05
      done
      [[ -n $bench_xvfb ]] || bench_fail "Xwayland did not start" ;;
    *) bench_fail "unknown BENCH_SERVER ${BENCH_SERVER} (xvfb, xorg or xwayland)" ;;
  esac
  [[ -n $number ]] || bench_fail "the X server did not start (see tools/deps.sh bench)"
  export DISPLAY=:$number
}

# The X.Org server's configuration for the dummy driver: one 1024 x 768 screen, 24 bits, no
# input devices (the probe types through XTest).
bench_xorg_conf() {
  cat <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1024x768" 63.50 1024 1072 1176 1328 768 771 775 798 -hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1024x768"
  EndSubSection
EndSection
CONF
}

# Builds the probe and the bare Qt windows (bench/CMakeLists.txt) in the build folder of
# $VANTOREL (default build/) and sets XPROBE and BARE_WINDOW.
bench_build_tools() {
  [[ -x $VANTOREL ]] || bench_fail "no program at $VANTOREL (build it first: cmake --build build)"
  local build
  build=$(dirname "$(realpath "$VANTOREL")")
  [[ -f $build/CMakeCache.txt ]] || build=$bench_top/build
  cmake --build "$build" --target xprobe bare_window >"$bench_scratch/tools.log" 2>&1 \
    || { cat "$bench_scratch/tools.log" >&2
         bench_fail "cannot build the X probe in $build (tools/deps.sh bench installs its headers; configure with -DVANTOREL_BENCH=ON)"; }
  XPROBE=$build/bench/xprobe
  BARE_WINDOW=$build/bench/bare_window
}

# bench_start NAME [probe options]: starts a program under the probe and waits for its first
# painted frame. NAME is one of
#   vantorel          through its launcher, in a scratch game folder kept for the whole script
#                     (the first start sets the folder up, as the launcher's first run does)
#   vantorel-direct   the program itself in that folder, without the launcher
#   tuxtype           Tux Typing, -w -ns, with a scratch home kept for the whole script
#   bare              the bare Qt window that repaints on a key release
#   bare-whole, bare-dirty, bare-xcb   the bare Qt windows presenting 60 pictures a second
#                     (bench/bare_window.cpp)
# Sets STARTED_PID, STARTED_WINDOW and STARTED_MS (process start to first painted frame). Extra
# environment comes from BENCH_ENV.
bench_start() {
  local name=$1; shift
  local out=$bench_scratch/start.$RANDOM
  local command region=all folder=$bench_scratch/game as_user=()
  if [[ $name == vantorel* && -n ${VANTOREL_USER:-} ]]; then
    folder=$bench_scratch/game.$VANTOREL_USER
    bench_as_user "$VANTOREL_USER" "$folder"
    as_user=("${BENCH_AS_USER[@]}")
  fi
  case $name in
    vantorel)
      if [[ -n $VANTOREL_ZOOM && ! -e $folder/vantorel.ini ]]; then
        mkdir -p "$folder"
        printf '[Window]\nZoom=%s\n' "$VANTOREL_ZOOM" >"$folder/vantorel.ini"
        [[ -z ${VANTOREL_USER:-} ]] || chown "$VANTOREL_USER:" "$folder/vantorel.ini"
      fi
      command=("${as_user[@]}" "$bench_top/tools/launch.sh" --folder "$folder" --program "$VANTOREL"
               --readme "$bench_top/data/Readme.txt")
      region=$VANTOREL_PLAYFIELD ;;
    vantorel-direct)
      [[ -e $folder/vantorel ]] || bench_fail "vantorel-direct needs a started vantorel first"
      command=("${as_user[@]}" env -C "$folder" "$folder/vantorel")
      region=$VANTOREL_PLAYFIELD ;;
    tuxtype)
      mkdir -p "$bench_scratch/home"
      command=(env HOME="$bench_scratch/home" "$TUXTYPE" -w -ns) ;;
    bare) command=("$BARE_WINDOW") ;;
    bare-whole) command=("$BARE_WINDOW" --widget-whole) ;;
    bare-dirty) command=("$BARE_WINDOW" --dirty-rect) ;;
    bare-xcb) command=("$BARE_WINDOW" --xcb-put) ;;
    *) bench_fail "unknown program $name" ;;
  esac
  local extra=${BENCH_ENV:-}
  [[ $name != vantorel* ]] || extra="${VANTOREL_ENV:-} $extra"
  # shellcheck disable=SC2086
  env $extra "$XPROBE" startup --region "$region" "$@" -- "${command[@]}" >"$out" 2>"$out.err" &
  local probe=$!
  bench_pids+=("$probe")
  for _ in $(seq 400); do
    grep -q '^first_frame_ms' "$out" && break
    kill -0 "$probe" 2>/dev/null || { cat "$out.err" >&2; bench_fail "$name did not start"; }
    sleep 0.025
  done
  grep -q '^first_frame_ms' "$out" || bench_fail "$name painted nothing within 10 s"
  read -r _ STARTED_MS _ STARTED_PID _ STARTED_WINDOW <"$out"
  STARTED_PROBE=$probe
  STARTED_OUT=$out
}

# bench_as_user USER FOLDER: sets BENCH_AS_USER to the command prefix that runs a program as
# USER (run as root), with FOLDER (made, and given to USER) as its home and a runtime folder of
# its own; the scratch folder becomes passable for USER.
bench_as_user() {
  local user=$1 folder=$2
  [[ $(id -u) -eq 0 ]] || bench_fail "only root can run a program as $user"
  id "$user" >/dev/null 2>&1 || bench_fail "no user $user"
  chmod 711 "$bench_scratch"
  mkdir -p "$folder" "$bench_scratch/runtime.$user"
  chown "$user:" "$folder" "$bench_scratch/runtime.$user"
  chmod 700 "$bench_scratch/runtime.$user"
  BENCH_AS_USER=(setpriv --reuid "$user" --regid "$user" --init-groups
                 env HOME="$folder" XDG_RUNTIME_DIR="$bench_scratch/runtime.$user" USER="$user" LOGNAME="$user")
}

# bench_stop: SIGTERM to the last started program, then waits for it; sets STOPPED_STATUS.
bench_stop() {
  kill -TERM "$STARTED_PID" 2>/dev/null
  wait "$STARTED_PROBE" 2>/dev/null
  STOPPED_STATUS=$(awk '$1 == "exit_status" { print $2 }' "$STARTED_OUT")
}

# bench_usage SECONDS [PID]: CPU (percent of one core) and context switches per second of the
# program (default: the last started) and of the X server over the next SECONDS. Sets
# USAGE_CPU, USAGE_SWITCHES, USAGE_X_CPU, USAGE_X_SWITCHES, USAGE_THREADS (the program's thread
# count seen), USAGE_COMPOSITOR_CPU (Weston's, under BENCH_SERVER=xwayland; else empty) and
# prints nothing. BENCH_THREADS=FILE appends the per-thread lines to FILE.
bench_usage() {
  local seconds=$1 pid=${2:-$STARTED_PID} out=$bench_scratch/usage.txt
  local compositor=()
  if [[ -n $bench_compositor ]]; then
    compositor=(--pid "$bench_compositor")
    # Weston restarts Xwayland when it has ended: measure the one running now.
    bench_xvfb=$(pgrep -P "$bench_compositor" -x Xwayland || true)
  fi
  kill -0 "$pid" 2>/dev/null || bench_fail "the program $pid has ended (see $bench_scratch)"
  [[ -n $bench_xvfb ]] && kill -0 "$bench_xvfb" 2>/dev/null || bench_fail "the X server has ended"
  "$XPROBE" usage --pid "$pid" --pid "$bench_xvfb" "${compositor[@]}" --seconds "$seconds" --threads >"$out"
  read -r USAGE_CPU USAGE_SWITCHES USAGE_THREADS < <(awk -v p="$pid" '$1 == "pid" && $2 == p { print $4, $6, $8 }' "$out") || true
  read -r USAGE_X_CPU USAGE_X_SWITCHES < <(awk -v p="$bench_xvfb" '$1 == "pid" && $2 == p { print $4, $6 }' "$out") || true
  [[ -n ${USAGE_CPU:-} && -n ${USAGE_X_CPU:-} ]] || bench_fail "no CPU figures for $pid and the X server $bench_xvfb"
  USAGE_COMPOSITOR_CPU=$(awk -v p="$bench_compositor" 'p != "" && $1 == "pid" && $2 == p { print $4 }' "$out")
  if [[ -n ${BENCH_THREADS:-} ]]; then
    awk -v p="$pid" '$1 == "pid" { mine = $2 == p } mine && $1 == "thread"' "$out" >>"$BENCH_THREADS"
  fi
}

# bench_while_typing SECONDS COMMAND...: runs COMMAND while the probe types a random letter 4
# times a second into the last started window, from half a second before it until it ends.
bench_while_typing() {
  local seconds=$1; shift
  "$XPROBE" type --window "$STARTED_WINDOW" --seconds "$(awk -v s="$seconds" 'BEGIN { print s + 1 }')" --rate 4 >/dev/null &
  local typist=$!
  sleep 0.5
  "$@"
  wait "$typist"
}

# bench_figure FILE NAME FIELD: "MEDIAN (MIN-MAX)" of FIELD over the lines of FILE that start with
# NAME and go on in "FIELD VALUE" pairs.
bench_figure() {
  awk -v n="$2" -v f="$3" '$1 == n { for (i = 2; i < NF; i += 2) if ($i == f) print $(i + 1) }' "$1" | bench_summary
}

# Run time of each thread of a process: "TID NANOSECONDS" lines.
bench_thread_ns() {
  local task
  for task in /proc/"$1"/task/*; do
    [[ -r $task/schedstat ]] && echo "${task##*/} $(read -r ns _ <"$task/schedstat" && echo "$ns")"
  done 2>/dev/null
}

# bench_cpu_percent PID SECONDS: share of one core used over the next SECONDS: the growth of each
# thread's run time, a thread that starts meanwhile counting from 0. (A thread that ends
# meanwhile takes its share with it: the sum over the live threads would go down.)
bench_cpu_percent() {
  local before=$bench_scratch/cpu.before after=$bench_scratch/cpu.after t0 t1
  t0=$(date +%s.%N); bench_thread_ns "$1" >"$before"
  sleep "$2"
  t1=$(date +%s.%N); bench_thread_ns "$1" >"$after"
  awk -v t0="$t0" -v t1="$t1" 'NR == FNR { start[$1] = $2; next } { used += $2 - start[$1] }
    END { printf "%.2f\n", 100 * used / 1e9 / (t1 - t0) }' "$before" "$after"
}

# Peak resident size of a process in MiB.
bench_peak_rss_mib() {
  awk '/^VmHWM:/ { printf "%.1f\n", $2 / 1024 }' "/proc/$1/status"
}

# bench_vantorel_start GAME: arms the typing (u) or hitting (a) game from the menu and starts it
# with Space. The menu bar is opened with a click and the items chosen by their access keys.
bench_vantorel_start() {
  xdotool mousemove --window "$STARTED_WINDOW" 20 8 click 1
  sleep 0.3
  xdotool mousemove --window "$STARTED_WINDOW" 150 140
  "$XPROBE" key --window "$STARTED_WINDOW" "$1" s >/dev/null
  sleep 0.3
  "$XPROBE" key --window "$STARTED_WINDOW" space >/dev/null
  sleep 0.3
}

# bench_vantorel_sound_off: unchecks 設定 > 効果音を鳴らす with the mouse and the keyboard, as a
# player would; the sound device closes, and with it OpenAL's mixer thread (checked).
bench_vantorel_sound_off() {
  local threads_before threads_after
  threads_before=$(ls "/proc/$STARTED_PID/task" | wc -l)
  xdotool mousemove --window "$STARTED_WINDOW" 85 8 click 1
  sleep 0.3
  "$XPROBE" key --window "$STARTED_WINDOW" Down Return >/dev/null
  sleep 0.5
  xdotool mousemove --window "$STARTED_WINDOW" 150 140
  threads_after=$(ls "/proc/$STARTED_PID/task" | wc -l)
  [[ $threads_after -lt $threads_before ]] \
    || bench_fail "switching the sound off closed no sound thread ($threads_before threads, then $threads_after)"
}

# bench_tuxtype_start: Fish Cascade, easy, the first word list, from Tux Typing's main menu.
bench_tuxtype_start() {
  # Its menu is up once the splash has gone (the caller waits for that).
  local _
  for _ in 1 2 3; do
    "$XPROBE" key --window "$STARTED_WINDOW" Return >/dev/null
    sleep 1
  done
}

# Median of the numbers on standard input.
bench_median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# "MEDIAN (MIN-MAX)" of the numbers on standard input, to three significant digits; the median
# alone for one number.
bench_summary() {
  sort -g | awk '{ v[NR] = $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          if (NR == 1) printf "%.3g\n", m; else printf "%.3g (%.3g-%.3g)\n", m, v[1], v[NR] }'
}
