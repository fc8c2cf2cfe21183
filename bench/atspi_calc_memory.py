#!/usr/bin/python3
"""LibreOffice Calc's memory across requests whose paths go through its sheet: a sheet that
manages its descendants and says it has 2147483647 children, which an element's whole child
list would make Calc build. Calc is started fresh on a small spreadsheet; once idle its Rss and
Pss (/proc/PID/smaps_rollup) are read, then the helper is sent a snapshot, a press, a setValue
and a scroll on one of the sheet's cells, and a press on a cell far past the children a list
is read to; once Calc is idle again its memory is read anew. Each request's time and answer are
printed, then one JSON line.

Usage: atspi_calc_memory.py BUILD_DIR WORK_DIR   (under the desktop's environment)
"""
import json
import os
import sys
import time

from atspi_bench_apps import (LIBREOFFICE_VARIABLES, SOFFICE, Application, bundle_of,
                              flat_document, helper_answer, libreoffice_profile, snapshot, wait_for,
                              wait_until_idle)

ROWS, COLUMNS = 40, 8
FAR_CELL = 5000000  # a cell of the sheet far past the 100 children a list is read to


def spreadsheet(directory):
    """A sheet of figures (flat ODF): a header row and ROWS rows of COLUMNS numbers."""
    header = "".join('<table:table-cell office:value-type="string"><text:p>Q%d</text:p>'
                     '</table:table-cell>' % c for c in range(1, COLUMNS + 1))
    rows = "".join("<table:table-row>%s</table:table-row>" % "".join(
        '<table:table-cell office:value-type="float" office:value="%d"><text:p>%d</text:p>'
        '</table:table-cell>' % (r * c, r * c) for c in range(1, COLUMNS + 1))
        for r in range(1, ROWS + 1))
    return flat_document(os.path.join(directory, "figures.fods"), "spreadsheet",
                         '<table:table table:name="Figures"><table:table-row>%s</table:table-row>'
                         '%s</table:table>' % (header, rows))


def memory_kb(pid):
    """Rss and Pss of the process in KB."""
    found = {}
    with open("/proc/%d/smaps_rollup" % pid) as rollup:
        for line in rollup:
            key, _, rest = line.partition(":")
            if key in ("Rss", "Pss"):
                found[key] = int(rest.split()[0])
    return found


def timed_answer(helper, request):
    start = time.monotonic()
    answer = helper_answer(helper, request)
    return round((time.monotonic() - start) * 1000, 1), answer


def action(target, operation, record, path=None):
    return dict(target, operation=operation, path=path or record["path"],
                expectedWindow=record["windowTitle"], role=record["role"], title=record["title"])


def main():
    build, work = sys.argv[1], sys.argv[2]
    helper = os.path.join(build, "native-helper")
    option = libreoffice_profile(os.path.join(work, "libreoffice-calc"))
    document = spreadsheet(work)
    title = "figures.fods - LibreOffice Calc"
    with Application([SOFFICE, "--norestore", option, document],
                     os.path.join(work, "calc.log"), LIBREOFFICE_VARIABLES) as calc:
        target = {"pid": calc.pid}

        def shows_sheet():
            # The identity the helper knows Calc by is read anew: it can change while the
            # office starts.
            target["bundleId"] = bundle_of(helper, calc.pid)
            return any(record.get("windowTitle") == title for record in
                       snapshot(helper, calc.pid, target["bundleId"]).get("elements", []))
        wait_for(shows_sheet, 180, "Calc's window")
        wait_until_idle(calc.pid)
        before = memory_kb(calc.pid)
        results = []
        ms, answer = timed_answer(helper, dict(target, operation="snapshot"))
        records = answer.get("elements", [])
        sheet = next((r for r in records if r["role"] == "AXTable"), None)
        if sheet is None:
            raise RuntimeError("the snapshot holds no sheet")
        cells = [r for r in records
                 if r["path"][:len(sheet["path"])] == sheet["path"] and r is not sheet]
        results.append({"request": "snapshot", "ms": ms, "records": len(records),
                        "sheetPath": sheet["path"], "sheetTitle": sheet["title"],
                        "cellRecords": len(cells)})
        cell = cells[min(len(cells) - 1, 10)]
        set_value = action(target, "setValue", cell)
        set_value.update(text="42", expectedValueHash=cell.get("valueHash", ""))
        scroll = action(target, "scroll", cell)
        scroll["direction"] = "down"
        far = action(target, "press", cell, sheet["path"] + [FAR_CELL])
        for name, request in (("press on a cell", action(target, "press", cell)),
                              ("setValue on a cell", set_value), ("scroll from a cell", scroll),
                              ("press on cell %d" % FAR_CELL, far)):
            ms, answer = timed_answer(helper, request)
            results.append({"request": name, "path": request["path"], "ms": ms,
                            "answer": answer})
        wait_until_idle(calc.pid)
        time.sleep(1)
        wait_until_idle(calc.pid)
        after = memory_kb(calc.pid)
    for result in results:
        print(json.dumps(result))
    print(json.dumps({"before": before, "after": after,
                      "rssChange": round(after["Rss"] / before["Rss"] - 1, 4),
                      "pssChange": round(after["Pss"] / before["Pss"] - 1, 4)}))


if __name__ == "__main__":
    main()
