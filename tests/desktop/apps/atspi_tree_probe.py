#!/usr/bin/python3
"""Walks an application's accessibility tree with pyatspi the way a snapshot does (its
windows first, then the application; 300 records, paths of at most 12 entries, 100 children
per element, the application's windows before its other children, nothing below a password
field) and prints
each element's path and name as one JSON list: what the tests compare the helper's records
with, read through a second, independent client.

Children are those macOS would list: a closed menu has none (a menu is open when it shows and
so does its first item: a menu bar's menus show their titles while closed); null and
unreachable children are none; a container for layout alone (no name, action, text, value or
state a user acts on) gives way to its own children, one level of such containers at a time
and only while what they hold fits in the 100 children of the list (and within 400 objects
asked about per list), at most 12 levels.

Usage: atspi_tree_probe.py PID
"""
import functools
import json
import sys

import pyatspi

RECORD_LIMIT, DEPTH_LIMIT, CHILD_LIMIT, WINDOW_LIMIT = 300, 13, 100, 20
NESTING_LIMIT, OBJECT_LIMIT = 12, 400
# The roles of an application's children that are its windows: Qt gives a plain top-level
# widget the role filler. Below the top level no element is a window.
WINDOW_ROLES = {pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW, pyatspi.ROLE_DIALOG,
                pyatspi.ROLE_ALERT, pyatspi.ROLE_FILE_CHOOSER, pyatspi.ROLE_FILLER}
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


# Each read once per element, as the helper reads them.
@functools.lru_cache(maxsize=None)
def role_of(element):
    return element.getRole()


@functools.lru_cache(maxsize=None)
def states_of(element):
    return element.getState()


def shows(element):
    return element is not None and states_of(element).contains(pyatspi.STATE_SHOWING)


def listed_children(element):
    """The element's own child list as AT-SPI gives it, within the bound; none for a closed
    menu."""
    count = min(element.childCount, CHILD_LIMIT)
    if role_of(element) in MENU_ROLES and count > 0:
        if not shows(element) or not shows(element.getChildAtIndex(0)):
            return []
    return [element.getChildAtIndex(i) for i in range(count)]


def layout_only(element):
    if role_of(element) not in LAYOUT_ROLES or element.name != "":
        return False
    if any(states_of(element).contains(state) for state in STATES_THAT_MATTER):
        return False
    interfaces = element.get_interfaces()
    if "Value" in interfaces or "EditableText" in interfaces:
        return False
    if "Action" in interfaces and element.queryAction().nActions > 0:
        return False
    return "Text" not in interfaces or element.queryText().getText(0, -1).strip("\ufffc") == ""


def resolved(kids, nesting):
    """The kids that can be reached, each with whether it is a container to leave out."""
    found = []
    for kid in kids:
        try:
            role_of(kid)
        except Exception:  # a child that cannot be reached
            continue
        found.append((kid, nesting < NESTING_LIMIT and layout_only(kid)))
    return found


def children(element):
    """The element's children as the helper lists them: one level of containers left out at a
    time, while what they hold fits in the list and within what a list may ask about."""
    kids = [kid for kid in listed_children(element) if kid is not None]
    considered = len(kids)
    slots = resolved(kids, 0)
    nesting = 1
    while True:
        counts = [min(kid.childCount, CHILD_LIMIT) if out else 0 for kid, out in slots]
        opened = sum(counts)
        entries = opened + sum(1 for _, out in slots if not out)
        if not any(out for _, out in slots) or entries > CHILD_LIMIT or \
                considered + opened > OBJECT_LIMIT:
            break
        level = []
        for kid, out in slots:
            if out:
                level += resolved([child for child in listed_children(kid) if child is not None],
                                  nesting)
            else:
                level.append((kid, out))
        considered += opened
        slots = level
        nesting += 1
    return [kid for kid, _ in slots][:CHILD_LIMIT]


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
    if role_of(element) == pyatspi.ROLE_PASSWORD_TEXT:
        return
    kids = list(enumerate(children(element)))
    top_levels = set(element) if role_of(element) == pyatspi.ROLE_APPLICATION else set()

    def window(kid):
        return kid in top_levels and role_of(kid) in WINDOW_ROLES

    windows = [(i, kid) for i, kid in kids if window(kid)]
    others = [(i, kid) for i, kid in kids if not window(kid)]
    for i, kid in windows + others:
        walk(kid, path + [i], nodes, visited)


def main():
    application = application_of(int(sys.argv[1]))
    if application is None:
        return 1
    nodes, visited = [], set()
    windows = [kid for kid in application if kid is not None and role_of(kid) in WINDOW_ROLES]
    for j, window in enumerate(windows[:WINDOW_LIMIT]):
        walk(window, [-1, j], nodes, visited)
    walk(application, [], nodes, visited)
    print(json.dumps(nodes))
    return 0


if __name__ == "__main__":
    sys.exit(main())
