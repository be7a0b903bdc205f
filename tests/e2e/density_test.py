"""The window on screens of other densities: with the font resolution (Xft.dpi) and GTK's
window scale (GDK_SCALE) of a case, the window is as many times as large as on a 96-DPI
screen in each direction, "More >>" widens it by 248 px times that, no caption is cut, the
button pictures are drawn that much larger pixel for pixel in the buttons' top-left corners,
games added through the chooser are saved into the compilation the format's rules give, and
GTK prints no critical warning."""

import math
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

# The buttons' pictures, each known by the hue of a part of it: (what is of that hue, the
# colours of that part, its size in pixels, its top-left corner in the 16 x 16 picture). The
# add button's folder is drawn in two yellows, the remove button's cross in one red; a
# smoothed enlargement would add shades of them at their edges.
PICTURES = {
    "IDC_ADD": (lambda p: p[0] > p[2] + 40 and p[1] > p[2] + 40,
                {(0xFF, 0xFF, 0x00), (0x80, 0x80, 0x00)}, (12, 6), (1, 8)),
    "IDC_REMOVE": (lambda p: p[0] > p[1] + 40 and p[0] > p[2] + 40, {(0x80, 0x00, 0x00)},
                   (13, 13), (1, 1)),
}
# The template aligns both pictures left and top: under Wine the picture's corner is 3 pixels
# from the button's at every density, inside a 1-pixel frame; GTK's frame and its rounding to
# whole pixels of its own may differ by a pixel. A centred picture lies 8 to 10 pixels in at
# 192 DPI.
PICTURE_INSET = (1, 4)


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


def check_pictures(s, dialog, scale):
    """Each button's picture is drawn as many times as large as at 96 DPI, in its own colours
    only, whole inside the button's frame and in its top-left corner, as the template aligns
    it."""
    for name, (hued, colours, size, corner) in PICTURES.items():
        rect = dialog.control_screen_rect(name)
        s.screenshot(name, crop=rect)
        rows = s.pixels(rect)
        drawn = [(x, y, p) for y, row in enumerate(rows) for x, p in enumerate(row) if hued(p)]
        if not drawn:
            raise Failure(f"no picture on {name}")
        off = {p for _, _, p in drawn if p not in colours}
        if off:
            raise Failure(f"{name}'s picture is drawn in shades it does not have: "
                          f"{sorted(off)[:5]}")
        left, right = min(x for x, _, _ in drawn), max(x for x, _, _ in drawn)
        top, bottom = min(y for _, y, _ in drawn), max(y for _, y, _ in drawn)
        width, height = right - left + 1, bottom - top + 1
        if abs(width - size[0] * scale) > 1 or abs(height - size[1] * scale) > 1:
            raise Failure(f"{name}'s picture is {width} x {height} px where drawn, expected "
                          f"{size[0] * scale:g} x {size[1] * scale:g}")
        # The picture's own corner, from where its drawing starts in it.
        x = left - math.ceil(corner[0] * scale)
        y = top - math.ceil(corner[1] * scale)
        log(f"{name}'s picture at ({x}, {y}) in {rect}")
        low, high = PICTURE_INSET
        if not (low <= x <= high and low <= y <= high):
            raise Failure(f"{name}'s picture starts at ({x}, {y}) in the {rect.width} x "
                          f"{rect.height} button, not in its top-left corner ({low} to {high} "
                          "pixels in)")
        picture = round(16 * scale)
        if x + picture > rect.width - 1 or y + picture > rect.height - 1:
            raise Failure(f"{name}'s {picture}-pixel picture at ({x}, {y}) runs into the frame "
                          f"of the {rect.width} x {rect.height} button")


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
        check_pictures(s, dialog, scale)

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
