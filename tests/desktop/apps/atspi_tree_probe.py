#!/usr/bin/python3
"""Walks an application's accessibility tree with pyatspi the way a snapshot does (its
windows first, then the application; 300 records, paths of at most 12 entries, 100 children
per element, window children before the others, nothing below a password field) and prints
each element's path and name as one JSON list: what the tests compare the helper's records
with, read through a second, independent client.

Children are those macOS would list: a closed menu has none (a menu is open when it shows and
so does its first item: a menu bar's menus show their titles while closed); null and
unreachable children are none; a container for layout alone (no name, action, text, value or
state a user acts on) gives way to its own children, at most 12 such containers one inside
another. (The helper also stops opening containers after 400 objects per list, which no test
application reaches.)

Usage: atspi_tree_probe.py PID
"""
import json
import sys

import pyatspi

RECORD_LIMIT, DEPTH_LIMIT, CHILD_LIMIT, WINDOW_LIMIT, NESTING_LIMIT = 300, 13, 100, 20, 12
WINDOW_ROLES = {pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW, pyatspi.ROLE_DIALOG,
                pyatspi.ROLE_ALERT, pyatspi.ROLE_FILE_CHOOSER}
MENU_ROLES = {pyatspi.ROLE_MENU, pyatspi.ROLE_POPUP_MENU}
LAYOUT_ROLES = {pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL, pyatspi.ROLE_SECTION,
                pyatspi.ROLE_REDUNDANT_OBJECT, pyatspi.ROLE_ROOT_PANE,
                pyatspi.ROLE_LAYERED_PANE, pyatspi.ROLE_GLASS_PANE}
STATES_THAT_MATTER = {pyatspi.STATE_CHECKED, pyatspi.STATE_EDITABLE, pyatspi.STATE_EXPANDABLE,
                      pyatspi.STATE_EXPANDED, pyatspi.STATE_FOCUSABLE, pyatspi.STATE_FOCUSED,
                      pyatspi.STATE_MODAL, pyatspi.STATE_MULTISELECTABLE, pyatspi.STATE_PRESSED,
                      pyatspi.STATE_SELECTABLE, pyatspi.STATE_SELECTED,
                      pyatspi.STATE_MANAGES_DESCENDANTS, pyatspi.STATE_CHECKABLE,
                      pyatspi.STATE_HAS_POPUP}


def shows(element):
    return element is not None and element.getState().contains(pyatspi.STATE_SHOWING)


def listed_children(element):
    """The element's own child list as AT-SPI gives it, within the bound; none for a closed
    menu."""
    count = min(element.childCount, CHILD_LIMIT)
    if element.getRole() in MENU_ROLES and count > 0:
        if not shows(element) or not shows(element.getChildAtIndex(0)):
            return []
    return [element.getChildAtIndex(i) for i in range(count)]


def layout_only(element):
    if element.getRole() not in LAYOUT_ROLES or element.name != "":
        return False
    if any(element.getState().contains(state) for state in STATES_THAT_MATTER):
        return False
    interfaces = element.get_interfaces()
    if "Value" in interfaces or "EditableText" in interfaces:
        return False
    if "Action" in interfaces and element.queryAction().nActions > 0:
        return False
    return "Text" not in interfaces or element.queryText().getText(0, -1).strip("\ufffc") == ""


def children(element):
    """The element's children as the helper lists them."""
    found = []

    def add(kids, nesting):
        for kid in kids:
            if len(found) >= CHILD_LIMIT:
                return
            try:
                kid.getRole()
            except Exception:  # the null object, or a child that cannot be reached
                continue
            if nesting < NESTING_LIMIT and layout_only(kid):
                add(listed_children(kid), nesting + 1)
            else:
                found.append(kid)

    add(listed_children(element), 0)
    return found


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
    kids = list(enumerate(children(element)))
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
