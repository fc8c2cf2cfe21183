#!/usr/bin/python3
"""A small, deterministic GTK3 application for the accessibility end-to-end tests, with the
application id org.quenlark.AtspiForm (several may run at once).

Window "Quenlark Form": a check box "Subscribe", a button "Apply", an entry "Name" holding
"hello", a password entry "Password" holding "secret", a label "Status: idle" and a scrolled
text view "Log" of 300 lines, 150 pixels high. Window "Quenlark Second": one label.

Usage: atspi_form_app.py STATE_FILE
The application rewrites STATE_FILE (JSON, replaced atomically) whenever what it shows
changes, so that tests read its state without going through accessibility:
{"subscribed": bool, "applied": int, "name": str, "password": str, "scroll": float}
"""
import gi
from state_file import write_state

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402
import gtk_application  # noqa: E402


class FormApp:
    def __init__(self, application, state_path):
        self.state_path = state_path
        self.applied = 0

        self.window = Gtk.ApplicationWindow(application=application, title="Quenlark Form")
        self.window.set_default_size(480, 420)
        box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=6)
        self.window.add(box)

        self.subscribe = Gtk.CheckButton(label="Subscribe")
        self.subscribe.connect("toggled", self.changed)
        box.pack_start(self.subscribe, False, False, 0)

        self.apply = Gtk.Button(label="Apply")
        self.apply.connect("clicked", self.on_apply)
        box.pack_start(self.apply, False, False, 0)

        self.name = Gtk.Entry(text="hello")
        self.name.get_accessible().set_name("Name")
        self.name.connect("changed", self.changed)
        box.pack_start(self.name, False, False, 0)

        self.password = Gtk.Entry(text="secret", visibility=False)
        self.password.get_accessible().set_name("Password")
        self.password.connect("changed", self.changed)
        box.pack_start(self.password, False, False, 0)

        self.status = Gtk.Label(label="Status: idle")
        box.pack_start(self.status, False, False, 0)

        self.scrolled = Gtk.ScrolledWindow()
        self.scrolled.set_size_request(-1, 150)
        self.scrolled.set_policy(Gtk.PolicyType.NEVER, Gtk.PolicyType.ALWAYS)
        self.scrolled.get_accessible().set_name("Log")
        log = Gtk.TextView(editable=False)
        log.get_buffer().set_text("\n".join("Line %d" % i for i in range(1, 301)))
        self.scrolled.add(log)
        self.scrolled.get_vadjustment().connect("value-changed", self.changed)
        box.pack_start(self.scrolled, True, True, 0)

        self.second = Gtk.ApplicationWindow(application=application, title="Quenlark Second")
        self.second.set_default_size(240, 120)
        self.second.add(Gtk.Label(label="Second window"))

        self.window.show_all()
        self.second.show_all()
        GLib.idle_add(self.write_state)

    def on_apply(self, _button):
        self.applied += 1
        self.status.set_text("Status: applied %d" % self.applied)
        self.write_state()

    def changed(self, *_):
        self.write_state()

    def write_state(self):
        state = {
            "subscribed": self.subscribe.get_active(),
            "applied": self.applied,
            "name": self.name.get_text(),
            "password": self.password.get_text(),
            "scroll": self.scrolled.get_vadjustment().get_value(),
        }
        write_state(self.state_path, state)
        return False


def main():
    gtk_application.run("org.quenlark.AtspiForm", FormApp)


if __name__ == "__main__":
    main()
