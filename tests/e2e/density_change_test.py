"""The Win32 dialog moved to monitors of 192, 144, 120 and back to 96 DPI (WM_DPICHANGED):
a small Windows program (density_change_window.cpp) sends the message to its own dialog, as
Wine never does, and checks that the buttons then show their pictures at the new size and
that the pictures shown before are destroyed. It prints a line per check and ends with status
0 when all hold."""

from dialog_actions import options
from x_session import Failure, Session, log, main


def test():
    args = options()
    if args.host != "win32":
        raise SystemExit("the density change is the Win32 host's: --host win32")
    with Session("density_change", args.artifacts, args.keep) as s:
        app = s.start([args.program], cwd=s.tmp)
        status = app.wait_exit()
        output = app.log_path.read_text(errors="replace")
        log("the program's checks:\n" + output.strip())
        if status != 0 or "FAILED" in output or "all held" not in output:
            raise Failure(f"the dialog at other densities: status {status}, see the checks above")


if __name__ == "__main__":
    main(test)
