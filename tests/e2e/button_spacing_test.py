"""The "Save ..." button's floppy picture and its text under Wine, at 96 and 144 DPI: the two
stand apart by the space the button's font asks for (half a digit's width: 3 pixels at 96
DPI, 4 at 144) and are centred together in the button. The case names the screen's density,
set in the program's own Wine prefix (its LogPixels)."""

from dialog_actions import PROFILES, Dialog, options
from x_session import Failure, Geometry, Session, log, main

CASES = {"96": 1.0, "144": 1.5}
SMALLEST_GAP = {"96": 3, "144": 4}


def ink_runs(rows):
    """The runs of columns that hold a dark pixel (text, outline or the floppy's navy), as
    (first, last) column pairs, left to right."""
    width = len(rows[0])
    inked = [any(max(row[x]) < 140 for row in rows) for x in range(width)]
    runs = []
    for x, ink in enumerate(inked):
        if ink and (not runs or runs[-1][1] != x - 1):
            runs.append([x, x])
        elif ink:
            runs[-1][1] = x
    return [tuple(run) for run in runs]


def test():
    args = options(cases=sorted(CASES))
    if args.host != "win32":
        raise SystemExit("the button's picture beside its text is the Win32 host's: --host win32")
    scale = CASES[args.case]
    profile = PROFILES[args.profile]
    with Session(f"button_spacing-{args.case}", args.artifacts, args.keep) as s:
        start = s.tmp / "start"
        start.mkdir()
        app = s.start([args.program], cwd=start)
        app.main_window(profile["title"])
        dialog = Dialog(app, args.template.scaled(scale))
        button = dialog.control_screen_rect("IDC_SAVE")
        s.screenshot("save-button", crop=button)
        # Inside the frame and the focus rectangle.
        inner = Geometry(button.x + 4, button.y + 4, button.width - 8, button.height - 8)
        runs = ink_runs(s.pixels(inner))
        log("ink columns of the button:", runs)
        if len(runs) < 2:
            raise Failure(f"the button shows no picture and text apart: ink in columns {runs}")
        picture, text = runs[0], runs[1]
        if not 14 <= picture[1] - picture[0] + 1 <= 16:
            raise Failure(f"the first ink of the button, columns {picture}, is no 16-pixel "
                          "picture: the text and the picture touch or the picture is gone")
        gap = text[0] - picture[1] - 1
        if gap < SMALLEST_GAP[args.case]:
            raise Failure(f"the picture and the text are {gap} pixels apart at {args.case} DPI, "
                          f"less than {SMALLEST_GAP[args.case]}")
        left_room, right_room = runs[0][0], inner.width - 1 - runs[-1][1]
        if abs(left_room - right_room) > 3 * scale:
            raise Failure(f"the picture and text are not centred together: {left_room} pixels "
                          f"on the left, {right_room} on the right")
        app.close_box(args.close_helper)
        if app.wait_exit() != 0:
            raise Failure("the program did not end cleanly after the close box")


if __name__ == "__main__":
    main(test)
