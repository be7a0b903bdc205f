"""Names beyond ASCII (é, 日本語) through the real window, and a build that fails.

chooser: the program starts in a folder named "日本語 é", which holds the emulator image; the
add chooser opens there and both games in it ("été.ngp", "日本.ngp") are taken; the save
chooser's proposed name is taken, so the compilation is written into that folder.

drop: the same two games dropped from another folder, "dépôt 日本".

failed: started in a folder without the emulator image, a game added and "Save ..." pressed:
the program says so in a box, the window stays with its list, no output is written, and the
close box still ends it writing its settings.
"""

import format as fmt
from dialog_actions import (PROFILES, Dialog, GameList, choose_all, drop_on_list, native_path,
                            options)
from game_list_test import finish, start_program
from x_session import Failure, Session, main, make_file

START = "日本語 é"


def names_case(s, args):
    start = s.tmp / START
    folder = start if args.case == "chooser" else s.tmp / "dépôt 日本"
    first, second = folder / "été.ngp", folder / "日本.ngp"
    first_bytes = make_file(first, 61, seed=31)
    second_bytes = make_file(second, 45, seed=32)
    make_file(folder / "notes é.txt", 9, seed=33)  # not a game
    start.mkdir(exist_ok=True)
    dialog, _ = start_program(s, args, start)
    app = dialog.app
    if args.case == "chooser":
        choose_all(dialog, "IDC_ADD", r"Add files\.\.\.", label="add-chooser")
    else:
        drop_on_list(s, args, dialog, [first, second])
    games = GameList(dialog)
    games.calibrate()
    app.screenshot("added")
    finish(s, args, dialog, start, [fmt.Game(first_bytes, "été"), fmt.Game(second_bytes, "日本")],
           [first, second], folder)


def failed_case(s, args):
    profile = PROFILES[args.profile]
    start = s.tmp / "no emulator"
    make_file(start / "alpha.ngp", 70, seed=34)
    app = s.start([args.program], cwd=start)
    app.main_window(profile["title"])
    dialog = Dialog(app, args.template)
    choose_all(dialog, "IDC_ADD", r"Add files\.\.\.", label="add-chooser")
    games = GameList(dialog)
    games.calibrate()

    dialog.click("IDC_SAVE")
    chooser = app.wait_window(None)
    s.key("Return")  # the proposed name
    s.wait_gone(chooser, what="the save chooser to close")
    box = app.wait_window(None)
    app.screenshot("failure-box")
    s.key("Return")
    s.wait_gone(box, what="the box to close")
    if not app.running() or not s.is_viewable(app.window):
        raise Failure("the window closed after a failed build")
    s.focus(app.window)
    games.expect_selected(0, "the list keeps its game after a failed build")
    left = sorted(p.name for p in start.iterdir() if p.name not in ("alpha.ngp", "NGP.ini"))
    if left:
        raise Failure(f"a failed build left {left}")

    app.close_box(args.close_helper)
    if app.wait_exit() != 0:
        raise Failure("the program did not end cleanly after the close box")
    config = fmt.read_ini(start / "NGP.ini").get("config", {})
    if (config.get("lastdir"), config.get("savelist")) != (native_path(start), "1"):
        raise Failure(f"NGP.ini's config after a failed build and the close box: {config}")


def test():
    args = options(cases=["chooser", "drop", "failed"])
    with Session(f"wide_names-{args.case}", args.artifacts, args.keep) as s:
        (failed_case if args.case == "failed" else names_case)(s, args)


if __name__ == "__main__":
    main(test)
