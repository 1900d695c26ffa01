#!/usr/bin/env bash
# End-to-end test of the real executable under Xvfb, driven by xdotool the way
# a person uses it. Screenshots go to $SHOTS for a person to look at.
#
#   e2e.sh BIN_DIR FIXTURE_DIR SHOTS
set -euo pipefail

bin_dir=$1
fixture_dir=$2
shots=$3
mkdir -p "$shots"
work=$(mktemp -d)
trap 'kill "${app_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

source "$(dirname "$0")/e2e-lib.sh"
start_display
# The program's recovery files go to a folder of the test's own, never the user's.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"

# Starts a copy of the program in its own folder, beside the module given (or
# none), so the module search finds exactly that one. Further arguments go to
# the program.
start() {
    local module=$1
    shift
    local dir="$work/app-$RANDOM"
    mkdir -p "$dir"
    cp "$bin_dir/crv415" "$dir/"
    if [[ -n "$module" ]]; then
        cp "$module" "$dir/usercode.so"
    fi
    (cd "$work" && exec "$dir/crv415" "$@") >"$work/app.log" 2>&1 &
    app_pid=$!
}

# 1. The reference module: points, curves, every algorithm, File > Exit.
start "$bin_dir/usercode.so"
win=$(find_window "CRV415 GUI Framework")
shot "$win" 01-start
eval "$(xdotool getwindowgeometry --shell "$win")"
[[ "$WIDTH" == 800 && "$HEIGHT" == 600 ]] || fail "window is ${WIDTH}x${HEIGHT}"
# The points' positions in window coordinates; the menu bar lies above the
# client area, so these are not client coordinates, which does not matter for
# pixels of the window's own screenshot.
click "$win" 400 450
click "$win" 450 250
click "$win" 650 250
click "$win" 750 450
shot "$win" 02-four-points
# The inner two discs (the curve runs through the outer two, on top of them)
# and the control polygon between them.
expect_pixel 02-four-points 450 250 "0,0,0"
expect_pixel 02-four-points 650 250 "0,0,0"
expect_pixel 02-four-points 500 250 "0,0,0"
# The curve's middle, at t = 1/2: (P0 + 3 P1 + 3 P2 + P3) / 8 = (556.25, 300).
expect_pixel 02-four-points 556 300 "255,0,0"
for n in 1 2 3 4 5 6; do
    press "$win" "ctrl+$n"
    shot "$win" "03-algorithm-$n"
done
# The points are kept nowhere: File > Exit asks, and Cancel keeps the window.
exit_by_menu "$win"
box=$(find_window "^CRV415$")
shot "$box" 03-unsaved-question
xdotool key Escape
sleep 0.5
kill -0 "$app_pid" 2>/dev/null || fail "Cancel did not keep the program running"
exit_discarding "$win"
expect_exit_zero

# 2. No module: one message box, dismissed by a key, then the empty program.
start ""
box=$(find_window "CRV415")
sleep 0.5
shot "$box" 04-no-module-message
xdotool key Return
win=$(find_window "CRV415 GUI Framework")
shot "$win" 05-no-module
click "$win" 500 300
shot "$win" 06-no-module-point
expect_pixel 06-no-module-point 500 300 "0,0,0"
exit_discarding "$win"
expect_exit_zero

# 3. The recording fixture with all seven exports; the program ends while the
#    Debug Output window is shown.
start "$fixture_dir/all/usercode.so"
win=$(find_window "CRV415 GUI Framework")
press "$win" ctrl+t
debug=$(find_window "Debug Output")
shot "$debug" 07-debug-output
shot "$win" 08-fixture
exit_by_menu "$win"
expect_exit_zero

# 4. The conformance fixture: its UserInit renames the window and prints a
#    message before the Debug Output window exists; the message must be there.
#    It has only DrawNLI: five boxes name the missing routines first.
start "$fixture_dir/conformance/usercode.so"
for missing in DrawBB DrawMidpoint DrawPolynomial DrawSpline DrawBSpline; do
    box=$(find_window "^CRV415$")
    [[ $missing == DrawBB ]] && shot "$box" 09-missing-drawbb
    xdotool key Return
    sleep 0.3
done
win=$(find_window "^conformance$")
click "$win" 400 300
click "$win" 500 200
press "$win" ctrl+t
debug=$(find_window "Debug Output")
shot "$debug" 10-conformance-debug-output
shot "$win" 11-conformance
exit_discarding "$win"
expect_exit_zero

# 5. A module whose DrawNLI writes through NULL, given with --module: one box
#    names the fault, the points clicked afterwards are drawn, no box follows.
start "" --module "$fixture_dir/faulty_nli/usercode.so"
box=$(find_window "^CRV415$")
shot "$box" 12-fault-box
xdotool key Return
win=$(find_window "CRV415 GUI Framework")
click "$win" 400 300
click "$win" 500 200
click "$win" 600 300
shot "$win" 13-fault-points
expect_pixel 13-fault-points 400 300 "0,0,0"
expect_pixel 13-fault-points 500 200 "0,0,0"
expect_pixel 13-fault-points 600 300 "0,0,0"
grep -q "DrawNLI stopped: segmentation fault at address 0x0" "$work/app.log" ||
    fail "no word of the fault on standard error"
[[ $(xdotool search --onlyvisible --name "^CRV415$" 2>/dev/null | wc -l) -eq 0 ]] ||
    fail "a second box after the fault"
exit_discarding "$win"
expect_exit_zero

# 5b. A module whose DrawNLI writes past a block it allocated and frees it: its process ends,
#    one box says so and that the module starts over, and the window goes on; the points
#    clicked afterwards are drawn and dragged. A program built with AddressSanitizer has the
#    sanitizer's allocator, which does not check the block at free(): not there.
if ! ldd "$bin_dir/crv415" | grep -q libasan; then
start "" --module "$fixture_dir/heap_overflow_nli/usercode.so"
box=$(find_window "^CRV415$")
shot "$box" 13a-heap-box
xdotool key Return
win=$(find_window "CRV415 GUI Framework")
click "$win" 400 300
click "$win" 500 200
click "$win" 600 300
xdotool mousemove --window "$win" 500 200 mousedown 1
sleep 0.1
xdotool mousemove --window "$win" 500 180
sleep 0.1
xdotool mousemove --window "$win" 500 160
sleep 0.3
xdotool mouseup 1
shot "$win" 13b-heap-points-dragged
kill -0 "$app_pid" 2>/dev/null || fail "the window ended with the module"
expect_pixel 13b-heap-points-dragged 400 300 "0,0,0"
expect_pixel 13b-heap-points-dragged 500 160 "0,0,0"
grep -q "DrawNLI damaged the memory it allocated (free(): .*) and its process ended. The module is started again" "$work/app.log" ||
    fail "no word of the damaged heap on standard error"
[[ $(xdotool search --onlyvisible --name "^CRV415$" 2>/dev/null | wc -l) -eq 0 ]] ||
    fail "a second box after the fault"
exit_discarding "$win"
expect_exit_zero
fi

# 6. Edit, build, see: the reference module given with --module, points, then
#    another build copied over the file while the program runs; the new
#    module draws through the same points. Ctrl+R reloads on demand.
mkdir -p "$work/module"
cp "$bin_dir/usercode.so" "$work/module/usercode.so"
start "" --module "$work/module/usercode.so"
win=$(find_window "CRV415 GUI Framework")
click "$win" 400 400
click "$win" 500 250
click "$win" 650 400
shot "$win" 14-before-reload
cp "$fixture_dir/reload_b/usercode.so" "$work/module/usercode.so"
win=$(find_window "Module B")
shot "$win" 15-after-reload
expect_pixel 15-after-reload 399 401 "0,0,0"
expect_pixel 15-after-reload 651 401 "0,0,0"
# Build B draws the polygon through the points in red.
expect_pixel 15-after-reload 450 325 "255,0,0"
press "$win" ctrl+r
sleep 0.5
[[ $(grep -c "Reloaded usercode.so (2 routines)" "$work/app.log") -eq 2 ]] ||
    fail "Ctrl+R did not reload"
exit_discarding "$win"
expect_exit_zero

echo "e2e: all scenarios passed"
