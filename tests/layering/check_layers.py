#!/usr/bin/env python3
"""Checks that every #include keeps to the layers: base under everything; core and platform on
base alone; the hosts on platform and res; ui on core, platform and res; cli on core; only the
wx host and app include the toolkit (and the tests and benchmarks of that host); only the Win32
host and app include the Win32 user-interface headers (windows.h also the core's file-system
seam); no operating-system header in the core outside that seam (core/fs/). Prints each include that crosses a layer the wrong way and fails.

Usage: check_layers.py ROOT        check the source tree at ROOT
       check_layers.py --self-test check that a wrong include in a small made-up tree is caught
"""

import re
import sys
import tempfile
from pathlib import Path

OURS = ("base", "core", "platform", "res", "ui", "cli", "app")

# Folder (most specific first) -> the folders of ours it may include. The core's own headers
# (core/src/) are reachable by their path from the root; no one outside the core may do so.
ALLOWED = [
    ("base/", {"base"}),
    ("core/", {"base", "core"}),
    ("platform/wx/", {"base", "platform", "res"}),
    ("platform/win32/", {"base", "platform", "res"}),
    ("platform/web/", {"base", "platform", "res"}),
    ("platform/scripted/", {"base", "platform"}),
    ("platform/", {"base", "platform"}),
    ("res/", {"base", "platform", "res"}),
    ("ui/", {"base", "core", "platform", "res", "ui"}),
    ("cli/", {"base", "cli", "core"}),
    ("app/", set(OURS)),
]

TOOLKIT = re.compile(r"^(wx|gtk|gdk|glib|gio|pango|cairo|atk)[/-]")
TOOLKIT_FOLDERS = ("platform/wx/", "app/", "tests/wx/", "bench/")  # bench: a bare wx dialog
# Headers of the operating system rather than of C++ or C.
SYSTEM = re.compile(
    r"^(unistd|fcntl|dirent|locale|wctype|limits|pwd|grp|signal|poll|termios|dlfcn|"
    r"windows|winbase|fileapi|io|direct|shlobj|shellapi)\.h$|^sys/")
SYSTEM_FOLDERS = ("core/fs/", "base/")  # base's POSIX pieces are built on POSIX only
# Windows' window headers: windows.h and shellapi.h declare the window calls too, so they are
# kept to the Win32 host, app/ and the file-system seam; the rest to the host and app/.
WIN32_UI = re.compile(r"^(commctrl|commdlg|winuser|windowsx|uxtheme|shlobj)\.h$")
WIN32_BASE = re.compile(r"^(windows|shellapi)\.h$")
WIN32_UI_FOLDERS = ("platform/win32/", "app/", "tests/", "bench/")
WIN32_BASE_FOLDERS = WIN32_UI_FOLDERS + ("core/fs/",)

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def rule_for(path):
    for folder, allowed in ALLOWED:
        if path.startswith(folder):
            return allowed
    return None


# The folders whose sources are checked; the rest of the tree (scripts, documents) holds none.
# The build folders beside them are never walked: the tests running in them make and remove
# folders all the while (the Windows tests' temporary folders in the Wine prefix), and a folder
# gone between its listing and its walk failed the check.
CHECKED = OURS + ("tests", "bench", "fuzz")


def sources(root):
    for top in CHECKED:
        for file in sorted((root / top).rglob("*")):
            if file.suffix in (".h", ".cpp") and file.is_file():
                yield file


def problems(root):
    found = []
    for file in sources(root):
        relative = file.relative_to(root).as_posix()
        allowed = rule_for(relative)
        allowed = allowed if allowed is not None else set(OURS)  # tests may use any layer
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, name = match.groups()
            where = f"{relative}:{number}: {line.strip()}"
            top = name.split("/", 1)[0]
            if kind == '"' and name.startswith(("core/src/", "core/include/")):
                found.append(f"{where}  (the core's own headers are not for other layers)")
            if kind == '"' and top in OURS and top not in allowed:
                found.append(f"{where}  ({top}/ is not below this layer)")
            if TOOLKIT.match(name) and not relative.startswith(TOOLKIT_FOLDERS):
                found.append(f"{where}  (only platform/wx and app use the toolkit)")
            if kind == "<" and WIN32_UI.match(name.lower()) and not relative.startswith(
                    WIN32_UI_FOLDERS):
                found.append(f"{where}  (only platform/win32 and app use the window headers)")
            if kind == "<" and WIN32_BASE.match(name.lower()) and not relative.startswith(
                    WIN32_BASE_FOLDERS):
                found.append(f"{where}  (windows.h belongs to platform/win32, app and core/fs)")
            if (kind == "<" and SYSTEM.match(name) and relative.startswith("core/")
                    and not relative.startswith(SYSTEM_FOLDERS)):
                found.append(f"{where}  (the core reaches the system through core/fs/ only)")
    return found


def self_test():
    bad = {
        "core/builder.cpp": '#include "platform/dialog.h"\n',
        "core/rom_entry.cpp": "#include <unistd.h>\n",
        "platform/controls.cpp": '#include "ui/builder_dlg.h"\n#include <wx/wx.h>\n',
        "cli/options.cpp": '#include "ui/builder_dlg.h"\n',
        "tests/cli/listing_test.cpp": '#include "core/src/entry_writer.h"\n',
        "ui/builder_dlg_window.cpp": "#include <commctrl.h>\n",
        "platform/dialog.cpp": "#include <windows.h>\n",
    }
    good = {
        "core/fs/posix_file_system.cpp": "#include <unistd.h>\n#include \"base/path.h\"\n",
        "ui/builder_dlg.cpp": '#include "core/builder.h"\n#include "platform/dialog.h"\n',
        "platform/wx/dialog_window.cpp": '#include <wx/wx.h>\n#include "res/template.h"\n',
        "tests/core/builder_test.cpp": '#include "platform/dialog.h"\n#include <unistd.h>\n',
        "platform/win32/dialog_window.cpp": "#include <windows.h>\n#include <commctrl.h>\n",
        "core/fs/win32_file_system.cpp": "#include <windows.h>\n",
    }
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        for name, text in {**bad, **good}.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        found = problems(root)
    caught = {line.split(":", 1)[0] for line in found}
    expected = set(bad)
    if caught != expected or len(found) != 8:
        print("self-test failed: caught", sorted(caught), "of", sorted(expected), found)
        return 1
    print("self-test: every wrong include caught, no right one flagged")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    found = problems(Path(argv[1]))
    for line in found:
        print(line)
    print(f"{len(found)} include(s) cross a layer the wrong way" if found
          else "every include keeps to its layer")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
