# What the end-to-end scripts share: a private X display, finding windows, screenshots and
# their pixels, clicks and the program's exit. The script that sources this sets $work (a
# temporary folder) and $shots, and keeps the program's process id in $app_pid.

fail() {
    echo "FAIL: $*" >&2
    if [[ -s "$work/app.log" ]]; then
        echo "--- the program printed:" >&2
        tail -n 40 "$work/app.log" >&2
    fi
    exit 1
}

# A private display, so the test never touches a real desktop. Without
# -noreset the server resets whenever its last client leaves, and a program
# that connects during the reset cannot open the display and aborts.
start_display() {
    exec 3<> "$work/displayfd"
    Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do
        [[ -s "$work/displayfd" ]] && break
        sleep 0.1
    done
    [[ -s "$work/displayfd" ]] || fail "Xvfb did not start: $(tail -n 5 "$work/xvfb.log")"
    export DISPLAY=":$(head -n1 "$work/displayfd")"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}

find_window() {
    local name=$1
    local id=""
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n1 || true)
        [[ -n "$id" ]] && break
        sleep 0.1
    done
    [[ -n "$id" ]] || fail "no window named '$name'"
    # Without a window manager nothing gives the new window the focus.
    sleep 0.3
    xdotool windowfocus "$id" 2>/dev/null || true
    sleep 0.2
    echo "$id"
}

shot() {
    sleep 0.4
    import -window "$1" "$shots/$2.png"
}

# The colour of one pixel of a screenshot, as r,g,b.
pixel() {
    convert "$shots/$1.png" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)],%[fx:int(255*p{'"$2"','"$3"'}.g)],%[fx:int(255*p{'"$2"','"$3"'}.b)]' info:
}

expect_pixel() {
    local got
    got=$(pixel "$1" "$2" "$3")
    [[ "$got" == "$4" ]] || fail "$1 at ($2,$3): expected $4, got $got"
}

expect_exit_zero() {
    local status=0
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the program did not end"
    wait "$app_pid" || status=$?
    [[ $status -eq 0 ]] || fail "exit code $status"
    app_pid=""
}

# File > Exit through the keyboard.
exit_by_menu() {
    xdotool windowfocus "$1"
    sleep 0.2
    xdotool key alt+f
    sleep 0.3
    xdotool key x
}

# The question about unsaved changes answered Discard: Save is the default button, Tab moves
# the focus to Discard and the space bar presses it. SHOT, when given, is the screenshot of the
# question.
answer_discard() {
    local box
    box=$(find_window "^CRV415$")
    [[ -n "${1:-}" ]] && shot "$box" "$1"
    xdotool key Tab
    sleep 0.2
    xdotool key space
    sleep 0.3
}

# File > Exit from a session that has changed.
exit_discarding() {
    exit_by_menu "$1"
    answer_discard "${2:-}"
}

# Keys typed at WIN through the server, as a keyboard types them. Keys sent to the window
# directly (xdotool key --window) bypass the server's keyboard state: after a Ctrl+E sent that
# way opened the Export Picture dialog, the E of the name typed next was lost in 3 of 9 runs.
press() {
    local win=$1
    shift
    xdotool windowfocus "$win"
    sleep 0.1
    xdotool key "$@"
}

click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 0.15
}
