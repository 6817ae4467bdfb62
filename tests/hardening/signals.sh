#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Signals end the real program, whatever it is doing, with exit status 0:
#   boxes   (under Xvfb) SIGTERM, SIGINT or SIGHUP while the reset's confirmation box is open
#           closes the box as if cancelled (nothing stored) and ends the program, as SIGTERM
#           does with the Readme viewer or the About box open; SIGTERM while the start-up error
#           box is open (no Readme) ends it after that box; a close asked for by a signal
#           reports an unwritable INI file on standard error, not in a box; started with
#           standard error closed, the program still opens its window and ends on SIGTERM; with
#           a FIFO at the history's journal the results window opens and SIGTERM ends the program.
#   sigpipe (offscreen) a sound output that goes away (OpenAL's wave writer to a pipe whose
#           reader has ended) is no reason to end: the program runs on and ends on SIGTERM.
# Nothing is timed: every wait has a generous limit only so that a hang fails instead of
# holding the test run.
#
# Usage: signals.sh PROGRAM boxes|sigpipe
# Exit status: 0 passed, 1 failed, 77 skipped (boxes: no Xvfb or xdotool).
set -u

if [ $# -ne 2 ] || [ ! -x "$1" ]; then
    echo "usage: signals.sh PROGRAM boxes|sigpipe" >&2
    exit 2
fi
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
group=$2
if [ "$group" = boxes ]; then
    for tool in Xvfb xdotool; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
fi

source "$(dirname "$0")/../support/checks.sh"
scratch_folder
top=$work
app_pid=
kill_at_exit app_pid
source "$(dirname "$0")/../support/xvfb.sh"
running() { kill -0 "$app_pid" 2>/dev/null; }
abandon() { kill -KILL "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; app_pid=; }
gone() { ! running; }

# A fresh game folder, the program started from a link in it (so the INI file lands there).
# Sets work; "readme" and "records" make the files the game reads.
prepare() {
    work=$(mktemp -d "$top/case.XXXXXX")
    ln -s "$program" "$work/vantorel"
    for what in "$@"; do
        case $what in
        readme) printf 'Vantorel\r\n' >"$work/Readme.txt" ;;
        records) printf '\x28\0\0\0\x1e\0\0\0' >"$work/Best.dat" ;;
        esac
    done
}

# Sends signal $1 and waits for the end: true with the exit status in `status`, or false (and
# failed) when the program does not end.
end_with() {
    kill "-$1" "$app_pid"
    if ! wait_for gone; then
        fail "still running 60 s after SIG$1"
        abandon
        return 1
    fi
    wait "$app_pid"
    status=$?
    app_pid=
}

# The first visible window whose title is exactly $1; sets window.
find_window() {
    window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$window" ]
}

if [ "$group" = boxes ]; then
    xvfb_start || { echo "FAIL: no X server"; exit 1; }
    export DISPLAY=$XVFB_DISPLAY
    export QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null
    unset WAYLAND_DISPLAY

    # A box or dialog opened from the menu by its access keys: signal | keys | its title.
    boxes=(
      "TERM|alt+g u i|確認"
      "INT|alt+g u i|確認"
      "HUP|alt+g u i|確認"
      "TERM|alt+h r|VantorelのReadme"
      "TERM|alt+h a|Vantorelのﾊﾞｰｼﾞｮﾝ情報"
    )
    for row in "${boxes[@]}"; do
        IFS='|' read -r signal keys title <<<"$row"
        case_name="SIG$signal during the box $title"
        prepare readme records
        (cd "$work" && exec ./vantorel >"$work/out.log" 2>"$work/err.log") &
        app_pid=$!
        if ! wait_for find_window Vantorel; then fail "no main window"; abandon; continue; fi
        xdotool windowfocus --sync "$window" 2>/dev/null
        # shellcheck disable=SC2086 # one key a word
        xdotool key $keys
        if ! wait_for find_window "$title"; then fail "the box did not open"; abandon; continue; fi
        end_with "$signal" || continue
        records=$(od -An -tx1 "$work/Best.dat" | tr -d ' \n')
        if [ "$status" -ne 0 ]; then fail "exit status $status"
        elif [ "$records" != 280000001e000000 ]; then fail "Best.dat changed: $records"
        elif ! grep -q '^Form1.Bounds=' "$work/vantorel.ini" 2>/dev/null; then fail "the placement was not saved"
        else pass
        fi
    done

    case_name="SIGTERM during the start-up error box"
    prepare records
    (cd "$work" && exec ./vantorel >"$work/out.log" 2>"$work/err.log") &
    app_pid=$!
    # Without a Readme the error box comes before the main window, with the same title.
    if ! wait_for find_window Vantorel; then fail "no error box"; abandon
    elif end_with TERM; then
        if [ "$status" -ne 0 ]; then fail "exit status $status"; else pass; fi
    fi

    case_name="SIGTERM with an INI file that cannot be written"
    prepare readme records
    mkdir "$work/vantorel.ini"  # refuses even root
    (cd "$work" && exec ./vantorel >"$work/out.log" 2>"$work/err.log") &
    app_pid=$!
    if ! wait_for find_window Vantorel; then fail "no main window"; abandon
    elif end_with TERM; then
        if [ "$status" -ne 0 ]; then fail "exit status $status"
        elif ! grep -qF "Vantorel: $work/vantorel.ini に書き込めません." "$work/err.log"; then
            fail "no report on standard error: $(cat "$work/err.log")"
        else pass
        fi
    fi

    # A FIFO where SQLite would open the history's journal is never opened: the results window
    # opens at once (saying why the history cannot be read) and the program ends on SIGTERM.
    case_name="SIGTERM with the results window open and a FIFO at the history's journal"
    prepare readme records
    head -c 8192 /dev/zero >"$work/History.sqlite"
    mkfifo "$work/History.sqlite-journal"
    (cd "$work" && exec ./vantorel >"$work/out.log" 2>"$work/err.log") &
    app_pid=$!
    if ! wait_for find_window Vantorel; then fail "no main window"; abandon
    else
        xdotool windowfocus --sync "$window" 2>/dev/null
        xdotool key alt+g r
        if ! wait_for find_window "Vantorelの成績"; then fail "the results window did not open"; abandon
        elif end_with TERM; then
            if [ "$status" -ne 0 ]; then fail "exit status $status"
            elif [ ! -p "$work/History.sqlite-journal" ]; then fail "the FIFO is gone"
            else pass
            fi
        fi
    fi

    case_name="standard error closed"
    prepare readme records
    (cd "$work" && exec ./vantorel >"$work/out.log" 2>&-) &
    app_pid=$!
    if ! wait_for find_window Vantorel; then fail "no main window"; abandon
    elif end_with TERM; then
        if [ "$status" -ne 0 ]; then fail "exit status $status"; else pass; fi
    fi
fi

if [ "$group" = sigpipe ]; then
    case_name="a sound output pipe whose reader has gone"
    prepare readme
    mkfifo "$work/wave.fifo"
    sed "s|@OUTPUT@|$work/wave.fifo|" "$(dirname "$0")/../sound/alsoft-wave.conf" >"$work/alsoft.conf"
    (cd "$work" && ALSOFT_CONF="$work/alsoft.conf" ALSOFT_DRIVERS=wave ALSOFT_LOGLEVEL=1 QT_QPA_PLATFORM=offscreen \
        exec ./vantorel >"$work/out.log" 2>"$work/err.log") &
    app_pid=$!
    # The reader takes the first 64 KiB and ends; the writer's next write meets the closed pipe,
    # which OpenAL logs.
    head -c 65536 "$work/wave.fifo" >/dev/null
    write_failed() { grep -q "Error writing" "$work/err.log"; }
    wait_for eval 'write_failed || gone'
    if gone; then
        wait "$app_pid"; status=$?; app_pid=
        fail "the program ended with status $status when its sound output went away"
    elif ! write_failed; then
        fail "the sound output never failed: $(cat "$work/err.log")"
        abandon
    elif end_with TERM; then
        if [ "$status" -ne 0 ]; then fail "exit status $status"
        elif grep -q '^Vantorel:' "$work/err.log"; then fail "a sound failure was reported: $(cat "$work/err.log")"
        else pass
        fi
    fi
fi

exit $((failures > 0))
