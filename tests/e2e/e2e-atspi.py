"""Reads the program's accessibility tree over AT-SPI and checks what a screen reader says of
it: every control's name and description, the sliders' values as their labels show them, the
drawing area and its points, and the Debug Output window as a frame.

    e2e-atspi.py PROGRAM LOG
"""
import subprocess
import sys
import time

import pyatspi

program, log_path = sys.argv[1], sys.argv[2]
problems = []


def check(condition, text):
    if not condition:
        problems.append(text)


def walk(node, depth=0):
    yield node, depth
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child, depth + 1)


def find_application(pid):
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:
                pass
        time.sleep(0.1)
    return None


def nodes(app):
    return [node for node, _ in walk(app)]


def by(app, role, name=None):
    return [node for node in nodes(app)
            if node.getRoleName() == role and (name is None or node.name == name)]


def key(keys):
    subprocess.run(["xdotool", "key"] + keys.split(), check=True)


log = open(log_path, "w")
process = subprocess.Popen([program], stdout=log, stderr=log)
try:
    app = find_application(process.pid)
    if app is None:
        sys.exit("FAIL: the program never showed on the accessibility bus")
    windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
    check([(w.getRoleName(), w.name) for w in windows] == [("frame", "CRV415 GUI Framework")],
          "the main window is one frame: %s" % [(w.getRoleName(), w.name) for w in windows])

    sliders = {node.name: node for node in by(app, "slider")}
    for name in ("T values", "Displayed shell", "Degree", "Approximation levels"):
        slider = sliders.get(name)
        check(slider is not None, "no slider named %r among %s" % (name, list(sliders)))
        if slider is not None:
            check(len(slider.description) > 10, "%r has no description" % name)
    shell = sliders.get("Displayed shell")
    if shell is not None:
        value = shell.queryValue()
        check(abs(value.currentValue - 0.5) < 1e-9 and value.maximumValue == 1.0,
              "the shell slider reads %s of %s..%s, its label 0.50 of 0..1"
              % (value.currentValue, value.minimumValue, value.maximumValue))
    for role, name in (("check box", "Display Shells"), ("check box", "Display Polyline"),
                       ("check box", "Endpoint Continuity"), ("text", "Knot sequence"),
                       ("push button", "Set Knots")):
        found = by(app, role, name)
        check(len(found) == 1 and len(found[0].description) > 10,
              "no %s %r with a description" % (role, name))
    unnamed = [n.getRoleName() for n in nodes(app)
               if n.getRoleName() in ("slider", "check box", "spin button", "text", "push button")
               and not n.name]
    check(not unnamed, "controls without a name: %s" % unnamed)

    areas = by(app, "image", "Drawing area")
    check(len(areas) == 1, "no graphic named 'Drawing area'")
    if areas:
        check(areas[0].description == "No control points",
              "the drawing area says %r" % areas[0].description)

    # The keyboard alone: the drawing area takes the focus, Insert adds a point at its centre.
    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "CRV415 GUI"],
                            capture_output=True, text=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", window], check=True)
    subprocess.run(["xdotool", "mousemove", "5", "1000"], check=True)
    time.sleep(0.5)
    areas[0].queryComponent().grabFocus()
    time.sleep(0.3)
    key("Insert")
    time.sleep(0.5)
    check(areas[0].description.startswith("1 control point; point 1 of 1 chosen, at "),
          "after Insert the drawing area says %r" % areas[0].description)

    key("ctrl+t")
    debug = []
    for _ in range(50):
        debug = [app.getChildAtIndex(i) for i in range(app.childCount)
                 if app.getChildAtIndex(i).name == "Debug Output"]
        if debug:
            break
        time.sleep(0.1)
    check([w.getRoleName() for w in debug] == ["frame"],
          "the Debug Output window is no frame: %s" % [w.getRoleName() for w in debug])
    spins = by(app, "spin button", "Debug level")
    check(len(spins) == 1 and len(spins[0].description) > 10,
          "no spin button 'Debug level' with a description")
finally:
    process.terminate()
    process.wait(10)

for problem in problems:
    print("FAIL: " + problem, file=sys.stderr)
sys.exit(1 if problems else 0)
