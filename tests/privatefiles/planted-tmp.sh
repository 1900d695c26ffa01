#!/usr/bin/env bash
# Another user plants folders in the temporary folder that look like those of a CRV415 run that
# ended, one of them under the name of the user's own private folder, and swaps links to a
# victim folder in and out of them while the window and `crv415 check` start. Every file of the
# victim folder, and everything the other user planted, must stay.
#
#   planted-tmp.sh BINDIR
set -euo pipefail
bindir=$1
here=$(cd "$(dirname "$0")" && pwd)

if [[ $(id -u) -ne 0 ]] || ! command -v useradd >/dev/null || ! command -v runuser >/dev/null; then
    echo "planted-tmp: needs root, useradd and runuser to act as a second user"
    exit 77
fi

work=$(mktemp -d)
chmod 0755 "$work"
user=crv415plant$$
useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
planter=
cleanup() {
    touch "$work/stop"
    [[ -n "$planter" ]] && wait "$planter" 2>/dev/null || true
    userdel "$user" 2>/dev/null || true
    # rm never follows the links the other user left.
    rm -rf -- "$work"
}
trap cleanup EXIT

fail() {
    echo "planted-tmp: $*" >&2
    exit 1
}

tmp=$work/tmp
victim=$work/victim
mkdir -m 1777 "$tmp"
mkdir -m 0755 "$victim"
for i in $(seq 1 20); do
    echo "victim file $i" >"$victim/file$i"
done

# From a folder the other user can read, wherever the source tree lies.
cp "$here/plant.py" "$work/plant.py"
runuser -u "$user" -- /usr/bin/python3 "$work/plant.py" "$tmp" "$victim" "$work/stop" "$(id -u)" \
    >"$work/plant.log" 2>&1 &
planter=$!
for _ in $(seq 1 100); do
    grep -q planted "$work/plant.log" && break
    sleep 0.1
done
grep -q planted "$work/plant.log" || fail "the other user could not plant: $(cat "$work/plant.log")"

export TMPDIR=$tmp XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config LC_ALL=C.UTF-8
unset XDG_RUNTIME_DIR

# The window: its first module load is where a run looks for folders of ended runs.
QT_QPA_PLATFORM=offscreen "$bindir/crv415" --module "$bindir/usercode.so" \
    >"$work/window.out" 2>"$work/window.err" &
window=$!
for _ in $(seq 1 600); do
    grep -q "private files of this run go to" "$work/window.err" && break
    kill -0 "$window" 2>/dev/null || break
    sleep 0.1
done
kill -KILL "$window" 2>/dev/null || true
wait "$window" 2>/dev/null || true
grep -q "belongs to another user" "$work/window.err" ||
    fail "the window did not refuse the planted folder of its user's name: $(cat "$work/window.err")"

for run in 1 2 3 4 5; do
    "$bindir/crv415" check --module "$bindir/usercode.so" >"$work/check.out" 2>"$work/check.err" ||
        fail "check $run failed: $(cat "$work/check.err")"
done

# With a runtime folder, the private folder is made there.
mkdir -m 0700 "$work/run"
XDG_RUNTIME_DIR=$work/run "$bindir/crv415" check --module "$bindir/usercode.so" >/dev/null ||
    fail "check with a runtime folder failed"
[[ "$(stat -c %a:%U "$work/run/crv415")" == "700:$(id -un)" ]] ||
    fail "the private folder in the runtime folder is $(stat -c %a:%U "$work/run/crv415")"
left=$(find "$work/run/crv415" -mindepth 1 | wc -l)
((left == 0)) || fail "check left $left files in its private folder"

touch "$work/stop"
wait "$planter"
planter=

count=$(find "$victim" -type f | wc -l)
((count == 20)) || fail "$((20 - count)) of the victim's 20 files were removed"
for folder in crv415-evil "crv415-$(id -u)"; do
    entries=$(find "$tmp/$folder" -mindepth 1 -maxdepth 1 | wc -l)
    ((entries == 201)) || fail "$folder holds $entries entries instead of the 201 planted"
done
echo "planted-tmp: the victim's 20 files and every planted folder are still there"
