"""A whole build through the window: games from a folder, options of the first game set in
the details panel, a splash bitmap and a first BIOS image picked in their choosers, "BIOS
games" checked, "Save ..." with a name typed without extension. The output must be the bytes
the format's rules give, and NGP.ini must hold the list and the choices."""

import format as fmt
from dialog_actions import (PROFILES, Dialog, GameList, check_compilation, check_ini_section,
                            choose_all, choose_path, native_path, options, save_compilation,
                            wait_lastdir)
from x_session import Failure, Session, main, make_file


def test():
    args = options()
    profile = PROFILES[args.profile]
    with Session(f"save-{args.profile}", args.artifacts, args.keep) as s:
        start = s.tmp / "start"
        games_dir = s.tmp / "my games"
        emulator = make_file(start / profile["emulator"], 1001, seed=11)
        alpha = make_file(games_dir / "Alpha_Game (J).ngp", 37, seed=12)
        tiny = make_file(games_dir / "tiny.ngp", 10, seed=13)  # too short for a checksum
        make_file(games_dir / "readme.txt", 30, seed=14)
        splash = make_file(s.tmp / "pictures" / "title.raw", 76798, seed=15)
        bios = make_file(s.tmp / "bios" / "first.bin", 301, seed=16)
        ini = start / "NGP.ini"

        app = s.start([args.program], cwd=start)
        app.main_window(profile["title"])
        dialog = Dialog(app, args.template)
        dialog.click("IDC_MORE")

        choose_all(dialog, "IDC_ADD", r"Add files\.\.\.", folder=games_dir, label="add-chooser")
        wait_lastdir(ini, games_dir)
        games = GameList(dialog)
        games.calibrate()

        # Options of the current game, the first one: taken into it when "Save ..." commits.
        dialog.click("IDC_PAL")
        dialog.click("IDC_FOLLOWMEM")
        dialog.click("IDC_FOLLOWVALUE")
        s.key("ctrl+a")
        s.type("0012")

        choose_path(dialog, "IDC_SPLASH", r"Choose splash screen\.\.\.",
                    s.tmp / "pictures" / "title.raw")
        choose_path(dialog, "IDC_BIOS1", r"Choose BIOS\.\.\.", s.tmp / "bios" / "first.bin")
        dialog.click("IDC_BIOSGAMES")
        app.screenshot("ready")

        save_compilation(dialog, start / "out", profile["title"])

        output = start / "out.GBA"
        if not output.exists():
            raise Failure("no out.GBA; the start folder holds "
                          f"{sorted(p.name for p in start.iterdir())}")
        expected, layout = fmt.compilation(
            PROFILES[args.profile]["magic"], emulator,
            [fmt.Game(alpha, "Alpha Game", flags=fmt.FLAG_PAL | fmt.FLAG_FOLLOWMEM,
                      follow_value=12),
             fmt.Game(tiny, "tiny")],
            splash=splash, bios1=bios, empty_slot=True)
        check_compilation(output, expected, layout)

        settings = fmt.read_ini(ini)
        wanted_config = {
            "lastdir": native_path(games_dir), "savelist": "1", "biosgames": "1",
            "splashfile": native_path(s.tmp / "pictures" / "title.raw"),
            "smsbios": native_path(s.tmp / "bios" / "first.bin"), "ggbios": "",
        }
        check_ini_section(settings, "config", wanted_config)
        check_ini_section(settings, "romlist",
                          {"count": "2", "0": native_path(games_dir / "Alpha_Game (J).ngp"),
                           "1": native_path(games_dir / "tiny.ngp")})

        # The next run starts with the remembered list, its first game current; Escape
        # leaves the settings as they were.
        saved = ini.read_bytes()
        app = s.start([args.program], cwd=start)
        app.main_window(profile["title"])
        dialog = Dialog(app, args.template)
        dialog.click("IDC_MORE")
        GameList(dialog).calibrate()
        app.screenshot("second-run")
        s.focus(app.window)
        s.key("Escape")
        status = app.wait_exit()
        if status != 0:
            raise Failure(f"the second run ended with status {status}")
        if ini.read_bytes() != saved:
            raise Failure("Escape changed NGP.ini:\n" + ini.read_text())
        app.check_quiet_log()


if __name__ == "__main__":
    main(test)
