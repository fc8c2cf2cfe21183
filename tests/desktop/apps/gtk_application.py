"""Runs a test application's Gtk.Application, of the GTK its script required before importing
this: never unique, so that several may run at once, and its window made when it activates
from the application and the state file's path, the script's one argument."""
import sys

from gi.repository import Gio, Gtk


def run(application_id, make_window):
    application = Gtk.Application(application_id=application_id,
                                  flags=Gio.ApplicationFlags.NON_UNIQUE)
    windows = []
    application.connect("activate", lambda app: windows.append(make_window(app, sys.argv[1])))
    sys.exit(application.run([sys.argv[0]]))
