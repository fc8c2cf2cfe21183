#!/usr/bin/python3
"""One row of bench/atspi_scaling_compare.sh, for an application already on the registry:
the real helper's "snapshot" request (whole processes) and the pyatspi walk of the same bounds
(atspi_pyatspi_walk.py, walk time only), interleaved, medians (and the median of each pair's
ratio); the helper's D-Bus calls per record from its walk in process (atspi_snapshot_bench);
the processor time the application and the accessibility bus daemon spent on each run, and
each run's own (the pyatspi walk's with its interpreter's start-up); and the application's CPU
use in the second before the runs and in the second that starts 1 s after a helper request
exits. A large application is still building its widgets when it joins the registry: the runs
start once it is idle. Prints one JSON line.

Usage: atspi_scaling_row.py BUILD_DIR PID BUNDLE_ID [runs, default 5]
"""
import json
import os
import resource
import statistics
import subprocess
import sys
import time

from atspi_bench_apps import accessibility_bus_pid, cpu_seconds, wait_until_idle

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


def timed(pid, bus, run, *arguments):
    """The run's result with the processor time the application (appCpuMs), the accessibility
    bus daemon (busCpuMs) and the process run (cpuMs) spent in it."""
    app, daemon = cpu_seconds(pid), cpu_seconds(bus)
    own = resource.getrusage(resource.RUSAGE_CHILDREN)
    result = run(*arguments)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    result["appCpuMs"] = (cpu_seconds(pid) - app) * 1000
    result["busCpuMs"] = (cpu_seconds(bus) - daemon) * 1000
    result["cpuMs"] = (after.ru_utime + after.ru_stime - own.ru_utime - own.ru_stime) * 1000
    return result


def cpu_share(pid, seconds=1):
    before = cpu_seconds(pid)
    time.sleep(seconds)
    return (cpu_seconds(pid) - before) / seconds


def measure(build, pid, bundle, runs=5, idle_share=0.05):
    """The row's figures as a dict (see the module's text); the runs start once the
    application uses under idle_share of a CPU."""
    helper = os.path.join(build, "native-helper")
    request = json.dumps({"operation": "snapshot", "pid": pid, "bundleId": bundle})
    wait_until_idle(pid, limit=900, share=idle_share)
    cpu_before = cpu_share(pid)
    bus = accessibility_bus_pid()
    helper_runs, pyatspi_runs = [], []
    for _ in range(runs):
        helper_runs.append(timed(pid, bus, helper_run, helper, request))
        pyatspi_runs.append(timed(pid, bus, pyatspi_run, pid))
    walk = json.loads(subprocess.run(
        [os.path.join(build, "bench", "atspi_snapshot_bench"), str(pid), bundle, "1"],
        capture_output=True, text=True, check=True).stdout.splitlines()[-1])
    helper_run(helper, request)
    time.sleep(1)
    cpu = cpu_share(pid)
    def median(runs, key):
        return round(statistics.median(run[key] for run in runs), 1)
    helper_ms = statistics.median(run["ms"] for run in helper_runs)
    pyatspi_ms = statistics.median(run["ms"] for run in pyatspi_runs)
    return {
        "helperMs": round(helper_ms, 1), "helperRecords": helper_runs[-1]["records"],
        "pyatspiMs": round(pyatspi_ms, 1), "pyatspiRecords": pyatspi_runs[-1]["records"],
        "speedup": round(pyatspi_ms / helper_ms, 2),
        "pairSpeedup": round(statistics.median(
            p["ms"] / h["ms"] for h, p in zip(helper_runs, pyatspi_runs)), 2),
        "callsPerRecord": walk["callsPerRecord"], "roundsPerRecord": walk["roundsPerRecord"],
        "walkMs": walk["walkMs"], "walkRecords": walk["records"],
        "appCpuMsHelper": median(helper_runs, "appCpuMs"),
        "appCpuMsPyatspi": median(pyatspi_runs, "appCpuMs"),
        "busCpuMsHelper": median(helper_runs, "busCpuMs"),
        "busCpuMsPyatspi": median(pyatspi_runs, "busCpuMs"),
        "helperCpuMs": median(helper_runs, "cpuMs"), "pyatspiCpuMs": median(pyatspi_runs, "cpuMs"),
        "cpuPercentBefore": round(cpu_before * 100, 1),
        "cpuPercentAfterExit": round(cpu * 100, 1)}


def main():
    build, pid, bundle = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    print(json.dumps(measure(build, pid, bundle, runs)))


if __name__ == "__main__":
    main()
