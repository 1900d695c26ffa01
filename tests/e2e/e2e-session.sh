#!/usr/bin/env bash
# End-to-end test of session files and crash recovery with the real executable under Xvfb,
# driven by xdotool: Save, Clear, Open and Export Picture through the file dialogs, then an
# instance killed with SIGKILL and its points offered back at the next start, a click among
# them when the kill comes 50 ms after it. The program's
# data folder is a temporary one, never the user's. Screenshots go to $SHOTS.
#
#   e2e-session.sh BIN_DIR SHOTS
set -euo pipefail

bin_dir=$1
shots=$2
mkdir -p "$shots"
work=$(mktemp -d)
trap 'kill -9 "${app_pid:-}" 2>/dev/null || true; kill "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

source "$(dirname "$0")/e2e-lib.sh"
start_display
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$work/sessions"
recovery="$XDG_DATA_HOME/CRV415/recovery"

start() {
    # The file dialogs start in the working folder.
    (cd "$work/sessions" && exec "$bin_dir/crv415") >>"$work/app.log" 2>&1 &
    app_pid=$!
}

window_gone() {
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the window '$1' stayed open"
}

wait_for_file() {
    for _ in $(seq 50); do
        [[ -s "$1" ]] && return 0
        sleep 0.1
    done
    fail "no file $1"
}

# A file dialog: a name typed over the suggested one, then Enter. A typed folder path would
# race the dialog's completion, so the names are those of the folder it starts in.
answer_dialog() {
    local dialog
    dialog=$(find_window "$1")
    xdotool key ctrl+a
    xdotool type --delay 100 "$2"
    sleep 0.3
    shot "$dialog" "$3"
    # Sent to the focused window: the dialog is gone before the key is released.
    xdotool key Return
    window_gone "$1"
    # Without a window manager the focus does not return to the main window by itself.
    xdotool windowfocus "$win"
    sleep 0.3
}

# The number of points in a session file.
point_count() {
    grep -c '"x":' "$1" || true
}

# 1. Save, Clear, Open, Export Picture. The File > Open/Save items are in the menu.
start
win=$(find_window "CRV415 GUI Framework")
press "$win" alt+f
sleep 0.4
# The menu is a window of its own: the screen shows both.
import -window root -crop 820x620+0+0 "$shots/s01-file-menu.png"
xdotool key Escape
sleep 0.2
for p in "400 450" "450 250" "650 250" "750 450"; do
    click "$win" $p
done
shot "$win" s02-four-points
expect_pixel s02-four-points 450 250 "0,0,0"
expect_pixel s02-four-points 556 300 "255,0,0"
# The drawing area's background, where nothing is drawn.
background=$(pixel s02-four-points 700 100)

press "$win" ctrl+s
answer_dialog "Save Session" "curve" s03-save-dialog
wait_for_file "$work/sessions/curve.crv415"
[[ $(point_count "$work/sessions/curve.crv415") == 4 ]] || fail "the saved session: $(cat "$work/sessions/curve.crv415")"
grep -q '"format": "crv415-session"' "$work/sessions/curve.crv415" || fail "no format in the file"

press "$win" ctrl+Delete
shot "$win" s04-cleared
expect_pixel s04-cleared 450 250 "$background"
expect_pixel s04-cleared 556 300 "$background"

# Edit > Undo brings the points back, Redo clears them again.
press "$win" ctrl+z
shot "$win" s04-undo-clear
cmp -s <(convert "$shots/s02-four-points.png" -crop 800x560+0+0 rgb:-) \
    <(convert "$shots/s04-undo-clear.png" -crop 800x560+0+0 rgb:-) ||
    fail "Undo Clear does not give back the picture before it"
press "$win" alt+e
sleep 0.4
import -window root -crop 820x620+0+0 "$shots/s04-edit-menu.png"
xdotool key Escape
sleep 0.2
press "$win" ctrl+shift+z
shot "$win" s04-redo-clear
expect_pixel s04-redo-clear 450 250 "$background"

# The cleared session has changed since it was saved: Open asks first.
press "$win" ctrl+o
answer_discard s05-unsaved-question
answer_dialog "Open Session" "curve.crv415" s05-open-dialog
shot "$win" s06-opened
expect_pixel s06-opened 450 250 "0,0,0"
expect_pixel s06-opened 556 300 "255,0,0"
cmp -s <(convert "$shots/s02-four-points.png" rgb:-) <(convert "$shots/s06-opened.png" rgb:-) ||
    fail "the opened session looks different from the saved one"

press "$win" ctrl+e
answer_dialog "Export Picture" "picture" s07-export-dialog
wait_for_file "$work/sessions/picture.png"
cp "$work/sessions/picture.png" "$shots/s08-exported.png"
# The picture is the drawing area: the window's client area below the menu bar.
[[ $(identify -format '%m' "$shots/s08-exported.png") == PNG ]] || fail "not a PNG picture"
[[ $(identify -format '%w' "$shots/s08-exported.png") == 800 ]] || fail "the picture is not the window's width"
convert "$shots/s08-exported.png" -format %c histogram:info:- | grep -q "#FF0000" ||
    fail "no curve in the exported picture"
exit_by_menu "$win"
expect_exit_zero
[[ -z "$(ls -A "$recovery" 2>/dev/null)" ]] || fail "a normal exit left recovery files: $(ls "$recovery")"

# 2. Recovery: three points, the program killed, started again, Yes.
start
win=$(find_window "CRV415 GUI Framework")
for p in "300 200" "500 400" "700 150"; do
    click "$win" $p
done
shot "$win" s09-before-kill
for _ in $(seq 30); do
    [[ -n "$(ls "$recovery"/*.crv415 2>/dev/null)" ]] && break
    sleep 0.1
done
file=$(ls "$recovery"/*.crv415 2>/dev/null | head -n1)
[[ -n "$file" && $(point_count "$file") == 3 ]] || fail "no recovery file with three points"
kill -9 "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""

start
box=$(find_window "^CRV415$")
shot "$box" s10-recovery-question
# Yes is the default button: Enter restores.
xdotool key Return
win=$(find_window "CRV415 GUI Framework")
shot "$win" s11-recovered
# All but the status bar, whose cursor position is not part of a session.
cmp -s <(convert "$shots/s09-before-kill.png" -crop 800x560+0+0 rgb:-) \
    <(convert "$shots/s11-recovered.png" -crop 800x560+0+0 rgb:-) ||
    fail "the recovered session looks different from the one killed"
expect_pixel s11-recovered 500 400 "0,0,0"
# The recovered points are saved nowhere yet.
exit_discarding "$win"
expect_exit_zero
[[ -z "$(ls -A "$recovery" 2>/dev/null)" ]] || fail "a normal exit left recovery files: $(ls "$recovery")"

# 3. After a normal exit the next start asks nothing and has no points.
start
win=$(find_window "CRV415 GUI Framework")
shot "$win" s12-normal-start
xdotool search --onlyvisible --name "^CRV415$" >/dev/null 2>&1 && fail "a question after a normal exit"
expect_pixel s12-normal-start 500 400 "$background"
exit_by_menu "$win"
expect_exit_zero

# 4. A kill 50 ms after a click: the click is in the recovery file and comes back.
start
win=$(find_window "CRV415 GUI Framework")
xdotool mousemove --window "$win" 400 300 click 1
sleep 0.05
kill -9 "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
file=$(ls "$recovery"/*.crv415 2>/dev/null | head -n1)
[[ -n "$file" && $(point_count "$file") == 1 ]] || fail "the click 50 ms before the kill is not in the recovery file"
start
find_window "^CRV415$" >/dev/null
xdotool key Return
win=$(find_window "CRV415 GUI Framework")
shot "$win" s13-recovered-click
expect_pixel s13-recovered-click 400 300 "0,0,0"
exit_discarding "$win"
expect_exit_zero

echo "e2e-session: all scenarios passed"
