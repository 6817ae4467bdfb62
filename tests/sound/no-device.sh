#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program started on a machine without a sound device (OpenAL Soft's PulseAudio and ALSA
# backends, no sound server and no sound card) prints one line of its own on standard error and
# nothing of the libraries below it, unless their logs were asked for; with a device it prints
# nothing. Usage: no-device.sh VANTOREL
set -uo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/../support/checks.sh"
scratch_folder
app_pid=
kill_at_exit app_pid
cd "$work"
ours="Vantorel: no sound device; sounds are off"

# No sound server to reach, and an ALSA default device on a card that is not there.
printf 'pcm.!default { type hw card "nonesuch" }\n' >asound.conf
printf '[pulse]\nspawn-server = false\n' >no-device.conf
printf '[wave]\nfile = %s/out.wav\n' "$work" >wave.conf
no_device="ALSOFT_DRIVERS=pulse,alsa ALSOFT_CONF=$work/no-device.conf PULSE_SERVER=unix:$work/no-server ALSA_CONFIG_PATH=$work/asound.conf"

# name | environment | what standard error must hold: an extended regular expression per line,
# in order, separated by " @ " ("" for nothing)
cases=(
  "no sound device|$no_device|^$ours\$"
  "OpenAL Soft's log asked for|$no_device ALSOFT_LOGLEVEL=1|^ALSA lib .* @ ^AL lib: \(EE\) .* @ ^$ours\$"
  "ALSA's log asked for|$no_device LIBASOUND_DEBUG=1|^ALSA lib .* @ ^$ours\$"
  "a sound device (OpenAL Soft's wave writer)|ALSOFT_DRIVERS=wave ALSOFT_CONF=$work/wave.conf|"
)

for row in "${cases[@]}"; do
  IFS='|' read -r name environment expected <<<"$row"
  rm -f err.txt out.wav
  # shellcheck disable=SC2086
  env -u ALSOFT_LOGLEVEL -u LIBASOUND_DEBUG $environment QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" \
    "$program" >/dev/null 2>err.txt </dev/null &
  app_pid=$!
  # Started once the device was opened (the wave file has samples) or given up (our line).
  wait_for eval '[[ $(stat -c %s out.wav 2>/dev/null || echo 0) -gt 4096 ]] || grep -q "^Vantorel:" err.txt || ! kill -0 $app_pid 2>/dev/null'
  kill -TERM "$app_pid" 2>/dev/null
  wait "$app_pid"
  status=$?
  app_pid=
  # Qt's offscreen platform says that it places no windows; that is not the sound's.
  mapfile -t lines < <(grep -v '^This plugin does not support' err.txt)
  patterns=()
  [[ -n $expected ]] && mapfile -t patterns < <(sed 's/ @ /\n/g' <<<"$expected")
  problem=""
  if [[ $status -ne 0 ]]; then problem="exit status $status"
  elif [[ ${#lines[@]} -ne ${#patterns[@]} ]]; then problem="${#lines[@]} lines on standard error, not ${#patterns[@]}"
  else
    for i in "${!patterns[@]}"; do
      [[ ${lines[i]} =~ ${patterns[i]} ]] || { problem="line $((i + 1)) is not /${patterns[i]}/"; break; }
    done
  fi
  if [[ -n $problem ]]; then
    fail "$name: $problem"; sed 's/^/  stderr: /' err.txt
  else
    pass "$name"
  fi
done
exit $((failures > 0))
