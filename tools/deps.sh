#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian/Ubuntu packages a purpose needs, when any is missing.
# Usage: tools/deps.sh run|test|bench
set -euo pipefail

# Qt SQL's SQLite driver keeps the history of games (the history opens its files through SQLite's
# own interface too: libsqlite3-dev); Qt Charts draws the results window (its CMake package needs
# Qt OpenGL's, which Debian ships apart); xkbcommon reads the X keyboard's layout.
# Qt's Linguist tools (lupdate, lrelease and their CMake package) compile the translations, which
# are built into the program. fontconfig's headers: the game keeps the folders of its fonts.
# libdbus asks RealtimeKit for the sound threads' priority.
run_packages=(build-essential cmake pkg-config qt6-base-dev libgl-dev libopenal-dev libopenal1 fonts-ipafont-gothic
              libqt6sql6-sqlite libsqlite3-dev qt6-charts-dev libqt6opengl6-dev libxkbcommon-x11-dev libxcb1-dev
              qt6-tools-dev qt6-l10n-tools libfontconfig-dev libdbus-1-dev)
# The packaging checks: the validators, help2man and man for the man page, dpkg-dev (cpack's
# dpkg-shlibdeps, dpkg-buildflags) and lintian for the .deb, fontconfig's tools for the
# packager's build test. Qt's Wayland platform plugin (qt6-wayland, which the package
# recommends), so that the start-up without a display is tested with it too. dbus-daemon gives
# the sound's RealtimeKit test a private bus.
test_packages=("${run_packages[@]}" libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils openbox
               clang clang-format-14 libclang-rt-dev desktop-file-utils appstream help2man man-db dpkg-dev lintian
               fontconfig qt6-wayland dbus-daemon)
# The measurement scripts in bench/: X11 headers for their probe, process statistics, perf and
# Python for the profile (bench/profile.sh), the X servers of a desktop (X.Org with its dummy
# driver; Xwayland under a headless Weston) for bench/measure_servers.sh, and the peer game Tux
# Typing to measure side by side; the sqlite3 tool (and bc) for the large histories of
# bench/measure_history_copies.sh; for bench/measure_sound.sh a private PulseAudio with its
# recorder (parec), and stress-ng to keep the machine busy; for its runs as a normal user
# RealtimeKit on a private system bus (rtkit, polkitd; dbus-daemon comes with the test list);
# SOUND_SERVER=pipewire's PipeWire, its PulseAudio server and session manager. debootstrap makes
# the clean Debian system of packaging/clean-install.sh.
bench_packages=("${test_packages[@]}" libx11-dev libxdamage-dev libxtst-dev libxcb1-dev procps linux-perf python3
                xserver-xorg-core xserver-xorg-video-dummy xwayland weston tuxtype sqlite3 bc
                pulseaudio pulseaudio-utils stress-ng rtkit polkitd pipewire pipewire-pulse wireplumber debootstrap)

case "${1:-}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  bench) wanted=("${bench_packages[@]}") ;;
  *) echo "usage: $0 run|test|bench" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
