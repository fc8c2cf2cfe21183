#!/usr/bin/python3
"""Reads the accessibility registry of the throwaway desktop for end-to-end tests.

Usage: atspi_probe.py registered PID   exit 0 when an application of PID is on the registry
       atspi_probe.py name PID         prints the accessible name of PID's application
       atspi_probe.py showing PID      exit 0 when PID's application shows a top-level window
       atspi_probe.py states PID NAME  prints the states of the first element named NAME in
                                       tree order (state names, sorted, on one line)
       atspi_probe.py shows PID TEXT   exit 0 when an element on screen (it and each element
                                       above it showing) is named TEXT or holds TEXT as its text
"""
import sys

import pyatspi

WINDOW_ROLES = {pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW, pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT,
                pyatspi.ROLE_FILE_CHOOSER}


def application_of(pid):
    for application in pyatspi.Registry.getDesktop(0):
        try:
            if application is not None and application.get_process_id() == pid:
                return application
        except Exception:  # an application that went away mid-way
            continue
    return None


def shows_window(application):
    return any(child.getRole() in WINDOW_ROLES and
               child.getState().contains(pyatspi.STATE_SHOWING) for child in application)


def first_named(element, name, depth=0):
    if element.name == name:
        return element
    if depth < 20:
        for child in element:
            found = child is not None and first_named(child, name, depth + 1)
            if found:
                return found
    return None


def text_of(element):
    if "Text" not in element.get_interfaces():
        return None
    return element.queryText().getText(0, -1)


def shows_text(element, text, depth=0):
    if not element.getState().contains(pyatspi.STATE_SHOWING):
        return False
    if element.name == text or text_of(element) == text:
        return True
    return depth < 30 and any(child is not None and shows_text(child, text, depth + 1)
                              for child in element)


def main(argv):
    command, pid = argv[1], int(argv[2])
    application = application_of(pid)
    if application is None:
        return 1
    if command == "name":
        print(application.name)
    if command == "showing":
        return 0 if shows_window(application) else 1
    if command == "shows":
        return 0 if any(window is not None and shows_text(window, argv[3])
                        for window in application) else 1
    if command == "states":
        element = first_named(application, argv[3])
        if element is None:
            return 1
        print(",".join(sorted(pyatspi.stateToString(s) for s in element.getState().getStates())))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
