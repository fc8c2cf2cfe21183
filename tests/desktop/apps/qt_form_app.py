#!/usr/bin/python3
"""A small, deterministic Qt 6 application (PyQt6) for the accessibility end-to-end tests.

Window "Quenlark Qt Form" (a plain QWidget: a top level Qt calls a filler): a check box
"Subscribe", a push button "Apply", a line edit "Name" holding "hello", a label "Status: idle",
a scroll area "Log" of 60 lines, 150 pixels high, and a workspace (QMdiArea) holding one inner
window "Quenlark Notes" with a label "Notes".

Usage: qt_form_app.py STATE_FILE
The application rewrites STATE_FILE (JSON, replaced atomically) whenever what it shows
changes, so that tests read its state without going through accessibility:
{"subscribed": bool, "applied": int, "name": str, "scroll": int}
where "scroll" is the position of the log's vertical scroll bar.
"""
import json
import os
import sys

from PyQt6.QtCore import QTimer
from PyQt6.QtWidgets import (QApplication, QCheckBox, QLabel, QLineEdit, QMdiArea,
                             QPushButton, QScrollArea, QVBoxLayout, QWidget)


class FormWindow(QWidget):
    def __init__(self, state_path):
        super().__init__()
        self.state_path = state_path
        self.applied = 0
        self.setWindowTitle("Quenlark Qt Form")
        layout = QVBoxLayout(self)

        self.subscribe = QCheckBox("Subscribe")
        self.subscribe.toggled.connect(self.write_state)
        layout.addWidget(self.subscribe)

        self.apply = QPushButton("Apply")
        self.apply.clicked.connect(self.on_apply)
        layout.addWidget(self.apply)

        self.name = QLineEdit("hello")
        self.name.setAccessibleName("Name")
        self.name.textChanged.connect(self.write_state)
        layout.addWidget(self.name)

        self.status = QLabel("Status: idle")
        layout.addWidget(self.status)

        self.log = QScrollArea()
        self.log.setAccessibleName("Log")
        self.log.setFixedHeight(150)
        self.log.setWidget(QLabel("\n".join("Line %d" % line for line in range(1, 61))))
        self.log.verticalScrollBar().valueChanged.connect(self.write_state)
        layout.addWidget(self.log)

        self.workspace = QMdiArea()
        notes = self.workspace.addSubWindow(QLabel("Notes"))
        notes.setWindowTitle("Quenlark Notes")
        notes.show()
        layout.addWidget(self.workspace)

    def on_apply(self):
        self.applied += 1
        self.status.setText("Status: applied %d" % self.applied)
        self.write_state()

    def write_state(self, *_):
        state = {
            "subscribed": self.subscribe.isChecked(),
            "applied": self.applied,
            "name": self.name.text(),
            "scroll": self.log.verticalScrollBar().value(),
        }
        temporary = self.state_path + ".tmp"
        with open(temporary, "w") as out:
            json.dump(state, out)
        os.replace(temporary, self.state_path)


def main():
    application = QApplication(sys.argv[:1])
    window = FormWindow(sys.argv[1])
    window.resize(360, 360)
    window.show()
    QTimer.singleShot(0, window.write_state)
    sys.exit(application.exec())


if __name__ == "__main__":
    main()
