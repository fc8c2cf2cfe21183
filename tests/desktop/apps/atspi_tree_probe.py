#!/usr/bin/python3
"""Walks an application's accessibility tree with pyatspi the way a snapshot does (its
windows first, then the application; 300 records, paths of at most 12 entries, 100 children
per element, window children before the others, nothing below a password field) and prints
each element's path and name as one JSON list: what the tests compare the helper's records
with, read through a second, independent client.

Usage: atspi_tree_probe.py PID
"""
import json
import sys

import pyatspi

RECORD_LIMIT, DEPTH_LIMIT, CHILD_LIMIT, WINDOW_LIMIT = 300, 13, 100, 20
WINDOW_ROLES = {pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW, pyatspi.ROLE_DIALOG,
                pyatspi.ROLE_ALERT, pyatspi.ROLE_FILE_CHOOSER}


def application_of(pid):
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.get_process_id() == pid:
            return application
    return None


def walk(element, path, nodes, visited):
    if len(nodes) >= RECORD_LIMIT or len(path) >= DEPTH_LIMIT or element in visited:
        return
    visited.add(element)
    nodes.append({"path": path, "title": element.name})
    if element.getRole() == pyatspi.ROLE_PASSWORD_TEXT:
        return
    kids = [(i, element.getChildAtIndex(i)) for i in range(min(element.childCount, CHILD_LIMIT))]
    kids = [(i, kid) for i, kid in kids if kid is not None]
    windows = [(i, kid) for i, kid in kids if kid.getRole() in WINDOW_ROLES]
    others = [(i, kid) for i, kid in kids if kid.getRole() not in WINDOW_ROLES]
    for i, kid in windows + others:
        walk(kid, path + [i], nodes, visited)


def main():
    application = application_of(int(sys.argv[1]))
    if application is None:
        return 1
    nodes, visited = [], set()
    windows = [kid for kid in application if kid is not None and kid.getRole() in WINDOW_ROLES]
    for j, window in enumerate(windows[:WINDOW_LIMIT]):
        walk(window, [-1, j], nodes, visited)
    walk(application, [], nodes, visited)
    print(json.dumps(nodes))
    return 0


if __name__ == "__main__":
    sys.exit(main())
