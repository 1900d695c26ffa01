#!/usr/bin/env python3
"""The instruction tables of scripts/bench, from the callgrind dumps it leaves in FOLDER.

Every marker call ends one dump, after the dump of its warm-up: the n-th line of steps.txt
(figure, role, steps) belongs to dump 2n. Per step, the cost of the empty loop is taken off.
Usage: benchtables.py FOLDER
"""

import re
import sys
from collections import Counter
from pathlib import Path

# The guard's function, and the services, each of which holds one service scope (inline in
# it, so counted as the calls of the services).
GUARDED_CALL = "crv415::CallModule(void (*)())"
SERVICES = """GetPoints GetPointCount SetPointRadius SetHitRadius GetTCount GetKCount GetDegree
    GetDisplayShells GetTShell DrawPolyline DrawDot SetCaption IsDragging GetDraggedIndex
    SetDisplayPolyline GetDisplayPolyline DebugPrint GetKnots GetKnotCount GetEPContinuity
    SetShellRange SetPaletteColor GetPaletteColor""".split()
# The guard/scope figure makes this many service scopes inside one guarded call.
SCOPES_PER_CALL = 100
# Instructions the program's open() may add to the C library's: about 10 ns, 1 % of the
# quickest open (one that fails, about 0.7 us with its system call).
OPEN_GOAL = 50
SCALING_POINTS = [1, 8, 16, 32, 65]
SCALING_TVALUES = [1, 10, 100]

NAME_LINE = re.compile(r"^(c?fn)=(\(\d+\)) ?(.*)$")


def read_dump(path):
    """The dump's total instructions, and how many calls it holds to each function by name.

    Names are compressed: each is spelt out once, at its first "fn=(id) name" or
    "cfn=(id) name", and named by its id after that."""
    names = {}
    calls = Counter()
    callee = None
    total = 0
    for line in path.read_text(errors="replace").splitlines():
        named = NAME_LINE.match(line)
        if named:
            kind, key, name = named.groups()
            if name:
                names[key] = name
            if kind == "cfn":
                callee = names.get(key)
        elif line.startswith("calls="):
            calls[callee] += int(line[len("calls="):].split()[0])
        elif line.startswith("summary: "):
            total = int(line.split()[1])
    return total, calls


def goal(figure):
    if figure.startswith("repaint/") or figure == "drag":
        return 1.25
    if figure.startswith("compare/"):
        return 2.3
    if figure == "debug/burst":
        return 1.2
    if figure == "debug/burst-file":
        return 5
    if figure.startswith("debug/"):
        return 1.5
    return 3


def main(folder):
    cost = {}
    order = []
    loop = 0.0
    guarded = scopes = 0.0
    steps = (folder / "steps.txt").read_text().split("\n")
    for n, line in enumerate((line for line in steps if line.strip()), start=1):
        figure, role, count = line.split()
        count = int(count)
        total, calls = read_dump(folder / f"profile.{2 * n}")
        if role == "loop":
            loop = total / count
            continue
        cost[figure, role] = (total - loop * count) / count
        if (figure, role) == ("repaint/DrawBSpline", "subject"):
            guarded = calls[GUARDED_CALL] / count
            scopes = sum(calls[service] for service in SERVICES) / count
        if figure not in order:
            order.append(figure)

    def of(figure, role="subject"):
        return cost.get((figure, role), 0.0)

    print("Instructions per step (callgrind, empty loop taken off)")
    header = "%-24s %14s %14s %6s  %-7s %s"
    row = "%-24s %14.0f %14.0f %6.3f  <= %-4.2f %s"
    print(header % ("figure", "subject", "baseline", "ratio", "goal", "result"))
    for figure in order:
        if figure.startswith(("scaling/", "guard/", "open/")):
            continue
        subject, baseline = of(figure), of(figure, "baseline")
        ratio = subject / baseline
        print(row % (figure, subject, baseline, ratio, goal(figure),
                     "met" if ratio <= goal(figure) else "MISSED"))

    # The guard cannot be turned off, so the repaint without it is the shipped repaint less
    # what the guard adds to it: each guarded call (CallModule on an empty routine, all
    # threads, less the bare call) and each service scope (inside a guarded call, less the
    # same call without scopes).
    per_call = of("guard/call") - of("guard/call", "baseline")
    per_scope = (of("guard/scope") - of("guard/scope", "baseline")) / SCOPES_PER_CALL
    shipped = of("repaint/DrawBSpline")
    guard = guarded * per_call + scopes * per_scope
    print("\nGuard around the module: DrawBSpline repaint of the benchmark scene")
    print("guarded call %.0f, service scope %.1f instructions; per repaint %.0f guarded "
          "calls, %.0f service scopes" % (per_call, per_scope, guarded, scopes))
    print(header % ("figure", "with guard", "without", "ratio", "goal", "result"))
    ratio = shipped / (shipped - guard)
    print("%-24s %14.0f %14.0f %6.4f  <= %-4.2f %s" % (
        "repaint/guard", shipped, shipped - guard, ratio, 1.02,
        "met" if ratio <= 1.02 else "MISSED"))

    # Every open of the program and the toolkit goes through the program's own open(), which
    # notes a module's failed opens: a variadic function's start, one indirect call and one
    # test of the result.
    print("\nThe program's open() against the C library's, instructions per open and close")
    print("%-24s %14s %14s %6s  %-7s %s" % ("figure", "program's", "library's", "added", "goal",
                                           "result"))
    for figure in ("open/succeeds", "open/fails"):
        subject, baseline = of(figure), of(figure, "baseline")
        print("%-24s %14.0f %14.0f %6.0f  <= %-4d %s" % (
            figure, subject, baseline, subject - baseline, OPEN_GOAL,
            "met" if subject - baseline <= OPEN_GOAL else "MISSED"))

    print("\nScaling: DrawBSpline repaint, instructions per repaint")
    print("%-8s" % "points" + "".join(" %12s" % f"T={t}" for t in SCALING_TVALUES))
    y = {}
    for p, points in enumerate(SCALING_POINTS):
        for t, tvalues in enumerate(SCALING_TVALUES):
            y[p, t] = of(f"scaling/points:{points}/tvalues:{tvalues}")
        print("%-8d" % points + "".join(" %12.0f" % y[p, t] for t in range(3)))
    # Linear: no later step costs more per point (per T value) than 1.5 times the first, give
    # or take 1 % of the whole repaint, which is how far a count may drift between runs. The
    # B-spline of degree 3 needs 4 points, so with 1 point only the disc is drawn and the
    # growth with the points is read from 8 points on.
    P, T = SCALING_POINTS, SCALING_TVALUES
    linear = True
    for t in range(3):
        first = (y[2, t] - y[1, t]) / (P[2] - P[1])
        worst = first
        slopes = ""
        for p in range(2, 5):
            slope = (y[p, t] - y[p - 1, t]) / (P[p] - P[p - 1])
            slopes += " %.0f" % slope
            worst = max(worst, slope)
        ok = worst <= 1.5 * first + 0.01 * y[4, t] / (P[4] - P[3])
        linear = linear and ok
        print("T=%-3d  per point from 8 to 16, 32, 65:%-20s %s" % (
            T[t], slopes, "linear" if ok else "NOT LINEAR"))
    for p in range(5):
        first = (y[p, 1] - y[p, 0]) / (T[1] - T[0])
        second = (y[p, 2] - y[p, 1]) / (T[2] - T[1])
        ok = second <= 1.5 * first + 0.01 * y[p, 2] / (T[2] - T[1])
        linear = linear and ok
        print("%2d points  per T value from 1 to 10, 100: %.0f %.0f  %s" % (
            P[p], first, second, "linear" if ok else "NOT LINEAR"))
    print("Scaling %s." % (
        "at most linear in points and in T values" if linear else "NOT linear"))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    main(Path(sys.argv[1]))
