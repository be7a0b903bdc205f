"""The buttons' pictures under Wine, at 96, 144 and 192 DPI. The "Save ..." button's floppy
picture and its text stand apart by the space the button's font asks for (half a digit's width:
3 pixels at 96 DPI, 4 at 144, 6 at 192) and are centred together in the button; the pictures
are drawn as many times as large as at 96 DPI, pixel for pixel, whole inside their buttons. The
case names the screen's density, set in the program's own Wine prefix (its LogPixels)."""

from dialog_actions import PROFILES, Dialog, options
from x_session import Failure, Geometry, Session, log, main

CASES = {"96": 1.0, "144": 1.5, "192": 2.0}
SMALLEST_GAP = {"96": 3, "144": 4, "192": 6}

# The add button's folder, in its two colours: 12 x 6 pixels of the 16 x 16 picture.
FOLDER_SIZE = (12, 6)
FOLDER_COLOURS = {(0xFF, 0xFF, 0x00), (0x80, 0x80, 0x00)}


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


def check_add_picture(s, dialog, scale):
    """The folder on the add button covers 12 x 6 pixels times the scale, in its own two
    colours only (a smoothed enlargement would add shades between them and the button's face),
    and lies inside the button's frame."""
    button = dialog.control_screen_rect("IDC_ADD")
    s.screenshot("add-button", crop=button)
    rows = s.pixels(button)
    folder = [(x, y, p) for y, row in enumerate(rows) for x, p in enumerate(row)
              if p[0] > 0x60 and p[1] > 0x60 and p[2] < 0x40]
    if not folder:
        raise Failure("no folder on the add button")
    off = {p for _, _, p in folder if p not in FOLDER_COLOURS}
    if off:
        raise Failure(f"the folder is drawn in shades it does not have: {sorted(off)[:5]}")
    left, right = min(x for x, _, _ in folder), max(x for x, _, _ in folder)
    top, bottom = min(y for _, y, _ in folder), max(y for _, y, _ in folder)
    width, height = right - left + 1, bottom - top + 1
    log(f"the add button's folder: {width} x {height} px at ({left}, {top}) in {button}")
    expected = (FOLDER_SIZE[0] * scale, FOLDER_SIZE[1] * scale)
    if abs(width - expected[0]) > 1 or abs(height - expected[1]) > 1:
        raise Failure(f"the add button's folder is {width} x {height} px, expected "
                      f"{expected[0]:g} x {expected[1]:g}: the picture does not follow the "
                      "screen's density")
    # Inside the frame: 2 pixels each side.
    if left < 2 or top < 2 or right > button.width - 3 or bottom > button.height - 3:
        raise Failure(f"the add button's folder, columns {left}-{right} and rows "
                      f"{top}-{bottom}, runs into the frame of a {button.width} x "
                      f"{button.height} button")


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
        app.screenshot("window")
        check_add_picture(s, dialog, scale)
        button = dialog.control_screen_rect("IDC_SAVE")
        s.screenshot("save-button", crop=button)
        # Inside the frame and the focus rectangle.
        inner = Geometry(button.x + 4, button.y + 4, button.width - 8, button.height - 8)
        runs = ink_runs(s.pixels(inner))
        log("ink columns of the button:", runs)
        if len(runs) < 2:
            raise Failure(f"the button shows no picture and text apart: ink in columns {runs}")
        picture, text = runs[0], runs[1]
        if not 14 * scale <= picture[1] - picture[0] + 1 <= 16 * scale:
            raise Failure(f"the first ink of the button, columns {picture}, is no "
                          f"{16 * scale:g}-pixel picture: the text and the picture touch, the "
                          "picture is gone or it does not follow the screen's density")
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
