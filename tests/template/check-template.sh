#!/usr/bin/env bash
# crv415 check --reference on the module template: unchanged it must not pass, filled in with
# the routines the module guide defines (on the template's helpers) every routine must match.
#
#   check-template.sh PROGRAM REFERENCE UNCHANGED FILLED
set -uo pipefail

program=$1
reference=$2
unchanged=$3
filled=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$program" check --reference "$reference" --module "$unchanged" </dev/null >"$work/unchanged.out" 2>&1
status=$?
[[ $status == 1 ]] || fail "the unchanged template gave exit $status, not 1: $(cat "$work/unchanged.out")"
grep -qE "^DrawNLI +differs" "$work/unchanged.out" || fail "the unchanged template's chord passed as NLI-Form: $(cat "$work/unchanged.out")"

"$program" check --reference "$reference" --module "$filled" </dev/null >"$work/filled.out" 2>&1
status=$?
[[ $status == 0 ]] || fail "the filled-in template gave exit $status: $(cat "$work/filled.out")"
for routine in DrawNLI DrawBB DrawMidpoint DrawPolynomial DrawSpline DrawBSpline; do
    grep -qE "^$routine +matches" "$work/filled.out" || fail "$routine of the filled-in template: $(cat "$work/filled.out")"
done
echo "the unchanged template differs, the filled-in one matches"
