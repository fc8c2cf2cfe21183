#!/usr/bin/python3
"""The snapshot walk done with pyatspi, for comparison with atspi_snapshot_bench: the same
bounds (300 records, depth 12, 100 children per element, the application's windows first,
window children before other children), the same children (those of the tests' probe,
tests/desktop/apps/atspi_tree_probe.py: closed menus, null objects and containers for layout
alone left out as the helper leaves them out) and the same reads per element (role, name,
states, action names, text or value, children and their roles). Each run is a fresh process,
as each helper request is, so libatspi starts with an empty cache; the time counted runs from
finding the application to the end of the walk (the interpreter's start-up is left out).
Prints the median wall time and the records.

Usage: atspi_pyatspi_walk.py <pid> [runs, default 10]   (under the desktop's environment)
"""
import json
import os
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "desktop", "apps"))
from atspi_tree_probe import children, role_of, states_of  # noqa: E402

RECORD_LIMIT, DEPTH_LIMIT, WINDOW_LIMIT = 300, 13, 20
WINDOW_ROLES = {pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW, pyatspi.ROLE_DIALOG,
                pyatspi.ROLE_ALERT, pyatspi.ROLE_FILE_CHOOSER}


def application_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def read(element):
    """The reads the helper makes of one element; failures count as empty."""
    try:
        role = role_of(element)
        name = element.name
        states = states_of(element)
        names = []
        try:
            action = element.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
        except NotImplementedError:
            pass
        value = ""
        try:
            value = element.queryText().getText(0, -1)
        except NotImplementedError:
            try:
                value = element.queryValue().currentValue
            except NotImplementedError:
                pass
        return {"role": int(role), "name": name, "states": len(states.getStates()),
                "actions": names, "value": str(value)}
    except Exception:  # the element went away
        return {}


def walk(element, depth, nodes, visited):
    if len(nodes) >= RECORD_LIMIT or depth >= DEPTH_LIMIT:
        return
    # libatspi hands out one object per (application, path): identity is object identity.
    if element in visited:
        return
    visited.add(element)
    record = read(element)
    nodes.append(record)
    if record.get("role") == int(pyatspi.ROLE_PASSWORD_TEXT):
        return
    if len(nodes) >= RECORD_LIMIT or depth + 1 >= DEPTH_LIMIT:
        return
    try:
        kids = children(element)
    except Exception:
        return
    ordered = [k for k in kids if role_of(k) in WINDOW_ROLES] + \
              [k for k in kids if role_of(k) not in WINDOW_ROLES]
    for kid in ordered:
        walk(kid, depth + 1, nodes, visited)


def snapshot(pid):
    app = application_of(pid)
    if app is None:
        return []
    nodes, visited = [], set()
    windows = [w for w in app if w is not None and role_of(w) in WINDOW_ROLES]
    for window in windows[:WINDOW_LIMIT]:
        walk(window, 2, nodes, visited)
    walk(app, 0, nodes, visited)
    return nodes


def once(pid):
    start = time.monotonic()
    nodes = snapshot(pid)
    print(json.dumps({"ms": (time.monotonic() - start) * 1000, "records": len(nodes)}))


def main():
    pid = int(sys.argv[1])
    if len(sys.argv) > 2 and sys.argv[2] == "--once":
        once(pid)
        return
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    results = [json.loads(subprocess.run([sys.executable, __file__, str(pid), "--once"],
                                         check=True, capture_output=True, text=True).stdout)
               for _ in range(runs)]
    times = sorted(r["ms"] for r in results)
    print(json.dumps({"medianMs": round(times[len(times) // 2], 1),
                      "minMs": round(times[0], 1), "records": results[-1]["records"]}))


if __name__ == "__main__":
    main()
