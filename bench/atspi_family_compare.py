#!/usr/bin/python3
"""The snapshot on one application of each family a host points an assistant at (GTK 3, GTK 4,
Qt 6, Firefox ESR, Chromium, LibreOffice), each started fresh and measured once it shows what
it was opened on and is idle, by bench/atspi_scaling_row.py: the helper's "snapshot" request as
whole processes against the pyatspi walk of the same bounds and children, interleaved, medians
of the times and of each pair's ratio; the helper's D-Bus calls and rounds per record from its
walk in process; the processor time the application spent answering a helper run and a pyatspi
run, which no client's walk can go below; then the helper's walk in process through the bus
daemon and over the application's own socket, where it has one.
Prints a table, then one JSON line per application.

Usage: atspi_family_compare.py BUILD_DIR WORK_DIR [runs, default 5] [family ...]
  (under the desktop's environment; WORK_DIR holds profiles, documents and logs)
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

import atspi_scaling_row
from atspi_bench_apps import (APPS, LIBREOFFICE_VARIABLES, QT_VARIABLES, SOFFICE, Application,
                              bundle_of, first_record, flat_document, libreoffice_profile,
                              offers_own_socket, snapshot, wait_for)

WEB_FORM = "file://" + os.path.join(APPS, "web_form.html")
CHROMIUM_OPTIONS = ["--no-first-run", "--disable-gpu", "--disable-background-networking",
                    "--disable-component-update", "--disable-sync",
                    "--force-renderer-accessibility"]
# The widget factory's spinner keeps it at 7-9% of a CPU.
IDLE_SHARE = 0.15
README = os.path.realpath(os.path.join(APPS, "..", "..", "..", "README.md"))
DOCUMENT_MARK = "Quarterly report of the Quenlark project"


def writer_document(directory):
    """A text document of a few pages: headings, paragraphs, a list and a table (flat ODF)."""
    paragraphs = "".join(
        '<text:h text:outline-level="2">Section %d</text:h>'
        '<text:p>Paragraph %d of the report says what was done and what is left, in a '
        'sentence long enough to wrap once on the page.</text:p>' % (i, i) for i in range(1, 13))
    items = "".join("<text:list-item><text:p>Item %d</text:p></text:list-item>" % i
                    for i in range(1, 6))
    rows = "".join("<table:table-row>%s</table:table-row>" % "".join(
        '<table:table-cell office:value-type="string"><text:p>R%dC%d</text:p>'
        '</table:table-cell>' % (r, c) for c in range(1, 4)) for r in range(1, 5))
    body = ('<text:h text:outline-level="1">%s</text:h>%s<text:list>%s</text:list>'
            '<table:table table:name="Figures"><table:table-column table:number-columns-repeated='
            '"3"/>%s</table:table>' % (DOCUMENT_MARK, paragraphs, items, rows))
    return flat_document(os.path.join(directory, "report.fodt"), "text", body)


def shows_form(answer):
    apply = first_record(answer, role="AXButton", title="Apply")
    return apply is not None and apply.get("press") is True and \
        apply.get("windowTitle", "").startswith("Quenlark Web Form")


def shows_value(text):
    return lambda answer: any(text in record.get("value", "") or text in record.get("title", "")
                              for record in answer.get("elements", []))


def window_titled(prefix):
    return lambda answer: any(record.get("windowTitle", "").startswith(prefix)
                              for record in answer.get("elements", []))


def families(work):
    """Each application: its family, what it is, how it is started, what shows it ready."""
    def firefox():
        profile = os.path.join(work, "firefox")
        os.makedirs(profile, exist_ok=True)
        shutil.copy(os.path.join(APPS, "firefox_user.js"), os.path.join(profile, "user.js"))
        return ["firefox-esr", "--no-remote", "--profile", profile, WEB_FORM], None

    def chromium():
        sandbox = ["--no-sandbox"] if os.geteuid() == 0 else []  # its sandbox refuses root
        return (["chromium"] + sandbox + ["--user-data-dir=" + os.path.join(work, "chromium")] +
                CHROMIUM_OPTIONS + [WEB_FORM]), None

    def writer():
        option = libreoffice_profile(os.path.join(work, "libreoffice"))
        return [SOFFICE, "--norestore", option, writer_document(work)], LIBREOFFICE_VARIABLES

    def text_editor():
        # Its own data directories: the editor reopens the drafts it finds there.
        home = os.path.join(work, "text-editor")
        variables = {name: os.path.join(home, name.lower()) for name in
                     ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME")}
        return ["gnome-text-editor", "--standalone", README], variables

    return {
        "gtk3": ("GTK 3", "gtk3-widget-factory",
                 lambda: (["gtk3-widget-factory"], None),
                 lambda answer: len(answer.get("elements", [])) > 100),
        "gtk4": ("GTK 4", "gnome-text-editor on the README",
                 text_editor, shows_value("# Native helper")),
        "qt": ("Qt 6", "qt6ct", lambda: (["qt6ct"], QT_VARIABLES),
               lambda answer: first_record(answer, role="AXPopUpButton") is not None),
        "firefox": ("Firefox ESR", "firefox-esr on the form page", firefox, shows_form),
        "chromium": ("Chromium", "chromium on the form page", chromium, shows_form),
        "libreoffice": ("LibreOffice", "Writer on a 3-page document", writer,
                        window_titled("report.fodt - LibreOffice Writer")),
    }


def transport_walks(build, pid, runs):
    """Median times of the helper's walk in process through the bus daemon and over the
    application's own socket, interleaved; None for the second when the application has no
    socket of its own. Run after the rest: links peer to peer stay in GTK 3's bridge and slow
    every later request."""
    times = {"bus": [], "peer": []} if offers_own_socket(pid) else {"bus": []}
    for _ in range(runs):
        for transport, found in times.items():
            done = subprocess.run([os.path.join(build, "bench", "atspi_transport_bench"),
                                   str(pid), transport, "measure", "1"],
                                  capture_output=True, text=True, timeout=120)
            if done.returncode == 0:
                found.append(json.loads(done.stdout)["walkMs"])
    medians = {"walkBusMs": None, "walkPeerMs": None}
    medians.update({"walk%sMs" % transport.capitalize(): round(statistics.median(found), 1)
                    for transport, found in times.items() if found})
    return medians


def measure(build, work, runs, family, definition):
    label, application, start, ready = definition
    helper = os.path.join(build, "native-helper")
    argv, variables = start()
    with Application(argv, os.path.join(work, family + ".log"), variables) as app:
        def shows_ready():
            # The identity is read anew: it can change while the application starts
            # (LibreOffice is named by its executable until its document's window shows).
            bundle = bundle_of(helper, app.pid)
            return bundle if ready(snapshot(helper, app.pid, bundle)) else None
        bundle = wait_for(shows_ready, 180, label + " ready")
        row = atspi_scaling_row.measure(build, app.pid, bundle, runs, IDLE_SHARE)
        row.update(transport_walks(build, app.pid, runs))
        row.update({"family": label, "application": application, "bundleId": bundle})
        return row


def main():
    build, work = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    chosen = sys.argv[4:]
    rows = []
    print("%-12s %9s %10s %7s %7s %9s %8s %8s %9s %9s %9s %9s %9s" % (
        "family", "helper ms", "pyatspi ms", "ratio", "pairs", "records", "calls/r",
        "rounds/r", "app ms h", "app ms p", "bus ms h", "CPU % b/a", "walk b/p"), flush=True)
    for family, definition in families(work).items():
        if chosen and family not in chosen:
            continue
        started = time.monotonic()
        row = measure(build, work, runs, family, definition)
        row["seconds"] = round(time.monotonic() - started, 1)
        rows.append(row)
        print("%-12s %9.1f %10.1f %6.2fx %6.2fx %4d/%-4d %8.2f %8.2f %9.1f %9.1f %9.1f "
              "%4.0f/%-4.0f %s/%s" % (
            row["family"], row["helperMs"], row["pyatspiMs"], row["speedup"], row["pairSpeedup"],
            row["helperRecords"], row["pyatspiRecords"], row["callsPerRecord"],
            row["roundsPerRecord"], row["appCpuMsHelper"], row["appCpuMsPyatspi"],
            row["busCpuMsHelper"], row["cpuPercentBefore"], row["cpuPercentAfterExit"],
            row["walkBusMs"], row["walkPeerMs"]), flush=True)
    for row in rows:
        print(json.dumps(row))


if __name__ == "__main__":
    main()
