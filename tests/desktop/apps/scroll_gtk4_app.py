#!/usr/bin/python3
"""A GTK 4 application with a long scrolled label, for the end-to-end tests of scrolling.

Window "Quenlark GTK4 Scroll": a scrolled window "Log", 150 pixels high, over a label of 60
lines. GTK 4.8 gives the scrolled window's bars no Value interface; each bar's one child, its
range, holds the value.

Usage: scroll_gtk4_app.py STATE_FILE
The application rewrites STATE_FILE (JSON, replaced atomically) whenever the log's vertical
position changes, so that tests read it from the application itself: {"scroll": float}
"""
import gi
from state_file import write_state

gi.require_version("Gtk", "4.0")
from gi.repository import GLib, Gtk  # noqa: E402
import gtk_application  # noqa: E402


class ScrollApp:
    def __init__(self, application, state_path):
        self.state_path = state_path
        window = Gtk.ApplicationWindow(application=application, title="Quenlark GTK4 Scroll")
        self.log = Gtk.ScrolledWindow()
        self.log.set_size_request(240, 150)
        self.log.set_policy(Gtk.PolicyType.NEVER, Gtk.PolicyType.ALWAYS)
        self.log.update_property([Gtk.AccessibleProperty.LABEL], ["Log"])
        self.log.set_child(Gtk.Label(label="\n".join("Line %d" % line for line in range(1, 61))))
        self.log.get_vadjustment().connect("value-changed", self.write_state)
        window.set_child(self.log)
        window.present()
        GLib.idle_add(self.write_state)

    def write_state(self, *_):
        write_state(self.state_path, {"scroll": self.log.get_vadjustment().get_value()})
        return False


def main():
    gtk_application.run("org.quenlark.Gtk4Scroll", ScrollApp)


if __name__ == "__main__":
    main()
