#!/usr/bin/python3
"""A GTK 3 window of one known colour for window-capture tests.

Usage: colour_window.py WIDTH HEIGHT RRGGBB
Started without an application id, so it has no desktop id: the helper names it by its
executable. Prints "drawn" once the first frame is painted.
"""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

width, height, colour = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
painted = False


def after_paint(_clock):
    global painted
    if not painted:
        painted = True
        print("drawn", flush=True)


css = Gtk.CssProvider()
css.load_from_data(f"window, box {{ background-color: #{colour}; background-image: none; }}".encode())
Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), css,
                                         Gtk.STYLE_PROVIDER_PRIORITY_USER)
window = Gtk.Window(title="Colour window")
window.set_decorated(False)
window.set_resizable(False)
box = Gtk.Box()
box.set_size_request(width, height)
window.add(box)
window.connect("destroy", Gtk.main_quit)
window.connect("realize", lambda w: w.get_window().get_frame_clock().connect("after-paint", after_paint))
window.show_all()
Gtk.main()
