"""File names that are not valid UTF-8, through the real window: paths are bytes.

The program starts in a folder named caf\\xe9 (a Latin-1 byte), which holds the emulator
image. The save chooser must open there and what it returns must name that folder's bytes;
the compilation is written into it and NGP.ini remembers the games' paths byte for byte.

chooser: the add chooser opens in the start folder, shows both games there, one of them named
with Latin-1 bytes too, and all it shows are taken.

drop: two games dropped from another folder whose name is not UTF-8 either.
"""

import os

import format as fmt
from dialog_actions import (PROFILES, Dialog, GameList, check_compilation, check_ini_section,
                            choose_all, drop_on_list, options, save_compilation, wait_lastdir)
from x_session import Failure, Session, main, make_file


def name(raw):
    """A file name as Python keeps undecodable bytes (os.fsencode gives the bytes back)."""
    return os.fsdecode(raw)


def test():
    args = options(cases=["chooser", "drop"])
    profile = PROFILES[args.profile]
    with Session(f"names-{args.case}", args.artifacts, args.keep) as s:
        start = s.tmp / name(b"caf\xe9")
        emulator = make_file(start / profile["emulator"], 1001, seed=21)
        if args.case == "chooser":
            folder = start
        else:
            folder = s.tmp / name(b"d\xe9p\xf4t")
        plain = make_file(folder / "alpha.ngp", 41, seed=22)
        latin = make_file(folder / name(b"\xe9t\xe9.ngp"), 57, seed=23)
        make_file(folder / name(b"r\xe9sum\xe9.txt"), 12, seed=24)  # not a game
        ini = start / "NGP.ini"

        app = s.start([args.program], cwd=start)
        app.main_window(profile["title"])
        dialog = Dialog(app, args.template)
        dialog.click("IDC_MORE")
        if args.case == "chooser":
            # A first run: the chooser opens in the current folder, the start folder.
            choose_all(dialog, "IDC_ADD", r"Add files\.\.\.", label="add-chooser")
        else:
            drop_on_list(s, args, dialog, [folder / "alpha.ngp", folder / name(b"\xe9t\xe9.ngp")])
        wait_lastdir(ini, folder)
        GameList(dialog).calibrate()
        app.screenshot("added")

        # The proposed name in the proposed folder, the start folder.
        save_compilation(dialog, None, profile["title"])
        output = start / "Corvane.GBA"
        if not output.exists():
            raise Failure(f"no Corvane.GBA in the start folder; the temporary folder holds "
                          f"{sorted(os.fsencode(p.name) for p in s.tmp.iterdir())}, the "
                          f"start folder {sorted(os.fsencode(p.name) for p in start.iterdir())}")
        expected, layout = fmt.compilation(
            PROFILES[args.profile]["magic"], emulator,
            [fmt.Game(plain, b"alpha"), fmt.Game(latin, b"\xe9t\xe9")])
        check_compilation(output, expected, layout)

        settings = fmt.read_ini(ini)
        wanted = {"count": "2", "0": str(folder / "alpha.ngp"),
                  "1": str(folder / name(b"\xe9t\xe9.ngp"))}
        check_ini_section(settings, "romlist", wanted)
        lastdir = settings.get("config", {}).get("lastdir")
        if lastdir != str(folder):
            raise Failure(f"NGP.ini's lastdir is {lastdir!r}, expected {str(folder)!r}")


if __name__ == "__main__":
    main(test)
