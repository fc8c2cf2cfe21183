#!/usr/bin/python3
"""One row of bench/atspi_scaling_compare.sh, for an application already on the registry:
the real helper's "snapshot" request (whole processes) and the pyatspi walk of the same bounds
(atspi_pyatspi_walk.py, walk time only), interleaved, medians; the helper's D-Bus calls per
record from its walk in process (atspi_snapshot_bench); and the application's CPU use in the
second that starts 1 s after a helper request exits. A large application is still building
its widgets when it joins the registry: the runs start once it is idle. Prints one JSON line.

Usage: atspi_scaling_row.py BUILD_DIR PID BUNDLE_ID [runs, default 5]
"""
import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RUN_LIMIT = 600  # seconds; a run past this counts as failed


def helper_run(helper, request):
    start = time.monotonic()
    try:
        done = subprocess.run([helper], input=request, capture_output=True, text=True,
                              timeout=RUN_LIMIT)
    except subprocess.TimeoutExpired:
        return {"ms": RUN_LIMIT * 1000.0, "records": 0}
    ms = (time.monotonic() - start) * 1000
    try:
        records = len(json.loads(done.stdout).get("elements", []))
    except ValueError:
        records = 0
    return {"ms": ms, "records": records}


def pyatspi_run(pid):
    try:
        done = subprocess.run([sys.executable, os.path.join(HERE, "atspi_pyatspi_walk.py"),
                               str(pid), "--once"], capture_output=True, text=True,
                              timeout=RUN_LIMIT)
        return json.loads(done.stdout)
    except (subprocess.TimeoutExpired, ValueError):
        return {"ms": RUN_LIMIT * 1000.0, "records": 0}


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_until_idle(pid, limit=900):
    """Returns once the process used under 5% of a CPU over half a second."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        before = cpu_seconds(pid)
        time.sleep(0.5)
        if cpu_seconds(pid) - before < 0.025:
            return


def main():
    build, pid, bundle = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    helper = os.path.join(build, "native-helper")
    request = json.dumps({"operation": "snapshot", "pid": pid, "bundleId": bundle})
    wait_until_idle(pid)
    helper_runs, pyatspi_runs = [], []
    for _ in range(runs):
        helper_runs.append(helper_run(helper, request))
        pyatspi_runs.append(pyatspi_run(pid))
    walk = json.loads(subprocess.run(
        [os.path.join(build, "bench", "atspi_snapshot_bench"), str(pid), bundle, "1"],
        capture_output=True, text=True, check=True).stdout.splitlines()[-1])
    helper_run(helper, request)
    time.sleep(1)
    busy_from = cpu_seconds(pid)
    time.sleep(1)
    cpu = cpu_seconds(pid) - busy_from
    helper_ms = statistics.median(run["ms"] for run in helper_runs)
    pyatspi_ms = statistics.median(run["ms"] for run in pyatspi_runs)
    print(json.dumps({
        "helperMs": round(helper_ms, 1), "helperRecords": helper_runs[-1]["records"],
        "pyatspiMs": round(pyatspi_ms, 1), "pyatspiRecords": pyatspi_runs[-1]["records"],
        "speedup": round(pyatspi_ms / helper_ms, 2),
        "callsPerRecord": walk["callsPerRecord"], "walkRecords": walk["records"],
        "cpuPercentAfterExit": round(cpu * 100, 1)}))


if __name__ == "__main__":
    main()
