"""Checks the Windows release archive as a Windows user gets it: the four programs, each with
its icon, version information and manifest among its resources and no folder of the build
machine in its bytes; the texts for a Windows user with CR LF line ends, the manual as plain
text. Usage: check_windows_archive.py ZIP [FOLDER...]   (FOLDERs: paths that must not appear)"""

import struct
import sys
import zipfile

PROGRAMS = ["pellicor.exe", "quenmark.exe", "pellicor-build.exe", "quenmark-build.exe"]
TEXTS = ["README.txt", "LICENSE.txt", "COPYRIGHT.txt", "CHANGELOG.txt", "pellicor-build.txt"]
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


def resource_types(exe):
    """The type identifiers at the root of a PE file's resource directory."""
    pe = struct.unpack_from("<I", exe, 0x3C)[0]
    if exe[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", exe, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", exe, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    resource_rva = struct.unpack_from("<I", exe, directories + 2 * 8)[0]
    table = optional + optional_size
    for i in range(sections):
        _, virtual_size, rva, raw_size, raw = struct.unpack_from("<8sIIII", exe, table + 40 * i)
        if rva <= resource_rva < rva + max(virtual_size, raw_size):
            root = raw + resource_rva - rva
            named, numbered = struct.unpack_from("<12xHH", exe, root)
            entries = root + 16
            return {struct.unpack_from("<I", exe, entries + 8 * j)[0]
                    for j in range(named, named + numbered)}
    return set()


def main():
    archive, *folders = sys.argv[1:]
    problems = []
    with zipfile.ZipFile(archive) as zipped:
        infos = zipped.infolist()
        files = {info.filename.split("/", 1)[-1]: info for info in infos if not info.is_dir()}
        missing = [name for name in PROGRAMS + TEXTS if name not in files]
        if missing:
            problems.append(f"lacks {missing}")
        for name in PROGRAMS:
            if name not in files:
                continue
            exe = zipped.read(files[name])
            types = resource_types(exe)
            for kind, what in [(RT_ICON, "an icon"), (RT_GROUP_ICON, "an icon group"),
                               (RT_VERSION, "version information"), (RT_MANIFEST, "a manifest")]:
                if kind not in types:
                    problems.append(f"{name} has no {what} among its resources")
            if "ProductVersion".encode("utf-16-le") not in exe:
                problems.append(f"{name}: its version information names no product version")
            for folder in folders:
                if folder.encode() in exe or folder.encode("utf-16-le") in exe:
                    problems.append(f"{name} holds the build machine's folder {folder}")
        for name in TEXTS:
            if name not in files:
                continue
            text = zipped.read(files[name])
            if not text.strip():
                problems.append(f"{name} is empty")
            if text.count(b"\n") != text.count(b"\r\n"):
                problems.append(f"{name} has line ends without CR")
            if b"\b" in text or b"\x1b" in text:
                problems.append(f"{name} holds overstriking or terminal codes")
        manual = ""
        if "pellicor-build.txt" in files:
            manual = zipped.read(files["pellicor-build.txt"]).decode()
        for number, line in enumerate(manual.split("\r\n"), 1):
            words = line.strip()
            if words[-1:] == "-" and words[-2:-1].isalpha():
                problems.append(f"pellicor-build.txt line {number} breaks a word: {words!r}")
        names = [info.filename for info in infos]
        if names != sorted(names):
            problems.append("the entries are not in sorted order")
        if len({info.date_time for info in infos}) != 1:
            problems.append("the entries do not all carry the same time")
    if problems:
        sys.exit(f"{archive}:\n  " + "\n  ".join(problems))
    print(f"{archive}: {len(files)} files, programs with icon, version information and manifest; "
          "texts with CR LF")


if __name__ == "__main__":
    main()
