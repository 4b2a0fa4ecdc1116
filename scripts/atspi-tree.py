#!/usr/bin/python3
"""Prints a running program's windows as screen readers and UI automation read them on Linux:
through AT-SPI, the desktop's accessibility interface on D-Bus.

    /usr/bin/python3 scripts/atspi-tree.py                 # the running "Ubo Remote"
    /usr/bin/python3 scripts/atspi-tree.py --pid 1234      # the application of process 1234
    /usr/bin/python3 scripts/atspi-tree.py --states        # with each node's states

One line per node, indented two spaces a level: its AT-SPI role, then its name in double quotes,
then with --states the states in brackets, for example

    frame "Ubo Remote" [visible showing enabled]
      push button "Live Mode" [visible showing focusable]

It reads the accessibility bus of the session in DBUS_SESSION_BUS_ADDRESS (or of the X display in
DISPLAY, when that display carries one). Exit status: 0 when the tree was printed, 1 when no such
application appeared on the bus within --wait seconds, 2 when pyatspi is missing.

Runs with Debian's own Python (/usr/bin/python3), where python3-pyatspi installs.
"""

import argparse
import sys
import time

try:
    import pyatspi
    from gi.repository import GLib
except ImportError as error:
    print(f"atspi-tree: {error}; install Debian's python3-pyatspi and run /usr/bin/python3",
          file=sys.stderr)
    sys.exit(2)

# The states a reader acts on, in the order they are printed.
STATES = [
    ("visible", pyatspi.STATE_VISIBLE),
    ("showing", pyatspi.STATE_SHOWING),
    ("enabled", pyatspi.STATE_ENABLED),
    ("focusable", pyatspi.STATE_FOCUSABLE),
    ("focused", pyatspi.STATE_FOCUSED),
    ("checked", pyatspi.STATE_CHECKED),
    ("selected", pyatspi.STATE_SELECTED),
]

# A program whose interface loops back on itself must not make the walk endless.
MAX_DEPTH = 60


def find_application(name, pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None:
            continue
        try:
            if pid is not None and app.get_process_id() == pid:
                return app
            if pid is None and app.name == name:
                return app
        except GLib.Error:
            # An application that went away while being listed.
            continue
    return None


def describe(node, with_states):
    # One node a line, whatever its name holds.
    name = " ".join(node.name.splitlines())
    line = f'{node.getRoleName()} "{name}"'
    if with_states:
        states = node.getState()
        line += " [" + " ".join(n for n, s in STATES if states.contains(s)) + "]"
    return line


def walk(node, depth, with_states, out):
    out.append("  " * depth + describe(node, with_states))
    if depth >= MAX_DEPTH:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, with_states, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--app", default="Ubo Remote", help="the application's name on the bus")
    parser.add_argument("--pid", type=int, help="the application's process id (instead of --app)")
    parser.add_argument("--wait", type=float, default=10.0,
                        help="seconds to wait for the application to appear (default 10)")
    parser.add_argument("--states", action="store_true", help="print each node's states")
    args = parser.parse_args()

    # Each call to the application waits at most this long, so a stuck program cannot hang the
    # reader (milliseconds: one call, and a program that is still starting).
    pyatspi.setTimeout(3000, 10000)

    deadline = time.monotonic() + args.wait
    while True:
        try:
            app = find_application(args.app, args.pid)
            if app is not None and app.childCount > 0:
                lines = []
                walk(app, 0, args.states, lines)
                print("\n".join(lines))
                return 0
        except GLib.Error as error:
            # The program is still building its windows or going away; the next look decides.
            last_error = error
        else:
            last_error = None
        if time.monotonic() >= deadline:
            who = f"process {args.pid}" if args.pid is not None else f'"{args.app}"'
            reason = f" ({last_error.message})" if last_error else ""
            print(f"atspi-tree: no application {who} on the accessibility bus{reason}",
                  file=sys.stderr)
            return 1
        time.sleep(0.2)


if __name__ == "__main__":
    sys.exit(main())
