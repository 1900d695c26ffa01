#!/usr/bin/env bash
# `crv415 check --reference` of the reference module against itself beside a plain `crv415
# check` of it, alternating in one run so that both see the same machine: the wall time per
# module (one check) of each, over RUNS checks in a loop, and their ratio. docs/performance.md.
# Usage: bench/grading-check.sh CRV415 REFERENCE_MODULE [RUNS]
set -euo pipefail
program=$1
reference=$2
runs=${3:-30}

milliseconds() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
plain=()
compared=()
for ((i = 0; i < runs; i++)); do
    plain+=("$(milliseconds "$program" check --json --module "$reference")")
    compared+=("$(milliseconds "$program" check --json --module "$reference" --reference "$reference")")
done

summary() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1; s += $1 }
        END { printf "%.0f %d %d %d", s / NR, v[int((NR + 1) / 2)], v[1], v[NR] }'
}
read -r plainMean plainMedian plainLow plainHigh <<<"$(summary "${plain[@]}")"
read -r comparedMean comparedMedian comparedLow comparedHigh <<<"$(summary "${compared[@]}")"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "runs: $runs, milliseconds per module: mean median [min..max]"
echo "check:             $plainMean $plainMedian [$plainLow..$plainHigh]"
echo "check --reference: $comparedMean $comparedMedian [$comparedLow..$comparedHigh]"
awk -v a="$comparedMedian" -v b="$plainMedian" 'BEGIN { printf "ratio of the medians: %.2f\n", a / b }'
