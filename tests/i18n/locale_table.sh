#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Locale settings -> the language the program speaks, chosen at start-up as the game chooses it
# (the driver's `language desktop`), and the Readme its viewer shows in that language.
# Usage: locale_table.sh DRIVER
set -uo pipefail
driver=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# run SETTINGS...: the driver's output for the script on standard input, in a fresh folder, with
# only these locale variables set.
run() {
  rm -rf "$work/folder" && mkdir "$work/folder"
  (cd "$work/folder" && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG -u LC_CTYPE "$@" \
    HOME="$work" QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null "$driver" - 2>"$work/stderr")
}

check() {  # check DESCRIPTION EXPECTED ACTUAL
  if [[ $2 == "$3" ]]; then echo "ok   $1"; else echo "FAIL $1: expected '$2', got '$3'"; failures=$((failures + 1)); fi
}

#        settings                                        language
table=(
  "LANG=en_US.UTF-8"                                     en
  "LANG=en_GB.UTF-8"                                     en
  "LANG=en_AU"                                           en
  "LANG=ja_JP.UTF-8"                                     ja
  "LANG=ja_JP.eucJP"                                     ja
  "LANG=C"                                               ja
  "LANG=C.UTF-8"                                         ja
  "LANG=POSIX"                                           ja
  "(nothing set)"                                        ja
  "LANG=fr_FR.UTF-8"                                     ja
  "LANG=fr_FR.UTF-8 LANGUAGE=fr:en"                      en
  "LANG=en_US.UTF-8 LANGUAGE=ja:en"                      ja
  "LANG=C LANGUAGE=en"                                   ja
  "LANG=ja_JP.UTF-8 LC_ALL=en_US.UTF-8"                  en
  "LANG=en_US.UTF-8 LC_ALL=ja_JP.UTF-8"                  ja
  "LANG=en_US.UTF-8 LC_ALL=C"                            ja
  "LANG=ja_JP.UTF-8 LC_MESSAGES=en_US.UTF-8"             en
  "LANG=en_US.UTF-8 LC_MESSAGES=ja_JP.UTF-8"             ja
  "LANG=C LC_MESSAGES=en_US.UTF-8"                       en
  "LANG=en_US.UTF-8 LC_MESSAGES=C"                       ja
  "LANG=en_US.UTF-8 LC_MESSAGES=C LANGUAGE=en"           ja
)
for ((i = 0; i < ${#table[@]}; i += 2)); do
  settings=${table[i]}
  vars=()
  [[ $settings == "(nothing set)" ]] || read -ra vars <<<"$settings"
  chosen=$(printf 'language desktop\n' | run "${vars[@]}" | sed -n 's/^language //p')
  check "$settings" "${table[i + 1]}" "$chosen"
done

# The Readme of the language spoken: Readme.en.txt in English, Readme.txt in Japanese.
script=$'write Readme.txt 83658358836782c582b70d0a\nwrite Readme.en.txt 456e676c6973680d0a\nlanguage desktop\nstart\nmenu ReadmeR1'
check "the viewer shows Readme.en.txt under LANG=en_US.UTF-8" '["", "English"]' \
  "$(run LANG=en_US.UTF-8 <<<"$script" | sed -n 's/^view //p')"
check "the viewer shows Readme.txt under LANG=ja_JP.UTF-8" '["", "テストです"]' \
  "$(run LANG=ja_JP.UTF-8 <<<"$script" | sed -n 's/^view //p')"
check "the viewer shows Readme.txt under LANG=C" '["", "テストです"]' \
  "$(run LANG=C <<<"$script" | sed -n 's/^view //p')"
# Without a language command the driver speaks Japanese whatever the desktop's language.
check "the driver's default is Japanese under LANG=en_US.UTF-8" 'caption: Vantorel - 過去最高35ﾀｲﾌﾟ' \
  "$(run LANG=en_US.UTF-8 <<<$'write Best.dat 23000000 19000000\nmenu U1\ndump' | sed -n 's/^state {"caption": "\([^"]*\)".*/caption: \1/p')"

[[ $failures -eq 0 ]] && echo PASS || { echo "$failures failed"; cat "$work/stderr"; exit 1; }
