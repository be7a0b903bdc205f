#!/usr/bin/env python3
"""Parses the output of --list --json back with a strict JSON reader and checks it against the
text listing and the files the compilation was built from, for both programs.

Usage: list_json_check.py PELLICOR_BUILD QUENMARK_BUILD
"""

import json
import os
import subprocess
import sys
import tempfile

KINDS = {"emulator image": "emulator_image", "leading block": "leading_block",
         "splash": "splash", "BIOS": "bios", "empty slot": "empty_slot", "game": "game"}


def fail(message):
    print("list --json:", message)
    sys.exit(1)


def run(program, args, folder):
    done = subprocess.run([program, *args], cwd=folder, capture_output=True)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


def strict_object(pairs):
    keys = [key for key, _ in pairs]
    if len(keys) != len(set(keys)):
        fail(f"a key given twice in {keys}")
    return dict(pairs)


def parse(stdout):
    try:
        text = stdout.decode("utf-8")  # strictly: the document must be UTF-8
    except UnicodeDecodeError as error:
        fail(f"not UTF-8: {error}")
    try:
        return json.loads(text, object_pairs_hook=strict_object,
                          parse_constant=lambda name: fail(f"{name} is no JSON"))
    except json.JSONDecodeError as error:
        fail(f"not JSON: {error}\n{text}")


def text_fields(line):
    """offset, kind, length and, for an entry, flags, follow and bios marker of a listed line."""
    kind = line[12:26].rstrip()
    rest = line[26:].split()
    fields = {"offset": int(line[:10], 16), "kind": KINDS[kind], "length": int(rest[0])}
    if len(rest) > 1:
        flags = rest[1][len("flags="):]
        fields["flags"] = [] if flags == "-" else flags.split(",")
        fields["follow"] = int(rest[2][len("follow="):])
        fields["bios_marker"] = int(rest[3][len("bios="):])
    return fields


def title_of(block):
    if "title_bytes" in block:
        raw = bytes(block["title_bytes"])
        if raw.decode("utf-8", "replace") != block["title"]:
            fail(f"the title's text does not stand for its bytes: {block}")
        return raw
    return block["title"].encode("utf-8")


def check(program, emulator, folder):
    titles = [b"one", "caf\xe9".encode("latin-1"), b"Q\x01\x1b[2J\xc2\x9b\"\\", b"-- Empty --"]
    status, _, err = run(program, [
        "-o", "c.gba", "--splash", "splash.bin", "--bios2", "bios.bin", "--bios-games",
        "--pal", "--machine", "sms2", "--follow-value", "12", "one.ngp", b"caf\xe9.ngp",
        "--title-escaped", "Q\\x01\\x1B[2J\\xC2\\x9B\\\"\\\\", "--follow-mem", "three.gg"],
        folder)
    if status != 0:
        fail(f"{program}: the build failed: {err}")
    status, out, err = run(program, ["--list", "c.gba", "--json"], folder)
    if status != 0 or err:
        fail(f"{program}: --list --json failed: {status} {err}")
    document = parse(out)
    status, text, _ = run(program, ["--list", "c.gba"], folder)
    lines = text.decode("utf-8").splitlines()

    if set(document) != {"file", "profile", "blocks", "entries", "length"}:
        fail(f"members {sorted(document)}")
    if document["file"] != "c.gba" or document["length"] != os.path.getsize(
            os.path.join(folder, b"c.gba")):
        fail(f"file and length: {document['file']} {document['length']}")
    blocks = document["blocks"]
    if len(blocks) != len(lines) or document["entries"] != len(blocks) - 2:
        fail(f"{len(blocks)} blocks, {len(lines)} lines, {document['entries']} entries")
    for block, line in zip(blocks, lines):
        expected = text_fields(line)
        for key, value in expected.items():
            if block.get(key) != value:
                fail(f"{key}: {block.get(key)!r} in JSON, {value!r} in {line!r}")
        if "follow" in expected and block["length"] != 64 + block["image_length"]:
            fail(f"lengths of {block}")
    entries = [block for block in blocks if "title" in block]
    if [title_of(block) for block in entries[1:]] != titles:
        fail(f"titles {[title_of(block) for block in entries[1:]]}")
    if entries[0]["kind"] != "bios" or entries[0]["flags_value"] != 4:
        fail(f"the BIOS {entries[0]}")
    if entries[1]["flags"] != ["pal", "sms2"] or entries[1]["follow"] != 12:
        fail(f"the first game's options {entries[1]}")
    if entries[3]["flags"] != ["gamegear", "followmem"]:
        fail(f"the third game's flags {entries[3]}")
    if "title_bytes" in entries[3]:
        fail("a title of valid UTF-8 got its bytes too")

    # Nothing on standard output for a file that is no compilation.
    status, out, err = run(program, ["--list", emulator, "--json"], folder)
    if status != 1 or out or "error:" not in err:
        fail(f"{program} --list --json of the emulator image: {status} {out!r} {err!r}")


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    for program, emulator in ((argv[1], "pellicor.gba"), (argv[2], "quenmark.gba")):
        with tempfile.TemporaryDirectory() as folder:
            files = {emulator: 1001, "splash.bin": 76800, "bios.bin": 1024, "one.ngp": 3000,
                     "caf\xe9.ngp": 513, "three.gg": 77}
            for number, (name, size) in enumerate(files.items()):
                path = os.path.join(folder.encode(), name.encode("latin-1"))
                with open(path, "wb") as file:
                    file.write(bytes((number * 37 + i * 11) % 256 for i in range(size)))
            check(program, emulator, folder.encode())
    print("list --json: both programs' documents parse back and agree with their listings")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
