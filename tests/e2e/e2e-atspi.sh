#!/usr/bin/env bash
# What a screen reader reads: the real executable under Xvfb, its accessibility tree read over
# AT-SPI (python3-pyatspi) on a private D-Bus session, so that no desktop's bus is touched.
#
#   e2e-atspi.sh BIN_DIR
set -euo pipefail

bin_dir=$1
work=$(mktemp -d)
trap 'kill "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

source "$(dirname "$0")/e2e-lib.sh"
start_display
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# The toolkit exposes its tree on the accessibility bus only when asked, as a desktop asks.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The system's interpreter, which the python3-pyatspi package installs into.
dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/e2e-atspi.py" "$bin_dir/crv415" "$work/app.log" ||
    fail "the accessibility tree is not as it should be"
