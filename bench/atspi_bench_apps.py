"""Real applications for the AT-SPI benchmarks, under the throwaway desktop whose environment
the caller runs in: each started in a process group of its own (ended by that group's id, which
is its pid), found on the helper's application list, and waited for by condition.
"""
import json
import os
import signal
import subprocess
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
APPS = os.path.join(REPO, "tests", "desktop", "apps")
SOFFICE = "/usr/lib/libreoffice/program/soffice.bin"
# What Qt needs to join the accessibility bus on the throwaway desktop, as in the tests.
QT_VARIABLES = {"QT_ACCESSIBILITY": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                "QT_QPA_PLATFORM": "xcb"}
# LibreOffice through GTK's bridge, as in the tests.
LIBREOFFICE_VARIABLES = {"SAL_USE_VCLPLUGIN": "gtk3"}


def wait_for(condition, limit=120, what="a condition"):
    """Polls the condition until it gives something true; raises once the limit has passed."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.1)
    raise TimeoutError("gave up waiting for " + what)


def ticks_of(stat_path):
    """utime + stime of a /proc stat file, in clock ticks."""
    with open(stat_path) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def cpu_seconds(pid):
    """The process's processor time: its running threads' to the nanosecond (the scheduler's
    own count), plus what threads that ended spent, which the whole process's count in clock
    ticks of /proc/PID/stat still holds."""
    running_ns, running_ticks = 0, 0
    tasks = "/proc/%d/task" % pid
    for task in os.listdir(tasks):
        try:
            with open(os.path.join(tasks, task, "schedstat")) as stat:
                running_ns += int(stat.read().split()[0])
            running_ticks += ticks_of(os.path.join(tasks, task, "stat"))
        except (FileNotFoundError, ProcessLookupError):  # a thread that just ended
            continue
    ended_ticks = max(0, ticks_of("/proc/%d/stat" % pid) - running_ticks)
    return running_ns / 1e9 + ended_ticks / os.sysconf("SC_CLK_TCK")


def wait_until_idle(pid, limit=300, share=0.05):
    """Returns once the process used under this share of a CPU over half a second (an
    application that animates something, such as the widget factory's spinner, never drops
    to 5%)."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        before = cpu_seconds(pid)
        time.sleep(0.5)
        if cpu_seconds(pid) - before < share / 2:
            return


def accessibility_bus_pid():
    """The pid of this desktop's accessibility bus daemon (its socket is in the desktop's
    runtime directory); None when there is none."""
    socket = "unix:path=" + os.path.join(os.environ["XDG_RUNTIME_DIR"], "at-spi") + "/"
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                words = cmdline.read().decode(errors="replace").split("\0")
        except (OSError, ValueError):
            continue
        if words[0].endswith("dbus-daemon") and \
                any(word.startswith("--address=" + socket) for word in words):
            return int(entry)
    return None


def offers_own_socket(pid):
    """Whether the application of pid on the accessibility bus gives an address of a socket of
    its own (GetApplicationBusAddress), as GTK 3's bridge does and GTK 4 and Qt do not."""
    from gi.repository import Gio, GLib  # only the benchmarks that ask need GObject
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                None, GLib.VariantType("(s)"), 0, 5000).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)

    def daemon(method, arguments, answer):
        return bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus", method, arguments,
                             GLib.VariantType(answer), 0, 5000).unpack()[0]
    try:
        for name in daemon("ListNames", None, "(as)"):
            if not name.startswith(":"):
                continue
            try:
                if daemon("GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)),
                          "(u)") != pid:
                    continue
                own = bus.call_sync(name, "/org/a11y/atspi/accessible/root",
                                    "org.a11y.atspi.Application", "GetApplicationBusAddress",
                                    None, GLib.VariantType("(s)"), 0, 5000).unpack()[0]
                if own:
                    return True
            except GLib.Error:  # a name that went away, or no such method
                continue
        return False
    finally:
        bus.close_sync()


class Application:
    """A started application; ends its process group when the block ends."""

    def __init__(self, argv, log, variables=None):
        environment = dict(os.environ, **(variables or {}))
        with open(log, "w") as out:
            self.process = subprocess.Popen(argv, env=environment, stdin=subprocess.DEVNULL,
                                            stdout=out, stderr=subprocess.STDOUT,
                                            start_new_session=True)
        self.pid = self.process.pid

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()

    def stop(self):
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(self.pid, sig)
            except ProcessLookupError:
                return
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                continue
            # The group's other members (a browser's helpers) may outlive its leader briefly.
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                try:
                    os.killpg(self.pid, 0)
                except ProcessLookupError:
                    return
                time.sleep(0.05)


def helper_answer(helper, request, timeout=60):
    """The helper's answer line to the request, as JSON; {} when there was none."""
    done = subprocess.run([helper], input=json.dumps(request), capture_output=True, text=True,
                          timeout=timeout)
    try:
        return json.loads(done.stdout)
    except ValueError:
        return {}


def bundle_of(helper, pid, limit=120):
    """The bundle identifier the helper lists the application under, once it lists it."""
    def listed():
        for app in helper_answer(helper, {"operation": "apps"}).get("apps", []):
            if app.get("pid") == pid:
                return app.get("bundleId")
        return None
    return wait_for(listed, limit, "pid %d on the helper's application list" % pid)


def snapshot(helper, pid, bundle):
    return helper_answer(helper, {"operation": "snapshot", "pid": pid, "bundleId": bundle})


def first_record(answer, **fields):
    """The first record of a snapshot whose fields have the values given; None if none has."""
    for record in answer.get("elements", []):
        if all(record.get(key) == value for key, value in fields.items()):
            return record
    return None


def flat_document(path, kind, body):
    """Writes a LibreOffice document in flat ODF: kind "text" or "spreadsheet", the body's
    content as XML. Returns the path."""
    with open(path, "w") as out:
        out.write(
            '<?xml version="1.0" encoding="UTF-8"?>'
            '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
            'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
            'office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.%s">'
            '<office:body><office:%s>%s</office:%s></office:body></office:document>'
            % (kind, kind, body, kind))
    return path


def libreoffice_profile(directory):
    """A new LibreOffice profile in the directory, made by a first run that ends at once (the
    launcher would restart the office process after making it); its command-line option."""
    option = "-env:UserInstallation=file://" + directory
    first = subprocess.run([SOFFICE, "--norestore", option, "--terminate_after_init"],
                           env=dict(os.environ, **LIBREOFFICE_VARIABLES),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    if first.returncode != 0:
        raise RuntimeError("LibreOffice's first run failed")
    return option
