#!/usr/bin/python3
"""Reads the accessibility registry of the throwaway desktop for end-to-end tests.

Usage: atspi_probe.py registered PID   exit 0 when an application of PID is on the registry
       atspi_probe.py name PID         prints the accessible name of PID's application
"""
import sys

import pyatspi


def application_of(pid):
    for application in pyatspi.Registry.getDesktop(0):
        try:
            if application is not None and application.get_process_id() == pid:
                return application
        except Exception:  # an application that went away mid-way
            continue
    return None


def main(argv):
    command, pid = argv[1], int(argv[2])
    application = application_of(pid)
    if application is None:
        return 1
    if command == "name":
        print(application.name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
