"""A private X session for driving the real windowed programs as a person would: the display,
the window manager, the processes started on it, their windows, a person's clicks, keys and
drags through xdotool, screenshots and pixels, and the files the programs read and write.

Each test gets a session of its own: an Xvfb on a display number it picks itself, openbox on
top of it, a temporary folder and a home folder inside it. Everything the session starts is
ended when the session ends, also when the test fails.

Nothing here waits by a fixed sleep alone: short pauses only give the toolkit time between a
person's keys; everything that matters is waited for as it happens (a window appearing or going,
a window done painting, a file written). The limits of those waits only catch a program that
hangs: they are far above what a loaded machine takes, and a wait for a program's window ends at
once when the program ends.

Under Wine (PELLICOR_WINE_PREFIX set) each session starts a Wine server of its own for that
prefix and ends it, with every Windows process of the prefix, when the session ends: no test
meets a server, or a desktop process bound to another test's display, left by the test before.
"""

import fcntl
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SCREEN = "1024x768x24"
# The longest a window may take to appear: only a program that hangs comes near it. A program
# that ends instead fails the wait at once.
WINDOW_LIMIT = 120
# The same for a window to go, a program to end or a file to be written.
END_LIMIT = 60


class Failure(AssertionError):
    pass


def log(*parts):
    print(time.strftime("%H:%M:%S"), *parts, flush=True)


def wait_until(predicate, timeout, what, interval=0.05):
    """Polls predicate until it returns something true, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


class Geometry:
    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height

    def __repr__(self):
        return f"{self.width}x{self.height}+{self.x}+{self.y}"


class Session:
    """One private X display with a window manager, a temporary folder and the processes
    started on it. Use as a context manager."""

    def __init__(self, name, artifacts, keep=False, screen=SCREEN, resources=None,
                 environment=None):
        """resources: X resources loaded before anything starts ("Xft.dpi: 192");
        environment: variables for every process of the session (GDK_SCALE)."""
        self.name = name
        self.screen = screen
        self.resources = resources
        self.environment = dict(environment or {})
        self.artifacts = Path(artifacts)
        self.artifacts.mkdir(parents=True, exist_ok=True)
        self.keep = keep
        self.processes = []  # (what, Popen), ended in reverse order
        self.tmp = Path(tempfile.mkdtemp(prefix=f"e2e-{name}-"))
        self.home = self.tmp / "home"
        self.home.mkdir()
        self.display = None
        self.last_click = 0.0
        self.shots = 0
        self.started = 0
        self.failed = False
        self.wine_server = None
        self.plain_windows = set()  # windows under the pointer known to be no tooltip

    # -- the display ------------------------------------------------------------------------
    def __enter__(self):
        try:
            self._start_display()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, value, trace):
        self.failed = kind is not None
        if self.failed and self.display is not None:
            try:
                self.screenshot("failure")
                self._log_windows()
            except Exception as error:  # the display may be gone already
                log("no failure screenshot:", error)
        self.close()
        return False

    def _start_display(self):
        read_end, write_end = os.pipe()
        xvfb = self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
                            "-nolisten", "tcp", "-noreset"], "xvfb", pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or xvfb.poll() is not None:
                os.close(read_end)
                raise Failure("Xvfb did not report a display number")
            ready, _, _ = select.select([read_end], [], [], remaining)
            if ready:
                chunk = os.read(read_end, 64)
                if not chunk:
                    break
                number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        wait_until(lambda: self._quiet(["xdpyinfo"]) == 0, END_LIMIT, "the X server to answer")
        if self.resources:
            # -nocpp: the resources are plain lines, and a new machine may have no cpp.
            subprocess.run(["xrdb", "-nocpp", "-merge"], input=self.resources, text=True,
                           env=self.env(), check=True, timeout=20)

        # The tests run under openbox, as a person's desktop has a window manager. Without one
        # (E2E_NO_WM=1, for telling the window manager's part in a failure) keys still reach
        # the windows the session focuses, and the frame no longer offsets the client area.
        if os.environ.get("E2E_NO_WM") == "1":
            log("display", self.display, "without a window manager")
            return
        self._spawn(["openbox", "--sm-disable"], "openbox")
        wait_until(self._wm_running, END_LIMIT, "openbox to manage the screen")
        log("display", self.display, "with openbox")
        self._start_wine_server()

    # -- Wine -------------------------------------------------------------------------------
    def _wine_env(self):
        prefix = os.environ.get("PELLICOR_WINE_PREFIX")
        if not prefix:
            return None
        extra = {"WINEPREFIX": prefix, "WINEARCH": "win64", "WINEDEBUG": "-all",
                 "WINEDLLOVERRIDES": "mscoree,mshtml="}
        # Wine links the prefix's user folders (Desktop, Documents ...) to $HOME when it makes
        # the prefix: it is made with the home the programs run with, which outlives this
        # session, not with the session's own, which goes with it and would leave the common
        # dialogs of every later test without their folders.
        home = os.environ.get("PELLICOR_WINE_HOME")
        if home:
            Path(home).mkdir(parents=True, exist_ok=True)
            extra["HOME"] = home
        return self.env(extra)

    def _start_wine_server(self):
        """Makes the prefix when it is not there yet, then starts its server in the
        foreground, so that the session owns it, and waits for its socket."""
        env = self._wine_env()
        if env is None or not shutil.which("wineserver"):
            return
        prefix = Path(env["WINEPREFIX"])
        prefix.mkdir(parents=True, exist_ok=True)
        with open(f"{prefix}.lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)  # the same lock as scripts/wine-run.sh
            if not (prefix / "system.reg").exists():
                log("making the Wine prefix", prefix)
                # Without address randomization where the system allows it, as
                # scripts/wine-run.sh starts Wine, which tells why.
                fixed = (["setarch", "-R"] if subprocess.run(
                    ["setarch", "-R", "true"], stderr=subprocess.DEVNULL).returncode == 0 else [])
                subprocess.run(fixed + ["wineboot", "--init"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=600)
                subprocess.run(["wineserver", "-w"], env=env, timeout=600)
        # A server of an earlier session that has not ended yet is told to go first.
        subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        subprocess.run(["wineserver", "-w"], env=env, timeout=60)
        self.wine_server = self._spawn(["wineserver", "-f", "-p"], "wineserver", env=env)
        # The server listens on a socket in a folder named after the prefix's device and inode,
        # inside /tmp/.wine-UID upstream and a folder of a random name in Debian's Wine.
        info = prefix.stat()
        pattern = f"*wine*/server-{info.st_dev:x}-{info.st_ino:x}/socket"
        wait_until(lambda: self._alive(self.wine_server, "wineserver") and
                   any(Path("/tmp").glob(pattern)), WINDOW_LIMIT, "the Wine server's socket")
        log("Wine server", self.wine_server.pid, "for", prefix)

    def _end_wine_server(self):
        if self.wine_server is None:
            return
        env = self._wine_env()
        # -k ends every process of the prefix and then the server itself.
        subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        try:
            self.wine_server.wait(timeout=60)
        except subprocess.TimeoutExpired:
            end_process(self.wine_server, "wineserver")
        log("ended the Wine server")
        self.wine_server = None

    @staticmethod
    def _alive(process, what):
        if process.poll() is not None:
            raise Failure(f"{what} ended early with status {process.returncode}")
        return True

    def _log_windows(self):
        """Names the visible windows of the programs still running: an unexpected message
        box (a toolkit's assertion among them) often explains a failure."""
        for what, process in self.processes:
            if process.poll() is not None:
                continue
            for window in self.search("--onlyvisible", "--pid", str(process.pid)):
                info = self.window_info(window)
                if info and info["viewable"]:
                    log(f"{what} shows window {hex(window)} {self.window_name(window)!r} "
                        f"{info['geometry']}")

    def _wm_running(self):
        out = self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
        return "window id" in out

    def env(self, extra=None):
        env = dict(os.environ)
        env.update({
            "DISPLAY": self.display or "",
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "XDG_DATA_HOME": str(self.home / ".local/share"),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "GSETTINGS_BACKEND": "memory",
            "NO_AT_BRIDGE": "1",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
        })
        env.pop("XDG_RUNTIME_DIR", None)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(self.environment)
        if extra:
            env.update(extra)
        return env

    def _spawn(self, command, what, cwd=None, env=None, **options):
        """Starts a process in a process group of its own, its output logged as an artifact;
        returns the Popen and the log's path."""
        self.started += 1
        log_path = self.artifacts / f"{self.name}.{self.started}-{what}.log"
        with log_path.open("wb") as out:
            process = subprocess.Popen([str(c) for c in command], cwd=cwd,
                                       env=env or self.env(),
                                       stdin=subprocess.DEVNULL, stdout=out,
                                       stderr=subprocess.STDOUT, start_new_session=True,
                                       **options)
        self.processes.append((what, process))
        process.log_path = log_path
        return process

    def _quiet(self, command):
        return subprocess.run(command, env=self.env(), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=20).returncode

    def x(self, command, check=True, timeout=20):
        """Runs an X client (xdotool, xwininfo, ...) on this display and returns its output."""
        result = subprocess.run(command, env=self.env(), capture_output=True, text=True,
                                timeout=timeout)
        if check and result.returncode != 0:
            raise Failure(f"{' '.join(command)} failed ({result.returncode}): "
                          f"{result.stderr.strip()}")
        return result.stdout

    def close(self):
        # The Windows programs first, with their server, while the display is still there.
        try:
            self._end_wine_server()
        except (OSError, subprocess.SubprocessError) as error:
            log("the Wine server did not end:", error)
        for what, process in reversed(self.processes):
            end_process(process, what)
        self.processes.clear()
        if self.failed or self.keep:
            log("kept the test folder", self.tmp)
        else:
            shutil.rmtree(self.tmp, ignore_errors=True)

    # -- programs ---------------------------------------------------------------------------
    def start(self, command, cwd, what=None):
        what = what or Path(command[0]).name
        process = self._spawn(command, what, cwd=str(cwd))
        log("started", what, "pid", process.pid, "in", cwd)
        return Program(self, process, what, process.log_path)

    # -- windows ----------------------------------------------------------------------------
    def search(self, *criteria):
        out = self.x(["timeout", "10", "xdotool", "search", *criteria], check=False, timeout=15)
        return [int(line) for line in out.split()]

    def window_name(self, window):
        return self.x(["xdotool", "getwindowname", str(window)], check=False).rstrip("\n")

    def window_info(self, window):
        """xwininfo's view of a window: the client area on the screen (the frame excluded)
        and whether it is mapped; None when the window is gone."""
        result = subprocess.run(["xwininfo", "-id", str(window)], env=self.env(),
                                capture_output=True, text=True, timeout=20)
        if result.returncode != 0:
            return None
        fields = dict(re.findall(r"^\s*([A-Za-z -]+):\s*(.*)$", result.stdout, re.M))
        return {
            "geometry": Geometry(int(fields["Absolute upper-left X"]),
                                 int(fields["Absolute upper-left Y"]),
                                 int(fields["Width"]), int(fields["Height"])),
            "viewable": fields.get("Map State") == "IsViewable",
        }

    def geometry(self, window):
        info = self.window_info(window)
        if info is None:
            raise Failure(f"window {window} is gone")
        return info["geometry"]

    def is_viewable(self, window):
        info = self.window_info(window)
        return info is not None and info["viewable"]

    def wait_gone(self, window, timeout=END_LIMIT, what="a window to close"):
        wait_until(lambda: not self.is_viewable(window), timeout, what)

    def wait_painted(self, window, what="a window to be painted"):
        """Waits until the window shows more than one colour and its pixels stay the same over
        three looks in a row, but for a blinking text caret: it has been filled and painted. A
        window that a toolkit maps before it has filled it (Wine's common dialogs) loses the
        keys typed before then. Wine's caret blinks as long as its field has the focus, every
        half second, and three looks take longer than that on a loaded machine: looks that
        differ only in a caret's place count as the same."""
        looks = []

        def settled():
            g = self.geometry(window)
            looks.append((g.width, self._capture(g)))
            del looks[:-3]
            if len(looks) < 3 or len({width for width, _ in looks}) > 1:
                return False
            width, first = looks[0]
            return (all(only_a_caret_differs(first, look, width) for _, look in looks[1:]) and
                    len(set(first[i:i + 3] for i in range(0, len(first), 3 * 97))) > 2)

        wait_until(settled, WINDOW_LIMIT, what, interval=0.2)

    def focus(self, window):
        if os.environ.get("E2E_NO_WM") != "1":
            self.x(["timeout", "10", "xdotool", "windowactivate", "--sync", str(window)],
                   check=False, timeout=15)
        self.x(["timeout", "10", "xdotool", "windowfocus", "--sync", str(window)], timeout=15)
        # GTK takes the focus change through its own event queue; give it that moment.
        time.sleep(0.15)

    # -- a person's hands -------------------------------------------------------------------
    def point_at(self, x, y):
        """Moves the pointer to x, y and waits until no tooltip lies under it. A tooltip shows
        below the pointer a moment after it stops over a control that has one, and goes when
        the pointer leaves that control; a press made while it is still there would land on
        the tooltip instead of the control beneath it."""
        self.x(["xdotool", "mousemove", str(x), str(y)])

        def no_tooltip():
            out = self.x(["xdotool", "getmouselocation", "--shell"], check=False)
            window = dict(re.findall(r"^(\w+)=(\S+)$", out, re.M)).get("WINDOW")
            if window is None or window in self.plain_windows:
                return True
            kind = self.x(["xprop", "-id", window, "_NET_WM_WINDOW_TYPE"], check=False)
            if "_NET_WM_WINDOW_TYPE_TOOLTIP" in kind:
                return False
            self.plain_windows.add(window)
            return True

        wait_until(no_tooltip, END_LIMIT, "the tooltip under the pointer to go", interval=0.05)

    def click_at(self, x, y, button=1):
        # Two clicks close together would be taken as a double click (or a triple one).
        gap = time.monotonic() - self.last_click
        if gap < 0.5:
            time.sleep(0.5 - gap)
        self.point_at(x, y)
        self.x(["xdotool", "click", str(button)])
        self.last_click = time.monotonic()
        time.sleep(0.15)

    def double_click_at(self, x, y):
        gap = time.monotonic() - self.last_click
        if gap < 0.5:
            time.sleep(0.5 - gap)
        self.point_at(x, y)
        self.x(["xdotool", "click", "--repeat", "2", "--delay", "80", "1"])
        self.last_click = time.monotonic()
        time.sleep(0.2)

    def press_at(self, x, y):
        """Moves to x, y and presses the first button, holding it until release()."""
        gap = time.monotonic() - self.last_click
        if gap < 0.5:
            time.sleep(0.5 - gap)
        self.point_at(x, y)
        self.x(["xdotool", "mousedown", "1"])
        self.last_click = time.monotonic()

    def release(self):
        self.x(["xdotool", "mouseup", "1"])
        time.sleep(0.15)

    def hold_key(self, key, seconds):
        """Holds key down for seconds: the keyboard repeats it as it does for a person."""
        self.x(["xdotool", "keydown", key])
        time.sleep(seconds)
        self.x(["xdotool", "keyup", key])
        time.sleep(0.15)

    def key(self, *keys):
        for k in keys:
            self.x(["xdotool", "key", "--clearmodifiers", k])
            time.sleep(0.12)

    def type(self, text):
        self.x(["xdotool", "type", "--delay", "25", "--", text], timeout=60)
        time.sleep(0.15)

    def drag(self, start, target):
        """Presses at start, moves to target, nudges and releases there: the steps GTK's drag
        and drop needs to see as separate events."""
        sx, sy = start
        tx, ty = target
        self.x(["xdotool", "mousemove", str(sx), str(sy)])
        time.sleep(0.2)
        self.x(["xdotool", "mousedown", "1"])
        time.sleep(0.2)
        for step in range(1, 6):  # a person's drag crosses the screen; GTK needs the motion
            self.x(["xdotool", "mousemove", str(sx + (tx - sx) * step // 5),
                    str(sy + (ty - sy) * step // 5)])
            time.sleep(0.05)
        time.sleep(0.15)
        self.x(["xdotool", "mousemove", str(tx + 1), str(ty)])
        time.sleep(0.15)
        self.x(["xdotool", "mousemove", str(tx), str(ty + 1)])
        time.sleep(0.15)
        self.x(["xdotool", "mouseup", "1"])
        self.last_click = time.monotonic()

    # -- seeing -----------------------------------------------------------------------------
    def screenshot(self, label, crop=None):
        """Saves the screen (or the rectangle crop, a Geometry) as <test>.<label>.png."""
        self.shots += 1
        path = self.artifacts / f"{self.name}.{self.shots:02d}-{label}.png"
        command = ["import", "-window", "root"]
        if crop is not None:
            command += ["-crop", f"{crop.width}x{crop.height}+{crop.x}+{crop.y}", "+repage"]
        self.x(command + [str(path)], timeout=30)
        log("screenshot", path)
        return path

    def pixels(self, rect):
        """The screen's pixels inside rect (a Geometry) as rows of (r, g, b)."""
        return parse_ppm(self._capture(rect, header=True))

    def _capture(self, rect, header=False):
        """The screen inside rect as a PPM file, or only its pixel bytes."""
        data = subprocess.run(
            ["import", "-window", "root", "-crop",
             f"{rect.width}x{rect.height}+{rect.x}+{rect.y}", "+repage", "-depth", "8", "ppm:-"],
            env=self.env(), capture_output=True, timeout=30, check=True).stdout
        return data if header else data[-rect.width * rect.height * 3:]


# A text caret: a bar at most this many pixels wide and high (Wine's is 1 x 12 at 96 DPI).
CARET_WIDTH = 3
CARET_HEIGHT = 40


def only_a_caret_differs(a, b, width):
    """Whether two pictures of one size, rows of width pixels, are the same but for a bar no
    larger than a text caret."""
    if a == b:
        return True
    if len(a) != len(b):
        return False
    stride = width * 3
    rows = [y for y in range(len(a) // stride)
            if a[y * stride:(y + 1) * stride] != b[y * stride:(y + 1) * stride]]
    if rows[-1] - rows[0] >= CARET_HEIGHT:
        return False
    columns = set()
    for y in rows:
        row_a, row_b = a[y * stride:(y + 1) * stride], b[y * stride:(y + 1) * stride]
        columns.update(x for x in range(width) if row_a[x * 3:x * 3 + 3] != row_b[x * 3:x * 3 + 3])
    return max(columns) - min(columns) < CARET_WIDTH


def parse_ppm(data):
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    if fields[0] != b"P6" or fields[3] != b"255":
        raise Failure("unexpected picture format from import")
    width, height = int(fields[1]), int(fields[2])
    rows = []
    for y in range(height):
        row = data[pos + y * width * 3: pos + (y + 1) * width * 3]
        rows.append([tuple(row[i:i + 3]) for i in range(0, len(row), 3)])
    return rows


def end_process(process, what):
    """Ends a process this session started, with its process group: politely, then not."""
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=3)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait(timeout=5)
        log("ended", what)


class Program:
    """A started program and its windows."""

    def __init__(self, session, process, what, log_path):
        self.session = session
        self.process = process
        self.what = what
        self.log_path = log_path
        self.window = None

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def main_window(self, title, timeout=WINDOW_LIMIT):
        s = self.session
        # xdotool's criteria are alternatives unless --all says otherwise.
        found = wait_until(lambda: self._alive_or_fail() and
                           s.search("--all", "--sync", "--onlyvisible", "--pid", str(self.pid),
                                    "--name", f"^{re.escape(title)}$"),
                           timeout, f"the window titled {title!r}", interval=0.1)
        self.window = found[0]
        wait_until(lambda: s.is_viewable(self.window), END_LIMIT, "the main window to be viewable")
        s.focus(self.window)
        log("main window", hex(self.window), s.geometry(self.window))
        return self.window

    def _alive_or_fail(self):
        if not self.running():
            raise Failure(f"{self.what} ended early with status {self.process.returncode}")
        return True

    def windows(self):
        """The program's visible windows that a person would call windows: named, not tiny."""
        s = self.session
        result = []
        for window in s.search("--onlyvisible", "--pid", str(self.pid)):
            info = s.window_info(window)
            if info is None or not info["viewable"]:
                continue
            g = info["geometry"]
            if g.width < 60 or g.height < 40:
                continue
            result.append(window)
        return result

    def wait_window(self, title=None, timeout=WINDOW_LIMIT, exclude=()):
        """Waits for a visible window of this program, other than the main window and those in
        exclude, whose title matches the regular expression title (any title when None);
        focuses it and returns its id."""
        s = self.session
        skip = set(exclude) | {self.window}

        def find():
            self._alive_or_fail()
            for window in self.windows():
                if window in skip:
                    continue
                if title is None or re.fullmatch(title, s.window_name(window)):
                    return window
            return None

        window = wait_until(find, timeout, f"a window titled {title!r}", interval=0.1)
        s.focus(window)
        log("window", hex(window), repr(s.window_name(window)), s.geometry(window))
        return window

    def screenshot(self, label):
        """Saves the whole screen and, beside it, the main window with its frame."""
        s = self.session
        time.sleep(0.2)  # let the last change be painted
        path = s.screenshot(label)
        if self.window is not None and s.is_viewable(self.window):
            g = s.geometry(self.window)
            top = 24 if os.environ.get("E2E_NO_WM") != "1" else 0  # openbox's title bar
            x, y = max(g.x - 2, 0), max(g.y - top, 0)
            crop = Geometry(x, y, g.x + g.width + 2 - x, g.y + g.height + 2 - y)
            s.screenshot(label + "-window", crop)
        return path

    def check_quiet_log(self):
        """GTK's critical warnings mean a widget was misused: a person would not see them,
        but they point at a fault."""
        text = self.log_path.read_text(errors="replace")
        bad = [line for line in text.splitlines() if "CRITICAL" in line]
        if bad:
            raise Failure(f"{self.what} printed critical warnings:\n" + "\n".join(bad[:10]))

    def client_origin(self):
        g = self.session.geometry(self.window)
        return g.x, g.y

    def close_box(self, helper):
        """Closes the main window as its title bar's close box does."""
        log("close box")
        subprocess.run([str(helper), str(self.window)], env=self.session.env(), check=True,
                       timeout=20)

    def wait_exit(self, timeout=END_LIMIT):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{self.what} did not end within {timeout} s")


# -- files ----------------------------------------------------------------------------------

def wait_file(path, timeout=END_LIMIT, check=None, what=None):
    """Waits until path exists and check(content bytes), when given, is true; returns the
    content. Polls, as the program writes the file whenever its handler runs."""
    path = Path(path)

    def probe():
        try:
            data = path.read_bytes()
        except OSError:
            return None
        if check is not None and not check(data):
            return None
        return (data,)

    return wait_until(probe, timeout, what or f"{path} to be written")[0]


def make_file(path, size, seed):
    """Writes size made-up bytes, the same for the same seed; returns them."""
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    data = bytes((seed * 131 + i * 7 + (i >> 8) * 13) & 0xFF for i in range(size))
    path.write_bytes(data)
    return data


# -- a test script's run --------------------------------------------------------------------

def main(test):
    """Runs test() from a script: prints the outcome and exits 0 or 1."""
    started = time.monotonic()
    # Paths whose names are not UTF-8 are logged with their odd bytes escaped.
    sys.stdout.reconfigure(errors="backslashreplace")
    # Ended from outside (a timeout, a person's Ctrl+C): unwind, so the session cleans up.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        test()
    except Failure as failure:
        log("FAILED:", failure)
        sys.exit(1)
    log(f"passed in {time.monotonic() - started:.1f} s")
