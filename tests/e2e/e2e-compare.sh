#!/usr/bin/env bash
# Algorithm > Compare with Reference, with the real executable under Xvfb, driven by xdotool:
# a module with a known error (the control polygon moved 12 pixels down) against the reference
# module given with --reference; then a reference that overruns a block it allocated, which ends
# its own process and costs the window nothing. Screenshots go to $SHOTS for a person to look at.
#
#   e2e-compare.sh BIN_DIR FIXTURE_DIR SHOTS
set -euo pipefail

bin_dir=$1
fixture_dir=$2
shots=$3
mkdir -p "$shots"
work=$(mktemp -d)
trap 'kill "${app_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

source "$(dirname "$0")/e2e-lib.sh"
start_display
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"

"$bin_dir/crv415" --module "$fixture_dir/shifted/usercode.so" --reference "$bin_dir/usercode.so" \
    >"$work/app.log" 2>&1 &
app_pid=$!
win=$(find_window "CRV415 GUI Framework")
# Three points; the reference's DrawNLI draws the Bezier curve with the middle shell's
# construction, the level 1 line from (400,300) to (600,300) among it.
click "$win" 300 400
click "$win" 500 200
click "$win" 700 400
shot "$win" compare-01-off
expect_pixel compare-01-off 430 300 "$(pixel compare-01-off 260 300)"

press "$win" ctrl+shift+c
shot "$win" compare-02-on
background=$(pixel compare-01-off 260 300)
faint=$(pixel compare-02-on 430 300)
[[ "$faint" != "$background" ]] || fail "no reference drawn at (430,300)"
# One colour that can be followed on the background: a contrast of at least 3:1 (relative
# luminance as the accessibility guidelines define it).
contrast=$(awk -v a="$faint" -v b="$background" '
    function linear(c) { c /= 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ^ 2.4 }
    function luminance(rgb,   p) {
        split(rgb, p, ",")
        return 0.2126 * linear(p[1]) + 0.7152 * linear(p[2]) + 0.0722 * linear(p[3])
    }
    BEGIN {
        la = luminance(a); lb = luminance(b)
        if (la < lb) { t = la; la = lb; lb = t }
        printf "%.2f", (la + 0.05) / (lb + 0.05)
    }')
awk -v c="$contrast" 'BEGIN { exit !(c >= 3) }' ||
    fail "the reference's colour $faint has a contrast of only $contrast:1 on $background"
# The reference's curve, in the same colour: its middle at t = 1/2, (500, 300).
expect_pixel compare-02-on 500 300 "$faint"
# The module's red polygon, 12 pixels below the control polygon, over the reference where they
# cross.
expect_pixel compare-02-on 500 212 "255,0,0"
expect_pixel compare-02-on 412 300 "255,0,0"

# The menu item, for a person to look at; the open menu is a window of its own.
press "$win" alt+a
sleep 0.4
import -window root "$shots/compare-03-menu.png"
xdotool key Escape

# A drag redraws the reference with the points: the middle point moved 40 pixels up.
xdotool mousemove --window "$win" 500 200 mousedown 1
sleep 0.1
xdotool mousemove --window "$win" 500 180
sleep 0.1
xdotool mousemove --window "$win" 500 160
sleep 0.3
shot "$win" compare-04-dragging
xdotool mouseup 1
# The curve's middle is now at (500, 280).
expect_pixel compare-04-dragging 500 280 "$faint"

press "$win" ctrl+shift+c
shot "$win" compare-05-off-again
expect_pixel compare-05-off-again 500 280 "$background"

# A reference whose DrawNLI writes past a block it allocated and frees it: its process ends
# (where the C library checks the heap), the comparison goes off with a notice, and the window
# goes on with its points. Both modules run in the sandbox, as a student's page has them.
exit_discarding "$win"
expect_exit_zero
"$bin_dir/crv415" --require-sandbox --module "$fixture_dir/shifted/usercode.so" \
    --reference "$fixture_dir/heap_overflow_nli/usercode.so" >"$work/app.log" 2>&1 &
app_pid=$!
win=$(find_window "CRV415 GUI Framework")
click "$win" 300 400
click "$win" 500 200
click "$win" 700 400
press "$win" ctrl+shift+c
xdotool mousemove --window "$win" 500 200 mousedown 1
sleep 0.1
xdotool mousemove --window "$win" 500 180
sleep 0.1
xdotool mousemove --window "$win" 500 160
sleep 0.3
xdotool mouseup 1
shot "$win" compare-06-reference-overran-its-heap
kill -0 "$app_pid" 2>/dev/null || fail "the window ended with the reference"
# The module's polygon follows the dragged point, 12 pixels below it.
expect_pixel compare-06-reference-overran-its-heap 500 172 "255,0,0"

echo "e2e-compare: passed"
