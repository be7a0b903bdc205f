"""Writes a zip archive that is the same bytes whenever it is made from the same files: the
entries in sorted order under one top folder, every one with the time SOURCE_DATE_EPOCH gives,
the same owner-free Unix modes (programs 755, the rest 644) and no extra fields.
Usage: make_zip.py FOLDER TOP ARCHIVE [NAME...]
  FOLDER's files go into ARCHIVE as TOP/..., or as they lie in FOLDER when TOP is "."; with
  NAMEs, only those files and folders of FOLDER."""

import os
import sys
import time
import zipfile
from pathlib import Path


def main():
    folder, top, archive = Path(sys.argv[1]), sys.argv[2], Path(sys.argv[3])
    chosen = [folder / name for name in sys.argv[4:]] or [folder]
    # Zip times are local times without a zone and start in 1980; UTC is taken as that time.
    stamp = max(int(os.environ.get("SOURCE_DATE_EPOCH", "315532800")), 315532800)
    date_time = time.gmtime(stamp)[:6]
    paths = sorted({p for c in chosen for p in ([c] if c.is_file() else c.rglob("*")) if p.is_file()})
    partial = archive.with_name(archive.name + ".part")
    with zipfile.ZipFile(partial, "w") as zipped:
        for path in paths:
            name = path.relative_to(folder).as_posix()
            if top != ".":
                name = f"{top}/{name}"
            info = zipfile.ZipInfo(name, date_time)
            info.create_system = 3
            executable = os.access(path, os.X_OK) or path.suffix == ".exe"
            info.external_attr = (0o100755 if executable else 0o100644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            zipped.writestr(info, path.read_bytes(), compresslevel=9)
    partial.replace(archive)
    print(f"made {archive} with {len(paths)} files")


if __name__ == "__main__":
    main()
