"""NGP.ini written by an older Windows program, its paths in the ANSI code page (cp1252:
"café" as the byte E9), through the real window under Wine: the remembered game, the first BIOS
image and the splash it names are found, "Save ..." builds them all, and the close after the
build keeps every path, written back in UTF-8. The Linux programs take a value's bytes as the
name they are, so this runs for the Windows host only."""

import format as fmt
from dialog_actions import (PROFILES, Dialog, check_compilation, check_ini_section, native_path,
                            options, save_compilation)
from x_session import Failure, Session, main, make_file


def test():
    args = options()
    if args.host != "win32":
        raise SystemExit("the ANSI code page is Windows' own: run with --host win32")
    profile = PROFILES[args.profile]
    with Session(f"ansi_settings-{args.profile}", args.artifacts, args.keep) as s:
        start = s.tmp / "start"
        older = s.tmp / "vieux jeux"
        emulator = make_file(start / profile["emulator"], 1001, seed=41)
        game = make_file(older / "café.ngp", 90, seed=42)
        bios = make_file(older / "bíos.bin", 300, seed=43)
        splash = make_file(older / "écran.bin", 76800, seed=44)
        ini = start / "NGP.ini"
        lines = ["[config]", "savelist=1", "biosgames=1",
                 "splashfile=" + native_path(older / "écran.bin"),
                 "smsbios=" + native_path(older / "bíos.bin"), "ggbios=",
                 "[romlist]", "count=1", "0=" + native_path(older / "café.ngp"), ""]
        ini.write_bytes("\r\n".join(lines).encode("cp1252"))

        app = s.start([args.program], cwd=start)
        app.main_window(profile["title"])
        dialog = Dialog(app, args.template)
        app.screenshot("started")
        save_compilation(dialog, None, profile["title"])

        output = start / "Corvane.GBA"
        if not output.exists():
            raise Failure(f"no Corvane.GBA; the start folder holds "
                          f"{sorted(p.name for p in start.iterdir())}")
        expected, layout = fmt.compilation(profile["magic"], emulator, [fmt.Game(game, "café")],
                                           splash=splash, bios1=bios, empty_slot=True)
        check_compilation(output, expected, layout)

        settings = fmt.read_ini(ini)
        wanted_config = {"savelist": "1", "biosgames": "1",
                         "splashfile": native_path(older / "écran.bin"),
                         "smsbios": native_path(older / "bíos.bin"), "ggbios": ""}
        check_ini_section(settings, "config", wanted_config, " after the close")
        check_ini_section(settings, "romlist", {"count": "1", "0": native_path(older / "café.ngp")})


if __name__ == "__main__":
    main(test)
