#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The .deb on a clean system. Builds the package as a distribution does (packaging/distro-build.sh,
# on a build machine whose fontconfig has no Japanese font, as a distribution's has none: the
# font is only a run-time dependency), makes a minimal Debian 12 with debootstrap from the archive
# this machine's own apt sources name, installs the .deb there with apt (only its Depends come
# along) and then, as a normal user of that system under an Xvfb of its own:
#   - starts the installed command (first offscreen, before any tool of this check is installed);
#   - checks that the Japanese and the English text are drawn: the window differs from the one
#     the same game draws when its fontconfig has no Japanese font (Japanese: every caption a
#     box) or no font at all (English), and it says whether it is the one drawn with the
#     system's whole font configuration;
#   - plays one typing game with xdotool to its result;
#   - finds Best.dat and History.sqlite in ~/.local/share/vantorel/ and reads them.
# It prints what it saw and exits non-zero on any fault. Needs root (debootstrap, chroot, mounts
# in a namespace of its own), debootstrap, sqlite3 and the build's packages; takes minutes.
#
# Usage: packaging/clean-install.sh [--reuse-build] WORK_DIR
#   --reuse-build      installs the .deb that WORK_DIR/distro/build holds from an earlier run
#   WORK_DIR/distro/   distro-build.sh's folder (the build, the .deb)
#   WORK_DIR/base/     the debootstrapped system, kept for the next run (remove it for a new one)
#   WORK_DIR/system/   a fresh copy of base/ that the package is installed into, on every run
#   WORK_DIR/shots/    the windows compared, as X window dumps
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
self=$source_dir/packaging/clean-install.sh
player=player
screen=1024x768x24

fail() {
  echo "FAIL: $*"
  exit 1
}

# ---- Inside a mount and PID namespace of our own: every mount and process ends with it. ----
# "--in-namespace WORK" installs; then "--in-namespace WORK offline" runs the game in a network
# namespace of its own too, so that its X server and clients meet no other on the machine (X's
# abstract sockets are per network namespace, not per file system).
if [[ ${1:-} == --in-namespace ]]; then
  work=$2
  system=$work/system
  deb=$(cd "$work/distro/build" && ls vantorel_*.deb | head -n1)

  # As root inside the system; as the player, with a plain environment.
  as_root() { chroot "$system" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
  player_env=("HOME=/home/$player" "USER=$player" PATH=/usr/local/bin:/usr/bin:/bin:/usr/games LANG=C.UTF-8
              ALSOFT_DRIVERS=null)
  as_player() { chroot --userspec="$player:$player" "$system" /usr/bin/env -i "${player_env[@]}" "$@"; }
  # player_in_background ARGS...: the same, in the background; its PID in $game (chroot, env,
  # the launcher each turn into the next, so it is the game's own PID).
  player_in_background() {
    chroot --userspec="$player:$player" "$system" /usr/bin/env -i "${player_env[@]}" "$@" &
    game=$!
  }
  installed() { as_root dpkg-query -W -f='${binary:Package}\n' | sort; }
  player_runtime() { echo "/run/user/$(as_root id -u "$player")"; }

  # The system set up with the package, its user, and the check's tools.
  install_phase() {
    mount -t proc proc "$system/proc"
    mount -t tmpfs -o mode=1777 shm "$system/dev/shm"
    mount --bind /dev/pts "$system/dev/pts"
    cp /etc/resolv.conf "$system/etc/resolv.conf"

    echo "== apt in the clean system"
    as_root apt-get update -qq
    installed >"$work/packages.base"
    cp "$work/distro/build/$deb" "$system/tmp/$deb"
    echo "Depends: $(dpkg-deb -f "$system/tmp/$deb" Depends)"
    as_root apt-get install -y -qq --no-install-recommends "/tmp/$deb" >"$work/apt-install.log" 2>&1 \
      || { tail -n 20 "$work/apt-install.log"; fail "apt could not install $deb"; }
    installed >"$work/packages.game"
    local brought
    brought=$(comm -13 "$work/packages.base" "$work/packages.game")
    echo "ok   apt installed $deb and $(($(wc -l <<<"$brought") - 1)) packages with it"
    echo "     fonts among them: $(grep '^fonts-' <<<"$brought" | tr '\n' ' ')"

    as_root useradd --create-home --shell /bin/bash "$player"
    as_root install -d -m 0700 -o "$player" -g "$player" "$(player_runtime)"
    player_env+=("XDG_RUNTIME_DIR=$(player_runtime)")
    echo "ok   user $player ($(as_player id))"
    echo "     $(as_player vantorel --version | head -n1)"

    # The game with nothing but the package and its Depends: offscreen, ended by SIGTERM.
    player_in_background QT_QPA_PLATFORM=offscreen XDG_DATA_HOME=/tmp/offscreen-check vantorel \
      >"$work/offscreen.log" 2>&1
    sleep 3
    kill -0 "$game" 2>/dev/null || { cat "$work/offscreen.log"; fail "the installed game did not start offscreen"; }
    kill -TERM "$game"
    wait "$game" || { cat "$work/offscreen.log"; fail "the installed game did not end with status 0 on SIGTERM"; }
    local program missing
    program=$(as_root dpkg -L vantorel | grep '/vantorel/vantorel$')
    missing=$(as_root sh -c "ldd $program /usr/lib/*/qt6/plugins/platforms/*.so" | grep 'not found' || true)
    [[ -z $missing ]] || fail "libraries the package's Depends do not bring: $missing"
    echo "ok   started offscreen as $player and ended on SIGTERM with status 0; every library of $program found"

    # The tools of this check come after: Xvfb and xdotool, no recommends. A font they brought
    # would spoil the check of the text.
    as_root apt-get install -y -qq --no-install-recommends xvfb xdotool >"$work/apt-tools.log" 2>&1 \
      || { tail -n 20 "$work/apt-tools.log"; fail "apt could not install xvfb and xdotool"; }
    installed >"$work/packages.tools"
    local tools_brought
    tools_brought=$(comm -13 "$work/packages.game" "$work/packages.tools")
    echo "ok   check tools installed: $(wc -l <<<"$tools_brought") packages (xvfb, xdotool and theirs)"
    ! grep -q '^fonts-' <<<"$tools_brought" || fail "the check's tools brought a font: $tools_brought"
  }

  if [[ ${3:-} != offline ]]; then
    install_phase
    exec unshare --net bash ${CLEAN_INSTALL_TRACE:+-x} "$self" --in-namespace "$work" offline
  fi
  player_env+=("XDG_RUNTIME_DIR=$(player_runtime)")

  # Xvfb, as the player, its screen also kept in a file (-fbdir) that is read from outside.
  install -d -m 1777 "$system/tmp/.X11-unix"
  mkdir -p "$system/tmp/fb"
  chroot "$system" chown "$player:" /tmp/fb
  : >"$work/display"
  player_in_background Xvfb -displayfd 3 -noreset -nolisten tcp -br -screen 0 "$screen" -fbdir /tmp/fb \
    3>"$work/display" >"$work/xvfb.log" 2>&1
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
  [[ -s $work/display ]] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
  player_env+=("DISPLAY=:$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb)
  framebuffer=$system/tmp/fb/Xvfb_screen0

  game=
  # start_game NAME ENV... -- ARGS...: starts the installed command as the player and waits for
  # its window (WINDOW, its geometry in X Y WIDTH HEIGHT) to stand still.
  start_game() {
    local name=$1 env=()
    shift
    while [[ $1 != -- ]]; do env+=("$1"); shift; done
    shift
    player_in_background "${env[@]}" vantorel "$@" >"$work/game-$name.log" 2>&1
    WINDOW=
    for _ in $(seq 100); do
      WINDOW=$(as_player xdotool search --onlyvisible --name '^Vantorel' 2>/dev/null | head -n1) || true
      [[ -n $WINDOW ]] && break
      kill -0 "$game" 2>/dev/null || break
      sleep 0.1
    done
    [[ -n $WINDOW ]] || { cat "$work/game-$name.log"; fail "$name: the game showed no window"; }
    eval "$(as_player xdotool getwindowgeometry --shell "$WINDOW")"
    sleep 2
  }
  stop_game() {
    kill -TERM "$game"
    wait "$game" || { cat "$work/game-$1.log"; fail "$1: the game did not end with status 0 on SIGTERM"; }
  }
  # shoot NAME: the window's pixels, from the screen's file, into shots/NAME (raw rows).
  shoot() {
    local header
    # shellcheck disable=SC2207
    header=($(od -An -v -N100 -tu4 --endian=big "$framebuffer"))
    local data=$((header[0] + header[19] * 12)) line=${header[12]} pixel=$((header[11] / 8)) row
    for ((row = Y; row < Y + HEIGHT; row++)); do
      dd if="$framebuffer" iflag=skip_bytes,count_bytes bs=64K status=none \
        skip=$((data + row * line + X * pixel)) count=$((WIDTH * pixel))
    done >"$work/shots/$1"
    echo "     $1: window $WIDTH x $HEIGHT at $X,$Y, \"$(as_player xdotool getwindowname "$WINDOW")\""
  }

  # Fontconfig files with the system's rules but without the faces the text needs: the same
  # game's window drawn without them (its text as boxes), to compare with.
  without_fonts() {
    printf '%s\n' '<?xml version="1.0"?>' '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">' \
      '<fontconfig>' "${@:2}" '  <include ignore_missing="yes">/etc/fonts/conf.d</include>' \
      "  <cachedir>/tmp/fc-$1</cachedir>" '</fontconfig>' >"$system/tmp/$1.conf"
  }
  without_fonts no-japanese-font '  <dir>/usr/share/fonts/truetype/dejavu</dir>'
  without_fonts no-font
  mkdir -p "$work/shots"
  echo "== the text, as the player's window shows it"
  shots=(
    "ja|XDG_DATA_HOME=/tmp/check-ja|"
    "ja-system-fonts|XDG_DATA_HOME=/tmp/check-ja-system FONTCONFIG_FILE=/etc/fonts/fonts.conf|"
    "ja-no-japanese-font|XDG_DATA_HOME=/tmp/check-ja-none FONTCONFIG_FILE=/tmp/no-japanese-font.conf|"
    "en|XDG_DATA_HOME=/tmp/check-en|--language en"
    "en-system-fonts|XDG_DATA_HOME=/tmp/check-en-system FONTCONFIG_FILE=/etc/fonts/fonts.conf|--language en"
    "en-no-font|XDG_DATA_HOME=/tmp/check-en-none FONTCONFIG_FILE=/tmp/no-font.conf|--language en"
  )
  for row in "${shots[@]}"; do
    IFS='|' read -r name env args <<<"$row"
    # shellcheck disable=SC2086
    start_game "$name" $env -- $args
    shoot "$name"
    stop_game "$name"
  done
  faults=0
  for language in ja en; do
    without=$language-no-japanese-font
    [[ $language == en ]] && without=en-no-font
    # The method itself: with every font of the system the window must differ from the boxes.
    if cmp -s "$work/shots/$language-system-fonts" "$work/shots/$without"; then
      echo "FAIL $language: even with the system's whole font configuration the text is boxes"
      faults=$((faults + 1))
    fi
    if cmp -s "$work/shots/$language" "$work/shots/$without"; then
      echo "FAIL $language: the text is drawn as boxes (the window is the one drawn without the font)"
      faults=$((faults + 1))
    else
      echo "ok   $language: the text is drawn, not as boxes (the window differs from the one drawn without the font)"
    fi
    if cmp -s "$work/shots/$language" "$work/shots/$language-system-fonts"; then
      echo "     $language: the same pixels as with the system's whole font configuration"
    else
      echo "     $language: other pixels than with the system's whole font configuration"
    fi
  done

  echo "== one typing game, played with xdotool"
  folder=$system/home/$player/.local/share/vantorel
  start_game play --
  as_player xdotool windowfocus --sync "$WINDOW"
  # Game menu, the typing game, start; Space starts the 61-second game.
  as_player xdotool key --delay 300 alt+g u s
  sleep 0.5
  as_player xdotool key space
  started=$SECONDS
  # The letters on show are not read from the screen: every letter is typed in turn, so some
  # score and the others cost a point, until the result.
  while ((SECONDS - started < 64)); do
    as_player xdotool type --delay 120 abcdefghijklmnopqrstuvwxyz
  done
  stored=
  for _ in $(seq 100); do
    stored=$(sqlite3 -readonly "$folder/History.sqlite" 'SELECT count(*) FROM games' 2>/dev/null) || true
    [[ ${stored:-0} -gt 0 ]] && break
    sleep 0.1
  done
  echo "     caption after the game: \"$(as_player xdotool getwindowname "$WINDOW")\""
  stop_game play
  [[ -f $folder/Best.dat ]] || fail "no Best.dat in ~/.local/share/vantorel/"
  [[ -f $folder/History.sqlite ]] || fail "no History.sqlite in ~/.local/share/vantorel/"
  echo "ok   ~/.local/share/vantorel/ holds: $(cd "$folder" && ls | tr '\n' ' ')"
  echo "     owners: $(as_root sh -c "cd /home/$player/.local/share/vantorel && stat -c '%n %U' Best.dat History.sqlite vantorel.ini" | paste -sd, -)"
  read -r typing hitting < <(od -An -t d4 --endian=little "$folder/Best.dat")
  echo "     Best.dat: typing $typing, hitting $hitting"
  [[ ${stored:-0} -eq 1 ]] || fail "History.sqlite holds ${stored:-no} games, not 1"
  sqlite3 -readonly "$folder/History.sqlite" \
    "SELECT 'History.sqlite: ' || game || ' game, count ' || count || ', best before ' || best_before
       || ', new best ' || new_best || ', ' || (SELECT count(*) FROM letters WHERE game_id = id)
       || ' letters stood, ' || (SELECT coalesce(sum(typed), 0) FROM letters WHERE game_id = id)
       || ' typed, ' || (SELECT coalesce(sum(times), 0) FROM wrong_keys WHERE game_id = id)
       || ' wrong keys' FROM games" | sed 's/^/     /'
  echo "ok   the typing game ran to its result and was stored"
  exit $((faults > 0))
fi

# ---- Outside: the build, the base system, its fresh copy; then the rest in a namespace. ----
reuse_build=
[[ ${1:-} == --reuse-build ]] && { reuse_build=yes; shift; }
[[ $# -eq 1 ]] || { echo "usage: $0 [--reuse-build] WORK_DIR" >&2; exit 2; }
[[ $(id -u) -eq 0 ]] || { echo "$0: needs root (debootstrap, chroot, mounts)" >&2; exit 2; }
for tool in debootstrap sqlite3 unshare dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "$0: needs $tool (tools/deps.sh bench installs it)" >&2; exit 2; }
done
mkdir -p "$1"
work=$(cd "$1" && pwd)

# The archive of Debian 12 and its security updates, as this machine's apt sources name them.
archive() {
  apt-get indextargets --format '$(REPO_URI)' "LABEL: $1" "RELEASE: $2" 'IDENTIFIER: Packages' | head -n1
}
mirror=$(archive Debian bookworm)
[[ -n $mirror ]] || fail "this machine's apt sources name no Debian 12 (bookworm) archive"
security=$(archive Debian-Security bookworm-security)
updates=$(archive Debian bookworm-updates)
echo "== archive: $mirror${security:+ (security: $security)}"

if [[ -z $reuse_build ]]; then
  echo "== the distribution's build (packaging/distro-build.sh), with no Japanese font at build time"
  build_fonts=$work/build-fonts.conf
  printf '%s\n' '<?xml version="1.0"?>' '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">' \
    '<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir></fontconfig>' >"$build_fonts"
  FONTCONFIG_FILE=$build_fonts "$source_dir/packaging/distro-build.sh" "$work/distro" >"$work/distro-build.log" 2>&1 \
    || { tail -n 30 "$work/distro-build.log"; fail "packaging/distro-build.sh failed (log: $work/distro-build.log)"; }
  grep -E '^(ok|PASS|Vantorel)' "$work/distro-build.log" | sed 's/^/     /'
  (cd "$work/distro/build" && rm -f vantorel_*.deb && cpack -G DEB >/dev/null)
fi
compgen -G "$work/distro/build/vantorel_*.deb" >/dev/null || fail "no .deb in $work/distro/build"
echo "ok   $(cd "$work/distro/build" && ls vantorel_*.deb)"

if [[ ! -f $work/base/.debootstrap-complete ]]; then
  echo "== debootstrap --variant=minbase bookworm (minutes)"
  rm -rf "$work/base" "$work/base.tmp"
  debootstrap --variant=minbase bookworm "$work/base.tmp" "$mirror" >"$work/debootstrap.log" 2>&1 \
    || { tail -n 20 "$work/debootstrap.log"; fail "debootstrap failed"; }
  touch "$work/base.tmp/.debootstrap-complete"
  mv "$work/base.tmp" "$work/base"
fi
echo "== a fresh copy of the minimal Debian 12 in $work/system"
rm -rf "$work/system"
cp -a "$work/base" "$work/system"
{
  echo "deb $mirror bookworm main"
  [[ -z $updates ]] || echo "deb $updates bookworm-updates main"
  [[ -z $security ]] || echo "deb $security bookworm-security main"
} >"$work/system/etc/apt/sources.list"

unshare --mount --pid --fork --mount-proc bash ${CLEAN_INSTALL_TRACE:+-x} "$self" --in-namespace "$work" \
  || fail "the package on the clean system: see above"
echo PASS

