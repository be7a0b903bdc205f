"""The game list and the move arrows take a person's clicks as the native controls do.

A double click in the empty list switches the layout, two in a row switch it back; a held
arrow whose window is closed by Escape ends the program cleanly. With eight remembered games:
a click on the row already selected takes the edited title into the list and shows the
details again (a cleared follow value comes back), as do Up and Home on the first row and
Down and End on the last; a single click below the rows changes nothing, a double click there switches the
layout; a held arrow moves a game several rows and stops when released or when the pointer
leaves it; a held key on the focused arrows repeats too. The build holds the games in the
order the window showed.
"""

import time

import format as fmt
from dialog_actions import (LAYOUT_STEP, PROFILES, Dialog, GameList, native_path, options,
                            save_compilation)
from x_session import END_LIMIT, Failure, Geometry, Session, main, make_file, wait_until

GAMES = 8
# Tabs from the follow value to the list, over the enabled tab stops of the full layout.
TABS_TO_LIST = 5


def test():
    args = options()
    with Session("list_input", args.artifacts, args.keep) as s:
        empty_list(s, args)
        games(s, args)


def start_program(s, args, start):
    profile = PROFILES[args.profile]
    app = s.start([args.program], cwd=start)
    app.main_window(profile["title"])
    return Dialog(app, args.template)


def double_click_switches(s, dialog, at, width, what):
    """Double clicks at the point at and waits for the window to be as wide as width."""
    window = dialog.app.window
    s.double_click_at(*at)
    wait_until(lambda: s.geometry(window).width == width, END_LIMIT,
               f"a double click {what} to make the window {width} px wide")


def empty_list(s, args):
    start = s.tmp / "empty"
    make_file(start / PROFILES[args.profile]["emulator"], 1001, seed=1)
    dialog = start_program(s, args, start)
    app = dialog.app
    compact = s.geometry(app.window)
    middle = dialog.control_center("IDC_GAMELIST")
    double_click_switches(s, dialog, middle, compact.width + LAYOUT_STEP, "in the empty list")
    app.screenshot("empty-full")
    double_click_switches(s, dialog, middle, compact.width, "right after the first one")
    back = s.geometry(app.window)
    if (back.x, back.y, back.height) != (compact.x, compact.y, compact.height):
        raise Failure(f"double clicks moved the window: {compact} -> {back}")

    # The arrow's repeat must not outlive the window: Escape while it is held.
    s.press_at(*dialog.arrow(up=False))
    time.sleep(0.8)
    s.key("Escape")
    try:
        status = app.wait_exit()
    finally:
        s.release()
    if status != 0:
        raise Failure(f"Escape with the arrow held: the program ended with status {status}")
    app.check_quiet_log()


def games(s, args):
    start = s.tmp / "start"
    folder = s.tmp / "games"
    data = [make_file(folder / f"g{i}.ngp", 100 + 16 * i, seed=10 + i) for i in range(GAMES)]
    make_file(start / PROFILES[args.profile]["emulator"], 1001, seed=1)
    lines = ["[romlist]", f"count={GAMES}"]
    lines += [f"{i}={native_path(folder / f'g{i}.ngp')}" for i in range(GAMES)]
    (start / "NGP.ini").write_text("\n".join(lines) + "\n")
    dialog = start_program(s, args, start)
    app = dialog.app
    window = app.window
    dialog.click("IDC_MORE")  # the details panel shows what a selection change refreshed
    full = wait_until(lambda: (g := s.geometry(window)).width > LAYOUT_STEP + 200 and g, END_LIMIT,
                      "the full layout")
    rows = GameList(dialog)
    rows.calibrate()
    rows.expect_selected(0, "the first remembered game is the current one")

    def expect_details_shown(why):
        try:
            wait_until(lambda: dialog.shows_text("IDC_FOLLOWVALUE"), END_LIMIT, "the follow value")
        except Failure:
            app.screenshot("details")
            raise Failure(f"{why}: the cleared follow value was not shown again, so the "
                          "details were not refreshed")

    # A click on the selected row: the edited title goes into the list, the details are
    # taken over and shown again.
    first_row = s.pixels(row_band(rows, 0))
    dialog.click("IDC_TITLE")
    s.key("ctrl+a")
    s.type("Edited")
    dialog.clear_edit("IDC_FOLLOWVALUE")
    if dialog.shows_text("IDC_FOLLOWVALUE"):
        raise Failure("the follow value still shows text after it was cleared")
    rows.click(0)
    expect_details_shown("a click on the selected row")
    rows.expect_selected(0, "a click on the selected row keeps it")
    if s.pixels(row_band(rows, 0)) == first_row:
        raise Failure("the first row looks as before its title was edited")
    app.screenshot("selected-row-clicked")

    # Up and Home on the first row, Down and End on the last are selection changes as well.
    for key, row in (("Up", 0), ("Home", 0), ("Down", GAMES - 1), ("End", GAMES - 1)):
        if key == "Down":
            s.key(*["Down"] * (GAMES - 1))
            rows.measure_pitch(row)
        dialog.clear_edit("IDC_FOLLOWVALUE")
        s.key(*["Tab"] * TABS_TO_LIST)
        s.key(key)
        expect_details_shown(f"{key} on row {row}")
        rows.expect_selected(row, f"{key} at the end of the list keeps the row")

    # Shift or Ctrl held, the arrows move the one selection as without; Space selects nothing.
    s.key("Up", "Up")
    s.key("shift+Down")
    rows.expect_selected(GAMES - 2, "Shift+Down moves the selection one row")
    s.key("ctrl+Up")
    rows.expect_selected(GAMES - 3, "Ctrl+Up moves the selection one row")
    s.key("space")
    time.sleep(0.3)
    rows.expect_selected(GAMES - 3, "Space keeps the selection")
    s.key(*["Down"] * 3)

    # Below the rows a click does nothing, a double click switches the layout.
    below = rows.below_rows(GAMES)
    dialog.clear_edit("IDC_FOLLOWVALUE")
    s.click_at(*below)
    time.sleep(0.3)
    if dialog.shows_text("IDC_FOLLOWVALUE"):
        raise Failure("a click below the rows refreshed the details")
    rows.expect_selected(GAMES - 1, "a click below the rows keeps the selection")
    double_click_switches(s, dialog, below, full.width - LAYOUT_STEP, "below the rows")
    rows.expect_selected(GAMES - 1, "a double click below the rows keeps the selection")
    double_click_switches(s, dialog, below, full.width, "below the rows again")

    # A click elsewhere between two presses on a row ends the first press: no double click.
    row, title = rows.row_center(GAMES - 1), dialog.control_center("IDC_TITLE")
    s.x(["xdotool", "mousemove", *map(str, row), "click", "1", "mousemove", *map(str, title),
         "click", "1", "mousemove", *map(str, row), "click", "1"])
    time.sleep(0.6)
    if s.geometry(app.window).width != full.width:
        raise Failure("a press on a row, a click on the title and a press on the row again "
                      "made a double click")

    # The held arrow: pressed once at once, then again and again until released.
    rows.click(0)
    s.press_at(*dialog.arrow(up=False))
    time.sleep(1.0)
    s.release()
    held = settled_row(rows)
    app.screenshot("arrow-held")
    if held < 4:
        raise Failure(f"the down arrow held for a second moved the game to row {held} only")
    # Released before the repeat starts, or left while held: one move each.
    s.press_at(*dialog.arrow(up=True))
    time.sleep(0.2)
    s.release()
    time.sleep(0.8)
    rows.expect_selected(held - 1, "an arrow released at once moves once")
    x, y = dialog.arrow(up=True)
    s.press_at(x, y)
    time.sleep(0.2)
    s.x(["xdotool", "mousemove", str(x + 60), str(y)])
    time.sleep(1.0)
    s.release()
    rows.expect_selected(held - 2, "an arrow left while held stops repeating")
    where = held - 2

    # The moves gave the arrows the focus: a held Up key repeats as a held arrow does.
    s.hold_key("Up", 1.2)
    keyed = settled_row(rows)
    if where - keyed < 2:
        raise Failure(f"Up held on the arrows moved the game from row {where} to {keyed}")
    where = keyed

    order = list(range(1, GAMES))
    order.insert(where, 0)
    expected = [fmt.Game(data[i], "Edited" if i == 0 else f"g{i}") for i in order]
    save_compilation(dialog, None, PROFILES[args.profile]["title"])
    emulator = (start / PROFILES[args.profile]["emulator"]).read_bytes()
    wanted, layout = fmt.compilation(PROFILES[args.profile]["magic"], emulator, expected)
    actual = (start / "Corvane.GBA").read_bytes()
    if actual != wanted:
        raise Failure("the compilation is not in the order shown: " +
                      fmt.explain_difference(actual, wanted, layout))


def settled_row(rows):
    """The highlighted row once one row is highlighted."""
    return wait_until(lambda: (row := rows.selected()) is not None and (row,), END_LIMIT,
                      "one highlighted row")[0]


def row_band(rows, index):
    """The pixels of one row of the list, for telling whether its text changed."""
    rect = rows.dialog.control_screen_rect("IDC_GAMELIST")
    return Geometry(rect.x + 3, rows.top + index * rows.row_height, rect.width - 20,
                    rows.row_height)


if __name__ == "__main__":
    main(test)
