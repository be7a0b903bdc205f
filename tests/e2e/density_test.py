"""The window on screens of other densities: with the font resolution (Xft.dpi) and GTK's
window scale (GDK_SCALE) of a case, the window is as many times as large as on a 96-DPI
screen in each direction, "More >>" widens it by 248 px times that, no caption is cut, the
button pictures are drawn that much larger pixel for pixel, games added through the chooser
are saved into the compilation the format's rules give, and GTK prints no critical
warning."""

import re

import format as fmt
from dialog_actions import (LAYOUT_STEP, PROFILES, Dialog, check_compilation, choose_all, options,
                            save_compilation, wait_lastdir)
from x_session import END_LIMIT, Failure, Session, log, main, make_file, wait_until

# case: (Xft.dpi, environment, screen pixels per pixel of a 96-DPI screen). At GDK_SCALE=2
# GTK doubles everything itself and does not divide Xft.dpi by the scale: GDK_DPI_SCALE=0.5
# does, as a desktop that sets both does.
CASES = {
    "96": (96, {}, 1.0),
    "144": (144, {}, 1.5),
    "192": (192, {}, 2.0),
    "192-gdk-scale": (192, {"GDK_SCALE": "2", "GDK_DPI_SCALE": "0.5"}, 2.0),
}

# The remove button's picture: a cross of 13 x 13 pixels drawn in one colour.
CROSS_SIZE = 13
CROSS_COLOUR = (0x80, 0x00, 0x00)


def check_captions(s, args, scale, window_scale):
    """The helper shows both programs' dialogs on this display and names what GTK cuts."""
    result = s.x([args.caption_fit], check=False, timeout=60)
    log("caption check:", result.strip())
    cut = [line for line in result.splitlines() if " cut " in line]
    if cut:
        raise Failure("captions cut:\n" + "\n".join(cut))
    # The helper reports GTK's pixels, of which GDK_SCALE makes several screen pixels each.
    width, height = args.template.scaled(scale / window_scale).size
    for program in PROFILES:
        found = re.search(rf"^{program} client (\d+) (\d+)$", result, re.M)
        if not found or (int(found[1]), int(found[2])) != (width, height):
            raise Failure(f"{program}'s client area in the caption check: "
                          f"{found and found.group(0)}, expected {width} x {height}")


def check_picture(s, dialog, scale):
    """The cross on the remove button covers 13 x 13 pixels times the scale, in its one
    colour only: a smoothed enlargement would add shades of red at its edges."""
    rect = dialog.control_screen_rect("IDC_REMOVE")
    rows = s.pixels(rect)
    reds = [(x, y, p) for y, row in enumerate(rows) for x, p in enumerate(row)
            if p[0] > p[1] + 40 and p[0] > p[2] + 40]
    if not reds:
        raise Failure("no cross on the remove button")
    off = {p for _, _, p in reds if p != CROSS_COLOUR}
    if off:
        raise Failure(f"the cross is drawn in shades it does not have: {sorted(off)[:5]}")
    width = max(x for x, _, _ in reds) - min(x for x, _, _ in reds) + 1
    height = max(y for _, y, _ in reds) - min(y for _, y, _ in reds) + 1
    expected = CROSS_SIZE * scale
    if abs(width - expected) > 1 or abs(height - expected) > 1:
        raise Failure(f"the cross is {width} x {height} px, expected {expected:g}")


def test():
    args = options(sorted(CASES))
    dpi, environment, scale = CASES[args.case]
    window_scale = int(environment.get("GDK_SCALE", "1"))
    template = args.template.scaled(scale)
    full_width, full_height = template.size
    step = round(LAYOUT_STEP * scale)
    title = PROFILES[args.profile]["title"]

    with Session(f"density-{args.case}", args.artifacts, args.keep, screen="1600x1200x24",
                 resources=f"Xft.dpi: {dpi}\n", environment=environment) as s:
        check_captions(s, args, scale, window_scale)

        start = s.tmp / "start"
        emulator = make_file(start / PROFILES[args.profile]["emulator"], 1001, seed=1)
        games = [make_file(start / name, size, seed=seed)
                 for name, size, seed in [("first.ngp", 120, 2), ("second.ngp", 48, 3)]]
        app = s.start([args.program], cwd=start)
        window = app.main_window(title)
        dialog = Dialog(app, template)

        compact = wait_until(lambda: s.geometry(window), END_LIMIT, "the window's geometry")
        app.screenshot("compact")
        if (compact.width, compact.height) != (full_width - step, full_height):
            raise Failure(f"compact client area is {compact.width}x{compact.height}, "
                          f"expected {full_width - step}x{full_height}")
        check_picture(s, dialog, scale)

        dialog.click("IDC_MORE")
        full = wait_until(lambda: (g := s.geometry(window)).width != compact.width and g,
                          END_LIMIT, "the window to widen")
        app.screenshot("full")
        if (full.width, full.height) != (full_width, full_height):
            raise Failure(f"full client area is {full.width}x{full.height}, "
                          f"expected {full_width}x{full_height}")

        # The rest of the window works at this size: the chooser, the list, "Save ...".
        choose_all(dialog, "IDC_ADD", r"Add files\.\.\.", label="add-chooser")
        wait_lastdir(start / "NGP.ini", start)
        app.screenshot("games")
        save_compilation(dialog, None, title)
        expected, layout = fmt.compilation(
            PROFILES[args.profile]["magic"], emulator,
            [fmt.Game(data, fmt.default_title(name))
             for data, name in zip(games, ["first.ngp", "second.ngp"])])
        check_compilation(start / "Corvane.GBA", expected, layout)


if __name__ == "__main__":
    main(test)
