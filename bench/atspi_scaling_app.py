#!/usr/bin/python3
"""A GTK3 application of a chosen shape and size, for bench/atspi_scaling_compare.sh (several
may run at once; application id org.quenlark.Scaling).

Usage: atspi_scaling_app.py boxes N          a column of N empty boxes
       atspi_scaling_app.py grid ROWS COLS   ROWS boxes of COLS buttons each
       atspi_scaling_app.py treeview N       a tree view of N rows of one text column
       atspi_scaling_app.py listbox N        a list box of N rows, each a label
Each in one window "Quenlark Scaling"; the tree view and the list box in a scrolled window.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gio, Gtk  # noqa: E402


def content(shape, sizes):
    if shape == "boxes":
        column = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
        for _ in range(sizes[0]):
            column.pack_start(Gtk.Box(), False, False, 0)
        return column
    if shape == "grid":
        column = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
        for row in range(sizes[0]):
            line = Gtk.Box()
            for button in range(sizes[1]):
                line.pack_start(Gtk.Button(label="%d.%d" % (row, button)), False, False, 0)
            column.pack_start(line, False, False, 0)
        return column
    scrolled = Gtk.ScrolledWindow()
    if shape == "treeview":
        rows = Gtk.ListStore(str)
        for row in range(sizes[0]):
            rows.append(["Row %d" % row])
        view = Gtk.TreeView(model=rows)
        view.append_column(Gtk.TreeViewColumn("Name", Gtk.CellRendererText(), text=0))
        scrolled.add(view)
    elif shape == "listbox":
        rows = Gtk.ListBox()
        for row in range(sizes[0]):
            rows.add(Gtk.Label(label="Row %d" % row))
        scrolled.add(rows)
    else:
        raise SystemExit(__doc__)
    return scrolled


def main():
    shape, sizes = sys.argv[1], [int(size) for size in sys.argv[2:]]
    application = Gtk.Application(application_id="org.quenlark.Scaling",
                                  flags=Gio.ApplicationFlags.NON_UNIQUE)

    def activate(app):
        window = Gtk.ApplicationWindow(application=app, title="Quenlark Scaling")
        window.set_default_size(800, 600)
        window.add(content(shape, sizes))
        window.show_all()

    application.connect("activate", activate)
    sys.exit(application.run([sys.argv[0]]))


if __name__ == "__main__":
    main()
