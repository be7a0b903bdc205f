"""The window: it opens under its title in the compact layout, the picture-only buttons and the
arrows show a tooltip when pointed at, "More >>" and "<< Hide" switch
the layout by 248 pixels without moving it, Enter presses a focused button and elsewhere
leaves the window as it is, the close box writes the five config keys of NGP.ini, and Escape
ends the program writing nothing; the help key says there is no help file; options on the
command line are not read; started without standard streams it holds the null device on
them."""

import os
import signal
import time
from pathlib import Path

import dialog_actions
import format as fmt
from dialog_actions import LAYOUT_STEP, PROFILES, Dialog, options
from x_session import END_LIMIT, Failure, Session, main, wait_until

CONFIG_KEYS = {"savelist": "1", "biosgames": "0", "splashfile": "", "smsbios": "", "ggbios": ""}


def test():
    args = options()
    title = PROFILES[args.profile]["title"]
    full_width, full_height = args.template.size

    with Session(f"window-{args.profile}", args.artifacts, args.keep) as s:
        start = s.tmp / "start"
        start.mkdir()
        ini = start / "NGP.ini"
        app = s.start([args.program], cwd=start)
        window = app.main_window(title)
        dialog = Dialog(app, args.template)

        compact = wait_until(lambda: s.geometry(window), END_LIMIT, "the window's geometry")
        app.screenshot("compact")
        if (compact.width, compact.height) != (full_width - LAYOUT_STEP, full_height):
            raise Failure(f"compact client area is {compact.width}x{compact.height}, "
                          f"expected {full_width - LAYOUT_STEP}x{full_height}")
        for name in ("IDC_ADD", "IDC_REMOVE", "IDC_MOVE"):
            dialog.tooltip(name)

        dialog.click("IDC_MORE")
        full = wait_until(lambda: (g := s.geometry(window)).width != compact.width and g,
                          END_LIMIT, "the window to widen")
        app.screenshot("full")
        if full.width - compact.width != LAYOUT_STEP:
            raise Failure(f"More >> widened the window by {full.width - compact.width} px")
        if (full.x, full.y, full.height) != (compact.x, compact.y, compact.height):
            raise Failure(f"More >> moved or resized the window: {compact} -> {full}")

        dialog.click("IDC_MORE")
        back = wait_until(lambda: (g := s.geometry(window)).width != full.width and g,
                          END_LIMIT, "the window to narrow")
        if (back.x, back.y, back.width, back.height) != (
                compact.x, compact.y, compact.width, compact.height):
            raise Failure(f"<< Hide did not restore the window: {compact} -> {back}")

        # Enter presses the focused push button: the focus is still on More >>.
        s.focus(window)
        s.key("Return")
        wait_until(lambda: s.geometry(window).width == full.width, END_LIMIT,
                   "Enter on More >> to widen the window")
        # Anywhere else Enter is dropped; the dialog stays as it is.
        dialog.click("IDC_GAMELIST")
        s.key("Return")
        time.sleep(0.7)
        if not app.running() or not s.is_viewable(window):
            raise Failure("Enter ended the dialog")
        if s.geometry(window).width != full.width:
            raise Failure("Enter in the game list changed the layout")

        # The help key: the program has no help file and says so in a box of its own name.
        s.key("F1")
        box = app.wait_window(args.profile)
        app.screenshot("help")
        s.key("Return")
        s.wait_gone(box, what="the help box to close")
        s.focus(window)
        if ini.exists():
            raise Failure("NGP.ini was written before the window closed")

        app.close_box(args.close_helper)
        status = app.wait_exit()
        if status != 0:
            raise Failure(f"the program ended with status {status} after the close box")
        config = fmt.read_ini(ini).get("config", {})
        if config != CONFIG_KEYS:
            raise Failure(f"NGP.ini's config after the close box: {config}, "
                          f"expected {CONFIG_KEYS}")
        app.check_quiet_log()

        # A first run ended with Escape leaves no settings behind. The program takes no
        # options: these would print a usage text, or open on another display, if read.
        again = s.tmp / "again"
        again.mkdir()
        app = s.start([args.program, "--help", "--display=:9999", "-x"], cwd=again)
        window = app.main_window(title)
        s.key("Escape")
        status = app.wait_exit()
        if status != 0:
            raise Failure(f"the program ended with status {status} after Escape")
        if (again / "NGP.ini").exists():
            raise Failure("Escape wrote NGP.ini: " + (again / "NGP.ini").read_text())
        app.check_quiet_log()

        if dialog_actions.HOST == "win32":
            return  # what follows is about the Linux process
        # Started without standard streams, the program puts the null device on them before it
        # opens a file, and a file-size limit makes its writes fail instead of ending it.
        closed = s.tmp / "closed"
        closed.mkdir()
        app = s.start(["sh", "-c", 'exec "$0" 0<&- 1>&- 2>&-', args.program], cwd=closed,
                      what=f"{args.profile}-closed")
        app.main_window(title)
        streams = [os.readlink(f"/proc/{app.pid}/fd/{fd}") for fd in (0, 1, 2)]
        if streams != ["/dev/null"] * 3:
            raise Failure(f"standard streams of a program started without them: {streams}")
        ignored = next(int(line.split()[1], 16) for line in
                       Path(f"/proc/{app.pid}/status").read_text().splitlines()
                       if line.startswith("SigIgn:"))
        if not ignored & (1 << (signal.SIGXFSZ - 1)):
            raise Failure("the program does not ignore SIGXFSZ")
        s.key("Escape")
        app.wait_exit()


if __name__ == "__main__":
    main(test)
