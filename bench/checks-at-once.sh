#!/usr/bin/env bash
# `crv415 check` of one module alone, then COUNT of the same check at once, beside each other on
# the machine as a class checked in parallel would be: the verdicts of each (UserInit's fault,
# every routine's verdict, the exit code) must be those of the check alone. Prints the load
# average, the wall time of each check and the verdicts that differ. docs/performance.md.
# Usage: bench/checks-at-once.sh CRV415 MODULE [COUNT [CHECK OPTION...]]
#   (for example --module-timeout 2, a limit that the busy machine's clock passes long before
#   the module's processor time does)
set -euo pipefail
program=$1
module=$2
count=${3:-4}
shift $(($# < 3 ? $# : 3))
options=("$@")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

# The lines of the report that carry a verdict, in order.
verdicts() {
    grep -E '"(fault|verdict|exitCode)"' "$1" | sed 's/^ *//'
}

check() {
    local start end
    start=$(date +%s%N)
    "$program" check --json --module "$module" "${options[@]}" </dev/null >"$folder/$1.json" 2>/dev/null || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000000)) >"$folder/$1.ms"
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
check alone
echo "alone: $(cat "$folder/alone.ms") ms"
verdicts "$folder/alone.json" >"$folder/alone.verdicts"
for ((i = 1; i <= count; i++)); do
    check "at-once-$i" &
done
wait
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
differing=0
for ((i = 1; i <= count; i++)); do
    echo "at once, $i of $count: $(cat "$folder/at-once-$i.ms") ms"
    if ! verdicts "$folder/at-once-$i.json" | diff "$folder/alone.verdicts" - >&2; then
        differing=$((differing + 1))
    fi
done
echo "verdicts alone:"
sed 's/^/  /' "$folder/alone.verdicts"
echo "checks whose verdicts differ from the check alone: $differing of $count"
