#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end check under Xvfb: the main window comes back where it was closed, and the INI file
# beside the program keeps its placement as section "Bounds", key "Form1.Bounds". A window
# stored off every screen comes back on the screen, and at a scale factor of 2 the start
# position still shows the window whole.
#
# Usage: placement_xvfb.sh PROGRAM
# PROGRAM is the game (or the test stand-in placement_probe): a fixed-size main window that
# starts at (390, 130) without a stored placement and closes normally on SIGTERM.
# PLACEMENT_DIALOGS=1 (for the game) checks its boxes and dialogs too: each opens centred on
# the screen by its frame, and the keyboard reaches the game at start and after each closes;
# and the window's icon.
# Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool, xwininfo, xprop or, with a
# window manager, xev or the manager asked for).
# PLACEMENT_WM=<command> runs a window manager (e.g. openbox) on the server, to check the frame
# it adds is counted in; by default the server has none.
set -u

for tool in Xvfb xdotool xwininfo xprop ${PLACEMENT_WM:+xev "${PLACEMENT_WM%% *}"}; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
if [ $# -ne 1 ] || [ ! -x "$1" ]; then
    echo "FAIL: no program to run: ${1:-}"
    exit 1
fi
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")

source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/../support/xvfb.sh"
scratch_folder
app_pid=
wm_pid=
first_pid=
kill_at_exit app_pid wm_pid first_pid

# An X server of our own, without a window manager, on a free display (the helper keeps it up
# when the game, its only client, leaves).
xvfb_start || { echo "FAIL: no X server"; exit 1; }
export DISPLAY=$XVFB_DISPLAY
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
if [ -n "${PLACEMENT_WM:-}" ]; then
    $PLACEMENT_WM >"$work/wm.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    # The manager announces itself before it takes on new windows, and a window mapped in
    # between is never shown: wait until it has managed one of its own (xev, mapped anew
    # after each miss), and until that one is gone again. A manager that could not reach the
    # server (seen with many servers starting at once) is started again.
    wm_ready=
    for _ in $(seq 10); do
        if ! kill -0 "$wm_pid" 2>/dev/null; then
            echo "note: $PLACEMENT_WM ended at start-up: $(tail -n1 "$work/wm.log"); started again"
            $PLACEMENT_WM >>"$work/wm.log" 2>&1 &
            wm_pid=$!
        fi
        xev -geometry 10x10+0+0 >/dev/null 2>&1 &
        sentinel_pid=$!
        for _ in $(seq 20); do
            xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q '# 0x' && wm_ready=yes && break
            sleep 0.1
        done
        kill "$sentinel_pid" 2>/dev/null
        wait "$sentinel_pid" 2>/dev/null
        [ -n "$wm_ready" ] && break
    done
    if [ -z "$wm_ready" ]; then
        echo "FAIL: $PLACEMENT_WM manages no window: $(cat "$work/wm.log")"
        exit 1
    fi
    for _ in $(seq 50); do
        xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q '# 0x' || break
        sleep 0.1
    done
    echo "window manager: $PLACEMENT_WM"
fi

# The INI file lies beside the program as it was started, links not resolved: starting it
# through a link in the work folder keeps the file there.
ln -s "$program" "$work/vantorel"
ini="$work/vantorel.ini"
cd "$work" || exit 1

# The game reads Readme.txt from the working folder at start-up; without it an error box
# comes first.
printf 'Vantorel\r\n' >"$work/Readme.txt"

is_dialog() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; }
# A window of the program inside another of its windows (the playfield has a native window of
# its own, and with it the widgets around it) is no top-level.
is_inner() {
    local parent
    parent=$(xwininfo -tree -id "$1" 2>/dev/null | awk '/Parent window id:/ {print $4}')
    [ -n "$parent" ] && xprop -id "$parent" _NET_WM_PID 2>/dev/null | grep -q "= $app_pid\$"
}

# Starts the program and waits for its main window; sets app_pid and window.
start() {
    ./vantorel >"$work/stdout.log" 2>"$work/stderr.log" &
    app_pid=$!
    window=
    local box= w
    for _ in $(seq 200); do
        for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
            is_inner "$w" && continue
            if is_dialog "$w"; then box=$w; else window=$w; fi
        done
        [ -n "$window" ] && break
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        [ -n "$box" ] && fail "a box came up instead of the main window" \
            || fail "no window appeared: $(cat "$work/stderr.log")"
        kill -KILL "$app_pid" 2>/dev/null
        wait "$app_pid" 2>/dev/null
        app_pid=
        return 1
    fi
    sleep 0.5  # let the program settle after mapping
}

# Sends SIGTERM and waits for the program to end; fails unless it ends with status 0.
stop() {
    kill -TERM "$app_pid"
    local status
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$app_pid" 2>/dev/null; then
        fail "$1: still running 10 s after SIGTERM"
        kill -KILL "$app_pid"
    fi
    wait "$app_pid"
    status=$?
    app_pid=
    [ "$status" -eq 0 ] || fail "$1: exit status $status after SIGTERM: $(cat "$work/stderr.log")"
}

# The top-level X window holding $1: the window itself without a window manager, else the
# frame the manager put around it.
outer_window() {
    local w=$1 root parent
    root=$(xwininfo -root | awk '/Window id:/ {print $4}')
    for _ in 1 2 3 4 5; do
        parent=$(xwininfo -tree -id "$w" 2>/dev/null | awk '/Parent window id:/ {print $4}')
        [ -z "$parent" ] || [ "$parent" = "$root" ] && break
        w=$parent
    done
    echo "$w"
}

# "x,y" of the window's outer top-left corner, and "w,h" of its client area.
frame_position() {
    [ -n "$window" ] || return
    xwininfo -id "$(outer_window "$window")" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x "," y}'
}
# "x y w h" of the outer rectangle of window $1.
outer_rect() {
    xwininfo -id "$(outer_window "$1")" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
client_size() {
    xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "," h}'
}
net_wm_state() { xprop -id "$window" _NET_WM_STATE 2>/dev/null; }

# The stored value of Form1.Bounds in section Bounds ("" when missing).
stored_value() {
    tr -d '\r' <"$ini" 2>/dev/null | awk '
        /^[ \t]*\[/ { s = $0; gsub(/^[ \t]*\[[ \t]*|[ \t]*\].*$/, "", s); insec = (tolower(s) == "bounds"); next }
        insec && index($0, "=") { k = substr($0, 1, index($0, "=") - 1); gsub(/^[ \t]+|[ \t]+$/, "", k)
                                   if (tolower(k) == "form1.bounds") { print substr($0, index($0, "=") + 1); exit } }'
}
nine_integers() { [[ "$1" =~ ^-?[0-9]+(,-?[0-9]+){8}$ ]]; }
item() { echo "$1" | cut -d, -f"$2"; }
write_ini() { printf '[Bounds]\r\nForm1.Bounds=%s\r\n' "$1" >"$ini"; }

# Waits until the frame is at "$1".
wait_for_position() {
    for _ in $(seq 50); do
        [ "$(frame_position)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# 1. First run: no INI; the window opens at its own position; closing writes the INI.
start || exit 1
wait_for_position "390,130"  # a loaded machine may place the frame late
first=$(frame_position)
size=$(client_size)
[ "$first" = "390,130" ] && pass "first run opens at 390,130" || fail "first run opened at $first, not 390,130"
xdotool windowmove "$window" 123 77
if wait_for_position "123,77"; then pass "moved to 123,77"; else fail "the move did not take: $(frame_position)"; fi
moved=$(frame_position)
sleep 0.5
stop "first run"
tr -d '\r' <"$ini" 2>/dev/null | grep -q '^\[Bounds\]$' && pass "INI has section [Bounds]" || fail "no [Bounds] section in $ini"
saved=$(stored_value)
if nine_integers "$saved"; then
    pass "Form1.Bounds holds nine integers: $saved"
else
    fail "Form1.Bounds is '$saved'"
    exit 1
fi
[ "$(item "$saved" 1)" = 0 ] || fail "state code $(item "$saved" 1), not 0"
[ "$(item "$saved" 6),$(item "$saved" 7)" = "$moved" ] || fail "stored rectangle $saved does not start at $moved"

# 2. Second run: back where it was closed, with the same size; saving again changes nothing.
start || exit 1
wait_for_position "$moved"
again=$(frame_position)
[ "$again" = "$moved" ] && pass "second run opens at $moved" || fail "second run opened at $again, not $moved"
[ "$(client_size)" = "$size" ] || fail "size $(client_size), not $size"
stop "second run"
[ "$(stored_value)" = "$saved" ] && pass "stored value unchanged" || fail "stored value drifted: $(stored_value), was $saved"

# 3. Hand-written values.
outer_w=$(($(item "$saved" 8) - $(item "$saved" 6)))
outer_h=$(($(item "$saved" 9) - $(item "$saved" 7)))
rect() { echo "$1,$2,$(($1 + outer_w)),$(($2 + outer_h))"; }
check_start() {  # name value expected-position
    write_ini "$2"
    start || return
    local at
    wait_for_position "$3"
    at=$(frame_position)
    [ "$at" = "$3" ] && pass "$1: opens at $3" || fail "$1: opened at $at, not $3"
}
check_start "8 items ignored" "0,-1,-1,-1,$(rect 200 100)" "390,130"; stop "8 items"
check_start "10 items ignored" "0,-1,-1,-1,-1,$(rect 200 100),0" "390,130"; stop "10 items"
r=$(rect 200 60)
check_start "non-numeric left kept" "0,-1,-1,-1,-1,x,$(item "$r" 2),$(item "$r" 3),$(item "$r" 4)" "390,60"; stop "non-numeric"

# Stored before a change of monitors: off every screen it comes onto the screen, its size
# kept, at the nearest position that shows it whole; partly on the screen it stays.
check_start "off the screen, right and below" "0,-1,-1,-1,-1,$(rect 3000 2000)" "$((1280 - outer_w)),$((1024 - outer_h))"
stop "off the screen"
[ "$(stored_value)" = "0,-1,-1,-1,-1,$(rect $((1280 - outer_w)) $((1024 - outer_h)))" ] && pass "the mended rectangle is stored" \
    || fail "off the screen: stored $(stored_value)"
check_start "off the screen, left and above" "0,-1,-1,-1,-1,$(rect -5000 -400)" "0,0"; stop "off the screen"
check_start "partly on the screen" "0,-1,-1,-1,-1,$(rect 1200 -50)" "1200,-50"; stop "partly on the screen"

check_start "state 1 opens normal" "1,-1,-1,-1,-1,$(rect 200 100)" "200,100"
xwininfo -id "$window" | grep -q 'Map State: IsViewable' || fail "state 1: window not viewable"
if [ -n "${PLACEMENT_DIALOGS:-}" ]; then
    # The window's icon: its 32 x 32 picture as it maps, the sizes from 16 to 256 set soon after
    # (_NET_WM_ICON holds each picture as its width, its height and its pixels).
    icon_sizes() {
        xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON 2>/dev/null | sed 's/^[^=]*= //' | tr -d ' ' |
            tr ',' '\n' | awk '{ v[NR] = $1 } END { for (i = 1; i < NR; i += 2 + v[i] * v[i + 1]) print v[i] "x" v[i + 1] }' |
            sort -n | paste -sd' '
    }
    all_sizes="16x16 24x24 32x32 48x48 64x64 128x128 256x256"
    for _ in $(seq 50); do [ "$(icon_sizes)" = "$all_sizes" ] && break; sleep 0.1; done
    [ "$(icon_sizes)" = "$all_sizes" ] && pass "the icon has its pictures from 16 to 256" || fail "icon sizes: $(icon_sizes)"
fi
net_wm_state | grep -q '_NET_WM_STATE_HIDDEN' && fail "state 1: window is minimized"
stop "state 1"
[ "$(item "$(stored_value)" 1)" = 0 ] || fail "state 1 run stored $(stored_value)"

write_ini "2,-1,-1,-1,-1,$(rect 200 100)"
if start; then
    state=$(net_wm_state)
    if [[ "$state" == *_NET_WM_STATE_MAXIMIZED_VERT* && "$state" == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]; then
        pass "state 2 opens maximized"
    else
        fail "state 2: not maximized ($state)"
    fi
    stop "state 2"
    [ "$(stored_value)" = "2,-1,-1,-1,-1,$(rect 200 100)" ] && pass "state 2 stored back" || fail "state 2 run stored $(stored_value)"
fi

# 4. The INI file cannot be written: the error is reported (a message box while the display is
# there, else standard error) and the program still ends with status 0.
rm -f "$ini"
mkdir "$ini"
if start; then
    kill -TERM "$app_pid"
    reported=no
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        box=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n1)
        if [ -n "$box" ] && [ "$box" != "$window" ] && is_dialog "$box"; then
            reported=box
            sleep 0.3
            xdotool windowfocus --sync "$box" key Return 2>/dev/null
        fi
        sleep 0.1
    done
    grep -q 'に書き込めません' "$work/stderr.log" && reported=stderr
    if kill -0 "$app_pid" 2>/dev/null; then
        fail "write failure: still running"
        kill -KILL "$app_pid"
    fi
    wait "$app_pid"
    status=$?
    app_pid=
    [ "$status" -eq 0 ] || fail "write failure: exit status $status"
    [ "$reported" != no ] && pass "write failure reported ($reported), exit status $status" \
        || fail "write failure not reported: $(cat "$work/stderr.log")"
fi

rm -rf "$ini"

# 5. At a scale factor of 2 the screen is 640 x 512 device-independent pixels: the window at
# its start position (390, 130), 780 device pixels from the left, would stand partly off it.
# It goes to the nearest position that shows it whole: against the right edge, as high as it
# was (the frame in device-independent pixels may round a border pixel either way).
export QT_SCALE_FACTOR=2
whole_at_the_right_edge() { [ "$x" -ge 0 ] && [ "$y" -eq 260 ] && [ $((x + w)) -le 1280 ] && [ $((x + w)) -ge 1277 ]; }
if start; then
    # A loaded machine may take a while to place the frame: look again for up to 5 s.
    for _ in $(seq 50); do
        read -r x y w h <<<"$(outer_rect "$window")"
        whole_at_the_right_edge && break
        sleep 0.1
    done
    if whole_at_the_right_edge; then
        pass "scale 2: opens whole on the screen at $x,$y (${w}x$h)"
    else
        fail "scale 2: opened at $x,$y (${w}x$h), not whole against the right edge at y 260"
    fi
    stop "scale 2"
fi
unset QT_SCALE_FACTOR
rm -rf "$ini"

# 6. The game's boxes and dialogs: each opens with its frame centred on the 1280 x 1024 screen.
# The keys are sent to whatever window has the keyboard: the menus open only while the game
# has it, at start and after each box closes, also without a window manager.
visible_box() {  # the visible window of the program whose title is $1, after waiting for it
    for _ in $(seq 50); do
        for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
            [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && echo "$w" && return 0
        done
        sleep 0.1
    done
    return 1
}
gone() {  # waits until window $1 is no longer shown
    for _ in $(seq 50); do
        xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
        sleep 0.1
    done
    return 1
}
check_centred() {  # name window
    local x y w h
    read -r x y w h <<<"$(outer_rect "$2")"
    # Settled once the window manager has framed it and it was centred by that frame.
    for _ in $(seq 20); do
        [ "$x,$y" = "$(((1280 - w) / 2)),$(((1024 - h) / 2))" ] && break
        sleep 0.1
        read -r x y w h <<<"$(outer_rect "$2")"
    done
    [ "$x,$y" = "$(((1280 - w) / 2)),$(((1024 - h) / 2))" ] && pass "$1: centred at $x,$y (${w}x$h)" \
        || fail "$1: at $x,$y (${w}x$h), not centred at $(((1280 - w) / 2)),$(((1024 - h) / 2))"
}
keys() { for key in "$@"; do xdotool key "$key"; sleep 0.3; done; }
# Opens the box titled $1 with the keys after $3, checks it is centred and closes it with the
# keys $2. $3 tells when the keys are sent.
through_box() {  # title closing-keys when opening-keys...
    local title=$1 close=$2 when=$3 box
    shift 3
    keys "$@"
    if box=$(visible_box "$title"); then
        pass "keys reach the game $when"
        check_centred "$title" "$box"
        # shellcheck disable=SC2086  # the closing keys are words
        keys $close
        gone "$box" || fail "$title: $close did not close it"
    else
        fail "$* $when opened no $title"
    fi
}
if [ -n "${PLACEMENT_DIALOGS:-}" ] && start; then
    through_box "Vantorelのﾊﾞｰｼﾞｮﾝ情報" Return "at start" alt+h a
    through_box "VantorelのReadme" "Tab Return" "after the About box closed" alt+h r
    through_box "確認" alt+n "after the Readme viewer closed" alt+g u i
    through_box "Vantorelのﾊﾞｰｼﾞｮﾝ情報" Return "after the confirmation box closed" alt+h a
    # Esc closes the About box, the Readme viewer and the results window.
    through_box "Vantorelのﾊﾞｰｼﾞｮﾝ情報" Escape "after the About box closed" alt+h a
    through_box "VantorelのReadme" Escape "after the About box closed by Esc" alt+h r
    keys alt+g r
    if box=$(visible_box "Vantorelの成績"); then
        keys Escape
        gone "$box" && pass "Esc closes the results window" || fail "Esc did not close the results window"
    else
        fail "alt+g r after the Readme viewer closed by Esc opened no results window"
    fi
    stop "dialogs"
    # The error box: without Readme.txt it comes up at start-up, before the main window.
    mv "$work/Readme.txt" "$work/Readme.away"
    ./vantorel >"$work/stdout.log" 2>"$work/stderr.log" &
    app_pid=$!
    if box=$(visible_box "Vantorel") && is_dialog "$box"; then
        check_centred "error box" "$box"
        keys Return
        gone "$box" || fail "error box: Return did not close it"
    else
        fail "no error box for the missing Readme.txt"
    fi
    visible_box "Vantorel" >/dev/null || fail "no main window after the error box"
    stop "error box"
    mv "$work/Readme.away" "$work/Readme.txt"
fi

# 7. Under a window manager: F11, then the game ends in full screen. What is stored is the
# place and size from before F11, and the next start opens there.
if [ -n "${PLACEMENT_DIALOGS:-}" ] && [ -n "${PLACEMENT_WM:-}" ]; then
    write_ini "0,-1,-1,-1,-1,$(rect 200 100)"
    if start; then
        wait_for_position "200,100"
        windowed_size=$(client_size)
        keys F11
        for _ in $(seq 50); do net_wm_state | grep -q _NET_WM_STATE_FULLSCREEN && break; sleep 0.1; done
        net_wm_state | grep -q _NET_WM_STATE_FULLSCREEN && pass "F11: full screen" || fail "F11: not full screen ($(net_wm_state))"
        sleep 0.5
        stop "full screen"
        [ "$(stored_value)" = "0,-1,-1,-1,-1,$(rect 200 100)" ] && pass "closed in full screen: the windowed rectangle is stored" \
            || fail "closed in full screen: stored $(stored_value), not 0,-1,-1,-1,-1,$(rect 200 100)"
        if start; then
            wait_for_position "200,100"
            [ "$(frame_position),$(client_size)" = "200,100,$windowed_size" ] && pass "after full screen: opens at 200,100 at its size" \
                || fail "after full screen: opened at $(frame_position) with $(client_size), not 200,100 with $windowed_size"
            stop "after full screen"
        fi
    fi
fi

# 8. Two copies at once: the second opens moved down and right by the title bar's height (the
# frame's top with a window manager), side by side with the first instead of over it; the
# stored place is still the first's once both have closed.
if [ -n "${PLACEMENT_DIALOGS:-}" ]; then
    write_ini "0,-1,-1,-1,-1,$(rect 200 100)"
    if start; then
        wait_for_position "200,100"
        first_pid=$app_pid first_window=$window
        if start; then
            second_pid=$app_pid
            read -r x1 y1 _ _ <<<"$(outer_rect "$first_window")"
            read -r x2 y2 _ _ <<<"$(outer_rect "$window")"
            for _ in $(seq 20); do  # a loaded machine may place the frame late
                [ $((x2 - x1)) -gt 0 ] && break
                sleep 0.1
                read -r x2 y2 _ _ <<<"$(outer_rect "$window")"
            done
            step=$((x2 - x1))
            title_bar=$step
            [ -n "${PLACEMENT_WM:-}" ] &&
                title_bar=$(xprop -id "$first_window" _NET_FRAME_EXTENTS 2>/dev/null | awk -F', *' '{print $3}')
            if [ "$step" -gt 0 ] && [ $((y2 - y1)) -eq "$step" ] && [ "$step" = "$title_bar" ]; then
                pass "two copies: the second opens at $x2,$y2, $step down and right of the first"
            else
                fail "two copies: the first at $x1,$y1, the second at $x2,$y2 (title bar $title_bar)"
            fi
            stop "second copy"
        fi
        app_pid=$first_pid window=$first_window first_pid=
        stop "first copy"
        [ "$(item "$(stored_value)" 6),$(item "$(stored_value)" 7)" = "200,100" ] && pass "two copies: the stored place is the first's" \
            || fail "two copies: stored $(stored_value)"
    fi
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all placement checks passed"
