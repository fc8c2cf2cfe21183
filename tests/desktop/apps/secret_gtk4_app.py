#!/usr/bin/python3
"""A GTK 4 application holding secrets, for the end-to-end tests of hidden text.

Window "Quenlark Secrets": an entry "Hidden" whose visibility is off, holding
"gtk4-hidden-secret"; a password entry "Password" holding "gtk4-password-secret"; a plain entry
"Name" holding "plain".

Usage: secret_gtk4_app.py STATE_FILE
The application rewrites STATE_FILE (JSON, replaced atomically) whenever a text changes, so that
tests read the texts from the application itself: {"hidden": str, "password": str, "name": str}
"""
import gi
from state_file import write_state

gi.require_version("Gtk", "4.0")
from gi.repository import GLib, Gtk  # noqa: E402
import gtk_application  # noqa: E402


def labelled(widget, label):
    widget.update_property([Gtk.AccessibleProperty.LABEL], [label])
    return widget


class SecretsApp:
    def __init__(self, application, state_path):
        self.state_path = state_path
        window = Gtk.ApplicationWindow(application=application, title="Quenlark Secrets")
        box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=6)
        self.hidden = labelled(Gtk.Entry(text="gtk4-hidden-secret", visibility=False), "Hidden")
        self.password = labelled(Gtk.PasswordEntry(text="gtk4-password-secret"), "Password")
        self.name = labelled(Gtk.Entry(text="plain"), "Name")
        for entry in (self.hidden, self.password, self.name):
            entry.connect("changed", self.write_state)
            box.append(entry)
        window.set_child(box)
        window.present()
        GLib.idle_add(self.write_state)

    def write_state(self, *_):
        write_state(self.state_path, {"hidden": self.hidden.get_text(),
                                      "password": self.password.get_text(),
                                      "name": self.name.get_text()})
        return False


def main():
    gtk_application.run("org.quenlark.Secrets", SecretsApp)


if __name__ == "__main__":
    main()
