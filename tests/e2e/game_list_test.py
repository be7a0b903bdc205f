"""The game list, worked through the real widgets and seen in what the program writes.

chooser: games added through the add chooser (all of a folder, then one file of another),
one removed, two titles edited (committed when the title edit loses the focus, to a list
row and to another edit; arrow keys keep the focus in the edit), one moved down with the up-down control; the build then holds the
games in that order with those titles, NGP.ini remembers their paths and the last folder.

drop: files from two folders dropped together on the list are each taken from their own
folder, even when the first folder holds a file of the same name as one from the second; a
double click on a game switches the layout; the save chooser's proposed name is taken.
"""

import format as fmt
from dialog_actions import (LAYOUT_STEP, PROFILES, Dialog, GameList, check_compilation,
                            choose_all, choose_path, drop_on_list, native_path, options,
                            save_compilation, wait_lastdir)
from x_session import END_LIMIT, Failure, Session, main, make_file, wait_until


def test():
    args = options(cases=["chooser", "drop"])
    with Session(f"game_list-{args.case}", args.artifacts, args.keep) as s:
        {"chooser": chooser_case, "drop": drop_case}[args.case](s, args)


def start_program(s, args, start):
    profile = PROFILES[args.profile]
    emulator = make_file(start / profile["emulator"], 1001, seed=1)
    app = s.start([args.program], cwd=start)
    app.main_window(profile["title"])
    dialog = Dialog(app, args.template)
    dialog.click("IDC_MORE")  # the details panel is needed for the titles
    return dialog, emulator


def finish(s, args, dialog, start, expected_games, expected_paths, expected_lastdir,
           typed_name=None):
    """Saves (typing typed_name, or taking the proposed "Corvane.GBA" in the start folder)
    and compares the output and NGP.ini with what they must hold."""
    profile = PROFILES[args.profile]
    dialog.app.screenshot("before-save")
    save_compilation(dialog, typed_name and start / typed_name, profile["title"])
    emulator = (start / profile["emulator"]).read_bytes()
    expected, layout = fmt.compilation(profile["magic"], emulator, expected_games)
    output = start / (typed_name + ".GBA" if typed_name else "Corvane.GBA")
    if not output.exists():
        raise Failure(f"no {output.name}; the start folder holds "
                      f"{sorted(p.name for p in start.iterdir())}")
    check_compilation(output, expected, layout)
    ini = fmt.read_ini(start / "NGP.ini")
    romlist = ini.get("romlist", {})
    wanted = {"count": str(len(expected_paths))}
    wanted.update({str(i): native_path(path) for i, path in enumerate(expected_paths)})
    if romlist != wanted:
        raise Failure(f"NGP.ini's romlist is {romlist}, expected {wanted}")
    lastdir = ini.get("config", {}).get("lastdir")
    if lastdir != native_path(expected_lastdir):
        raise Failure(f"NGP.ini's lastdir is {lastdir!r}, "
                      f"expected {native_path(expected_lastdir)!r}")


def chooser_case(s, args):
    start = s.tmp / "start"
    alpha = make_file(start / "alpha_one (J).ngp", 203, seed=2)
    beta = make_file(start / "beta.WS", 64, seed=3)
    make_file(start / "notes.txt", 20, seed=4)  # not a game: the chooser's filter hides it
    other = s.tmp / "other games"
    make_file(other / "gamma.ngp", 40, seed=5)
    dialog, _ = start_program(s, args, start)
    app = dialog.app
    ini = start / "NGP.ini"
    games = GameList(dialog)

    # The chooser opens in the start folder on a first run; take all it shows.
    choose_all(dialog, "IDC_ADD", r"Add files\.\.\.", label="add-chooser")
    wait_lastdir(ini, start)
    games.calibrate()
    games.expect_selected(0, "the first game added becomes the current one")

    choose_path(dialog, "IDC_ADD", r"Add files\.\.\.", other / "gamma.ngp")
    wait_lastdir(ini, other)
    games.expect_selected(0, "adding to a list with a current game keeps the selection")

    games.click(2)
    games.expect_selected(2, "a click on the third row")
    dialog.click("IDC_REMOVE")
    games.expect_selected(1, "removing the last item selects the new last one")

    # Title of beta, committed by a click on another row: the commit goes to beta.
    dialog.click("IDC_TITLE")
    s.key("ctrl+a")
    s.type("Second")
    games.click(0)
    games.expect_selected(0, "a click on the first row")

    # Title of alpha, committed by moving to another edit: alpha stays selected.
    dialog.click("IDC_TITLE")
    s.key("ctrl+a")
    s.type("First Edite")
    # Arrow keys stay in the edit: GTK would take the focus elsewhere with them.
    for key in ("Down", "Up", "End", "Right"):
        s.key(key)
    s.type("d")
    dialog.click("IDC_FOLLOWVALUE")
    games.expect_selected(0, "after a title edit the item stays selected")
    app.screenshot("edited")

    _, _, _, height = dialog.control_rect("IDC_MOVE")
    dialog.click("IDC_MOVE", dy=height // 4)  # the lower half: down
    games.expect_selected(1, "the moved game stays selected at its new place")

    finish(s, args, dialog, start,
           [fmt.Game(beta, "Second", flags=fmt.FLAG_GAMEGEAR),
            fmt.Game(alpha, "First Edited")],
           [start / "beta.WS", start / "alpha_one (J).ngp"], other, typed_name="out")


def drop_case(s, args):
    start = s.tmp / "start"
    first = s.tmp / "first folder"
    second = s.tmp / "second"
    one = make_file(first / "one.ngp", 150, seed=6)
    make_file(first / "two.ngp", 90, seed=7)  # same name as the second file, other bytes
    two = make_file(second / "two.ngp", 77, seed=8)
    start.mkdir()
    dialog, _ = start_program(s, args, start)
    app = dialog.app
    games = GameList(dialog)

    def clear_of_the_list(area, target):
        if area.x + area.width > target.x and area.y + area.height > target.y and \
                target.x + target.width > area.x and target.y + target.height > area.y:
            raise Failure(f"the drag source {area} covers the list {target}")
        app.screenshot("drag-source")

    drop_on_list(s, args, dialog, [first / "one.ngp", second / "two.ngp"], clear_of_the_list)
    wait_lastdir(start / "NGP.ini", first)
    games.calibrate()
    games.expect_selected(0, "the first dropped game becomes the current one")

    # A double click on a game switches the layout as "<< Hide" and "More >>" do.
    window = app.window
    full = s.geometry(window)
    x, y = games.row_center(0)
    s.double_click_at(x, y)
    compact = wait_until(lambda: (g := s.geometry(window)).width != full.width and g,
                         END_LIMIT, "a double click on a game to narrow the window")
    s.double_click_at(x, y)
    back = wait_until(lambda: (g := s.geometry(window)).width != compact.width and g,
                      END_LIMIT, "a second double click to widen the window again")
    if (full.width - compact.width, back.width, back.x, back.y) != (
            LAYOUT_STEP, full.width, full.x, full.y):
        raise Failure(f"double clicks on a game: {full} -> {compact} -> {back}")

    finish(s, args, dialog, start, [fmt.Game(one, "one"), fmt.Game(two, "two")],
           [first / "one.ngp", second / "two.ngp"], first)


if __name__ == "__main__":
    main(test)
