"""The dialog's own actions, as a person does them on the real window: its controls clicked at
their template places, files picked in the host's choosers (GTK's on Linux, the common file
dialogs under Wine), files dropped on the game list, the game list's highlighted row read from
the screen, a compilation saved and what the save wrote checked; and the command line every
end-to-end script takes.
"""

import argparse
import os
import json
import time
from pathlib import Path

from format import explain_difference, read_ini
from x_session import END_LIMIT, Failure, Geometry, log, wait_file, wait_until

# Pixels of outer width between the compact and the full layout. The dialog's code fixes the
# step, not its template, the same whatever the size of a dialog unit.
LAYOUT_STEP = 248

# The host of the program driven: "wx" (GTK on Linux) or "win32" (a Windows program under
# Wine). Set from the command line by options().
HOST = "wx"


def native_path(path):
    """A path as the program names it: a Windows program under Wine sees the Unix root as
    drive Z: with backslashes."""
    if HOST != "win32":
        return str(path)
    return "Z:" + str(path).replace("/", "\\")


# -- the controls at their places -----------------------------------------------------------

class DialogTemplate:
    """The dialog template as the program holds it, written by the build as JSON: each
    control's rectangle in client pixels, found by the name of its identifier, and the size
    of the full layout's client area. At a scale (pixels of the screen per pixel of a 96-DPI
    one) each edge is converted from dialog units as the program converts it."""

    def __init__(self, data, scale=1.0):
        self._data = data
        self.scale = scale
        if scale == 1.0:
            pixels = data["pixels"]
            self.size = (pixels["width"], pixels["height"])
        else:
            units = data["units"]
            self.size = (self._x(units["width"]), self._y(units["height"]))
        self._controls = {}
        for control in data["controls"]:
            self._controls.setdefault(control["name"], []).append(control)

    def rect(self, name):
        """The control's rectangle in client pixels: left, top, width, height."""
        found = self._controls.get(name, [])
        if len(found) != 1:
            raise Failure(f"the dialog template has {len(found)} controls named {name}")
        if self.scale == 1.0:
            p = found[0]["pixels"]
            return p["left"], p["top"], p["right"] - p["left"], p["bottom"] - p["top"]
        u = found[0]["units"]
        left, top = self._x(u["x"]), self._y(u["y"])
        return (left, top, self._x(u["x"] + u["width"]) - left,
                self._y(u["y"] + u["height"]) - top)

    def scaled(self, scale):
        return DialogTemplate(self._data, scale)

    # The program's DialogUnitsToPixelsX/Y: the unit times the scale, then rounded down.
    def _x(self, units):
        return int(units * (1.5 * self.scale))

    def _y(self, units):
        return int(units * (1.625 * self.scale))


def read_template(path):
    try:
        return DialogTemplate(json.loads(Path(path).read_text()))
    except (OSError, ValueError, KeyError) as error:
        raise argparse.ArgumentTypeError(f"cannot read the dialog template {path}: {error!r}")


class Dialog:
    """The program's dialog on the screen: its controls found at their template places in
    the main window's client area."""

    def __init__(self, app, template):
        self.app = app
        self.template = template

    def control_rect(self, name):
        """The control's rectangle in client pixels: left, top, width, height."""
        return self.template.rect(name)

    def control_center(self, name):
        ox, oy = self.app.client_origin()
        left, top, width, height = self.control_rect(name)
        return ox + left + width // 2, oy + top + height // 2

    def control_screen_rect(self, name):
        ox, oy = self.app.client_origin()
        left, top, width, height = self.control_rect(name)
        return Geometry(ox + left, oy + top, width, height)

    def click(self, name, dx=0, dy=0):
        x, y = self.control_center(name)
        log("click", name)
        self.app.session.click_at(x + dx, y + dy)

    def tooltip(self, name):
        """Points at the control and waits for the program's tooltip, a window that was not
        there before; saves a picture of it, points away and waits for it to go."""
        s = self.app.session
        pid = str(self.app.pid)
        before = set(s.search("--onlyvisible", "--pid", pid))
        x, y = self.control_center(name)
        s.x(["xdotool", "mousemove", str(x - 2), str(y - 2)])
        s.x(["xdotool", "mousemove", str(x), str(y)])

        def shown():
            return [w for w in s.search("--onlyvisible", "--pid", pid)
                    if w not in before and s.is_viewable(w)]

        tips = wait_until(shown, END_LIMIT, f"the tooltip of {name}", interval=0.1)
        log("tooltip of", name, s.geometry(tips[0]))
        s.screenshot(f"tooltip-{name}")
        s.x(["xdotool", "mousemove", "1", "1"])
        wait_until(lambda: not any(s.is_viewable(w) for w in tips), END_LIMIT,
                   f"the tooltip of {name} to go")

    def arrow(self, up):
        """Where a person presses the up-down control's upper or lower arrow."""
        x, y = self.control_center("IDC_MOVE")
        _, _, _, height = self.control_rect("IDC_MOVE")
        return x, y + (-height // 4 if up else height // 4)

    def shows_text(self, name):
        """Whether the control shows any text: dark pixels inside its border, in more columns
        than an edit's caret takes."""
        r = self.control_screen_rect(name)
        inner = Geometry(r.x + 3, r.y + 3, r.width - 6, r.height - 6)
        columns = {x for row in self.app.session.pixels(inner)
                   for x, p in enumerate(row) if max(p) < 110}
        return len(columns) > 2

    def clear_edit(self, name):
        """Clicks into the edit and deletes its text."""
        self.click(name)
        self.app.session.key("ctrl+a", "BackSpace")


# -- choosers and dropped files --------------------------------------------------------------

def choose_path(dialog, button, title, path):
    """Clicks button, waits for the chooser titled title (a regular expression), and picks
    path by typing it into the chooser's location field."""
    s = dialog.app.session
    dialog.click(button)
    chooser = dialog.app.wait_window(title)
    if HOST == "win32":
        # The focus starts in the file name field, which takes a full path.
        s.wait_painted(chooser, "the open dialog to be filled")
        s.type(native_path(path))
        time.sleep(0.3)
        s.key("Return")
        s.wait_gone(chooser, what=f"the chooser {title!r} to close")
        return

    def pick():
        s.key("ctrl+l")
        s.type(str(path))
        time.sleep(0.3)
        s.key("Return")

    pick_in_gtk_chooser(s, chooser, title, pick)


# How long a GTK chooser gets to take keys before they are given again. On a loaded machine
# (the sanitizer build beside other suites) GTK now and then dropped the keys of a chooser it
# had just mapped and focused, and the chooser waited for keys that never came.
GTK_CHOOSER_TRIES = 3
GTK_CHOOSER_PATIENCE = 20


def pick_in_gtk_chooser(s, chooser, title, pick):
    """Gives a GTK chooser its keys (pick) and waits for it to close; a chooser still open
    after a while is focused again and given the keys once more, a few times."""
    for attempt in range(1, GTK_CHOOSER_TRIES + 1):
        pick()
        last = attempt == GTK_CHOOSER_TRIES
        try:
            s.wait_gone(chooser, timeout=END_LIMIT if last else GTK_CHOOSER_PATIENCE,
                        what=f"the chooser {title!r} to close")
            return
        except Failure:
            if last or not s.is_viewable(chooser):
                raise
            log(f"the chooser {title!r} is still open: its keys again ({attempt + 1})")
            s.screenshot(f"chooser-still-open-{attempt}")
            s.focus(chooser)


def choose_all(dialog, button, title, folder=None, label="chooser"):
    """Clicks button, waits for the chooser titled title, goes to folder (when given) and
    picks every file the chooser shows there."""
    s = dialog.app.session
    dialog.click(button)
    chooser = dialog.app.wait_window(title)
    if HOST == "win32":
        choose_all_native(s, chooser, folder, label)
        return
    shown = []

    def pick():
        if folder is not None:
            s.key("ctrl+l")
            s.type(str(folder).rstrip("/") + "/")
            time.sleep(0.3)
            s.key("Return")
        wait_chooser_listed(s, chooser)
        if not shown:
            s.screenshot(label)
            shown.append(label)
        s.key("ctrl+a")
        s.key("Return")

    pick_in_gtk_chooser(s, chooser, title, pick)


# Where the common open dialog (Wine's, at 96 DPI) shows its first file, from the client
# area's top left.
NATIVE_FIRST_FILE = (130, 41)


def choose_all_native(s, chooser, folder, label):
    """In the common open dialog: a typed folder opens it; a click on the first file and
    Shift+End select every file it shows (Wine's list takes no Ctrl+A)."""
    s.wait_painted(chooser, "the open dialog to be filled")
    if folder is not None:
        s.type(native_path(folder).rstrip("\\") + "\\")
        time.sleep(0.3)
        s.key("Return")
        s.wait_painted(chooser, "the open dialog to show the folder")
    g = s.geometry(chooser)
    s.click_at(g.x + NATIVE_FIRST_FILE[0], g.y + NATIVE_FIRST_FILE[1])
    s.key("shift+End")
    s.screenshot(label)
    s.key("Return")
    s.wait_gone(chooser, what="the open dialog to close")


def wait_chooser_listed(s, chooser):
    """Waits until the chooser's file list shows its highlighted first row: GTK fills the
    list from the folder in the background, and ctrl+a before that selects nothing."""
    g = s.geometry(chooser)
    x = min(max(g.x + g.width // 2, 0), 1023)
    top = max(g.y, 0)
    column = Geometry(x, top, 1, min(g.y + g.height // 2, 767) - top)

    def highlighted():
        return any(b > r + 80 and b > 150 for r, _, b in (row[0] for row in s.pixels(column)))

    try:
        wait_until(highlighted, 5, "the chooser to list the folder", interval=0.1)
    except Failure:
        log("the chooser shows no highlighted row; going on")
    time.sleep(0.3)  # the list may still be growing behind its first row


def drop_on_list(s, args, dialog, files, before_drop=None):
    """Drops files on the game list from the drag source (--drag-source), its window moved to
    the bottom right, clear of the dialog wherever the window manager put it. before_drop, when
    given, is called with the source's and the list's screen rectangles before the drag."""
    source = s.start([args.drag_source, *files], cwd=s.tmp)
    window = wait_until(
        lambda: source.running() and s.search("--all", "--onlyvisible", "--pid",
                                              str(source.pid), "--name", "^drag source$"),
        END_LIMIT, "the drag source's window")[0]
    s.x(["xdotool", "windowmove", "--sync", str(window), "860", "600"], timeout=15)
    area = s.geometry(window)
    target = dialog.control_screen_rect("IDC_GAMELIST")
    if before_drop:
        before_drop(area, target)
    s.drag((area.x + area.width // 2, area.y + area.height // 2),
           (target.x + target.width // 2, target.y + target.height // 2))


# -- what the dialog shows and writes --------------------------------------------------------

def wait_lastdir(ini, folder, timeout=60):
    """Waits until NGP.ini names folder as the last folder games were added from."""
    def check(_):
        try:
            return read_ini(ini).get("config", {}).get("lastdir") == native_path(folder)
        except OSError:
            return False

    wait_file(ini, timeout, check, f"NGP.ini's lastdir to become {folder}")


class GameList:
    """The list box as a person sees it: the highlighted row tells which item is selected.
    Rows are measured from the highlight of item 0, which an add to an empty list selects."""

    def __init__(self, dialog):
        self.dialog = dialog
        self.session = dialog.app.session
        self.top = None
        self.row_height = None

    def _rect(self):
        return self.dialog.control_screen_rect("IDC_GAMELIST")

    def highlighted(self):
        """The highlighted bands of the list as (top, bottom) screen rows, bottom exclusive."""
        rect = self._rect()
        column = Geometry(rect.x + rect.width - 12, rect.y, 1, rect.height)
        pixels = self.session.pixels(column)
        bands = []
        start = None
        for y, row in enumerate(pixels):
            r, g, b = row[0]
            coloured = 2 <= y < rect.height - 2 and max(r, g, b) - min(r, g, b) > 60
            if coloured and start is None:
                start = y
            elif not coloured and start is not None:
                bands.append((rect.y + start, rect.y + y))
                start = None
        if start is not None:
            bands.append((rect.y + start, rect.y + rect.height))
        return bands

    def calibrate(self):
        bands = wait_until(lambda: len(b := self.highlighted()) == 1 and b, END_LIMIT,
                           "one highlighted row in the list")
        top, bottom = bands[0]
        # GTK's rows are 18-19 px; the native list's are the font's height, 12-13 px.
        if not 11 <= bottom - top <= 30:
            raise Failure(f"the highlighted row is {bottom - top} px tall")
        self.top, self.row_height = top, bottom - top
        log("list rows start at", top, "and are", self.row_height, "px tall")

    def measure_pitch(self, index):
        """Takes the rows' pitch from row index, known to be highlighted, and row 0's
        bottom: row 0's highlight can be cut at the top by the list's border, which makes
        the rows look a pixel shorter than they are, and that adds up further down."""
        bands = wait_until(lambda: len(b := self.highlighted()) == 1 and b, END_LIMIT,
                           f"row {index} to be highlighted")
        top, bottom = bands[0]
        first_bottom = self.top + self.row_height
        pitch, rest = divmod(bottom - first_bottom, index)
        if rest != 0 or abs(pitch - (bottom - top)) > 1:
            raise Failure(f"row {index} is highlighted at {top}..{bottom}, row 0 ends at "
                          f"{first_bottom}: no whole row pitch fits")
        self.top, self.row_height = first_bottom - pitch, pitch
        log("list rows start at", self.top, "and are", pitch, "px apart")

    def row_center(self, index):
        rect = self._rect()
        return rect.x + rect.width // 3, self.top + index * self.row_height + self.row_height // 2

    def click(self, index):
        log("click list row", index)
        self.session.click_at(*self.row_center(index))

    def below_rows(self, count):
        """A point of the list below its last row when it holds count games."""
        rect = self._rect()
        bottom = self.top + count * self.row_height
        if bottom + 8 > rect.y + rect.height - 4:
            raise Failure(f"{count} rows fill the list: no room below them")
        return rect.x + rect.width // 3, (bottom + rect.y + rect.height) // 2

    def selected(self):
        """The index of the highlighted row, or None when no row (or more than one) is."""
        bands = self.highlighted()
        if len(bands) != 1:
            return None
        top, _ = bands[0]
        index, offset = divmod(top - self.top, self.row_height)
        return index if offset in (0, 1, self.row_height - 1) else None

    def expect_selected(self, index, why):
        try:
            wait_until(lambda: self.selected() == index, END_LIMIT,
                       f"row {index} to be highlighted")
        except Failure:
            self.session.screenshot("selection")
            raise Failure(f"{why}: row {index} should be highlighted, the list shows "
                          f"{self.highlighted()} (rows start at {self.top}, "
                          f"{self.row_height} px each)")


def caption_extent(s, window, label):
    """How wide the caption's light text is in the window manager's title bar; None without a
    window manager. The caption is centred: the light pixels of the window's icon and its
    buttons, at the bar's ends, form groups of their own away from the middle."""
    if os.environ.get("E2E_NO_WM") == "1":
        return None
    g = s.geometry(window)
    bar = Geometry(g.x, g.y - 20, g.width, 16)
    s.screenshot(label, bar)
    columns = sorted({x for row in s.pixels(bar) for x, p in enumerate(row) if min(p) > 230})
    groups = []
    for x in columns:
        if groups and x - groups[-1][-1] <= 10:  # letters stand a few pixels apart
            groups[-1].append(x)
        else:
            groups.append([x])
    if not groups:
        return 0
    middle = min(groups, key=lambda group: abs((group[0] + group[-1]) / 2 - g.width / 2))
    return middle[-1] - middle[0] + 1


def check_caption_whole(s, box, whole):
    """A message box with the program's caption shows it as wide as the main window's title
    bar did while active (whole): a window manager cuts a caption too wide for its box
    ("Que…ark")."""
    shown = caption_extent(s, box, "message-caption")
    if whole is not None and abs(shown - whole) > 1:
        raise Failure(f"the box's caption is {shown} px wide, the main window's {whole} px: "
                      "the window manager cut it")


def save_compilation(dialog, output, title):
    """Presses "Save ...", types output (a path without extension) into the save chooser, or
    takes the name and folder it proposes when output is None, and closes the "Done!" box;
    returns when the program has ended, and fails unless its status is 0."""
    app = dialog.app
    s = app.session
    s.focus(app.window)
    whole_caption = caption_extent(s, app.window, "main-caption")
    dialog.click("IDC_SAVE")
    chooser = app.wait_window(None)
    if HOST == "win32":
        s.wait_painted(chooser, "the save dialog to be filled")
    s.screenshot("save-chooser")
    # The dialog gives the chooser no title: it has the save chooser's own.
    if s.window_name(chooser) != "Save As":
        raise Failure(f"the save chooser is titled {s.window_name(chooser)!r}, not \"Save As\"")
    if output is not None:
        s.key("ctrl+a")
        s.type(native_path(output))
    time.sleep(0.3)  # a Return right after typing a name is lost
    s.key("Return")
    s.wait_gone(chooser, what="the save chooser to close")
    box = app.wait_window(None)
    name = s.window_name(box)
    app.screenshot("message")
    if name != title:
        raise Failure(f"the build showed a box titled {name!r}, not the \"Done!\" box")
    # Both hosts widen a box whose text is too short for its caption (Wine's own message box
    # is as wide as its text).
    check_caption_whole(s, box, whole_caption)
    s.key("Return")
    status = app.wait_exit()
    app.check_quiet_log()
    if status != 0:
        raise Failure(f"the program ended with status {status}")


def check_compilation(output, expected, layout):
    """Fails unless the file output holds the bytes expected (format.compilation's, with its
    layout to explain a difference)."""
    actual = output.read_bytes()
    if actual != expected:
        raise Failure("the compilation is not as expected: " +
                      explain_difference(actual, expected, layout))


def check_ini_section(settings, section, wanted, when=""):
    """Fails unless the section of NGP.ini (as format.read_ini read it) holds just wanted."""
    if settings.get(section) != wanted:
        raise Failure(f"NGP.ini's {section}{when} is {settings.get(section)}, expected {wanted}")


# -- the scripts' command line ---------------------------------------------------------------

# The profiles the build made, by window program: title, emulator file and entry magic, read
# from the build's profiles.json (--profiles) when the command line is read.
PROFILES = {}


def read_profiles(path):
    with open(path, encoding="utf-8") as facts:
        return {row["windowProgram"]: {"title": row["windowTitle"],
                                       "emulator": row["emulatorFile"],
                                       "magic": bytes.fromhex(row["entryMagic"])}
                for row in json.load(facts)}


def options(cases=None):
    """The command line every e2e script takes (CTest passes it)."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the windowed program to drive")
    parser.add_argument("--profiles", required=True, type=read_profiles,
                        help="the build's profiles.json")
    parser.add_argument("--profile", default="pellicor", help="the window program's profile")
    parser.add_argument("--close-helper", required=True,
                        help="program that sends WM_DELETE_WINDOW to a window id")
    parser.add_argument("--drag-source", help="program that offers files for dragging")
    parser.add_argument("--caption-fit",
                        help="program that names the dialog's captions GTK would cut")
    parser.add_argument("--template", required=True, type=read_template,
                        help="the dialog template as JSON, written by the build")
    parser.add_argument("--artifacts", required=True, help="folder for screenshots and logs")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    parser.add_argument("--host", choices=("wx", "win32"), default="wx",
                        help="win32: the program is a Windows program run under Wine")
    if cases:
        parser.add_argument("case", choices=cases)
    args = parser.parse_args()
    PROFILES.update(args.profiles)
    if args.profile not in PROFILES:
        parser.error(f"--profile {args.profile}: the build has {sorted(PROFILES)}")
    global HOST
    HOST = args.host
    return args
