#!/usr/bin/env python3
"""Parses the manifest --list --json prints back with a strict JSON reader and checks it against
the text listing, the files the compilation was built from and the manifest --extract writes,
for every profile's program.

Usage: list_json_check.py PROFILES_JSON PROGRAM_FOLDER [PROGRAM_SUFFIX]
(PROFILES_JSON: the build's profiles.json; the programs are in PROGRAM_FOLDER)
"""

import json
import os
import subprocess
import sys
import tempfile
import zlib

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
    # A BIOS slot and the empty slot have the header a build gives them: only a game's
    # header fields are in the manifest.
    if len(rest) > 1 and kind == "game":
        flags = rest[1][len("flags="):]
        fields["flags"] = [] if flags == "-" else flags.split(",")
        fields["follow_value"] = int(rest[2][len("follow="):])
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
    titles = [b"one", "caf\xe9".encode("latin-1"), b"Q\x01\x1b[2J\xc2\x9b\"\\"]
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

    if set(document) != {"format", "profile", "compilation", "blocks", "entries", "length"}:
        fail(f"members {sorted(document)}")
    if document["format"] != 1 or document["compilation"] != "c.gba" or document[
            "length"] != os.path.getsize(os.path.join(folder, b"c.gba")):
        fail(f"format, compilation and length: {document}")
    blocks = document["blocks"]
    if len(blocks) != len(lines) or document["entries"] != len(blocks) - 2:
        fail(f"{len(blocks)} blocks, {len(lines)} lines, {document['entries']} entries")
    for block, line in zip(blocks, lines):
        expected = text_fields(line)
        for key, value in expected.items():
            if block.get(key) != value:
                fail(f"{key}: {block.get(key)!r} in JSON, {value!r} in {line!r}")
        if "image_length" in block and block["length"] != 64 + block["image_length"]:
            fail(f"lengths of {block}")
        if ("file" in block) == (block["kind"] == "empty_slot"):
            fail(f"a file for each block but the empty slot: {block}")
    games = [block for block in blocks if block["kind"] == "game"]
    if [title_of(block) for block in games] != titles:
        fail(f"titles {[title_of(block) for block in games]}")
    bios = [block for block in blocks if block["kind"] == "bios"]
    if len(bios) != 1 or bios[0]["slot"] != 2:
        fail(f"the BIOS {bios}")
    if games[0]["flags"] != ["pal", "sms2"] or games[0]["follow_value"] != 12:
        fail(f"the first game's options {games[0]}")
    if games[2]["flags"] != ["gamegear", "followmem"]:
        fail(f"the third game's flags {games[2]}")
    if "title_bytes" in games[2]:
        fail("a title of valid UTF-8 got its bytes too")

    # The manifest --extract writes is this document with each block's CRC-32 and its file's,
    # as --list --json --verify prints it, and its files are there with those CRCs.
    status, verified, err = run(program, ["--list", "c.gba", "--json", "--verify"], folder)
    if status != 0 or err:
        fail(f"{program}: --list --json --verify failed: {status} {err}")
    status, _, err = run(program, ["--extract", "x", "c.gba"], folder)
    if status != 0:
        fail(f"{program} --extract: {status} {err}")
    with open(os.path.join(folder, b"x", b"manifest.json"), "rb") as file:
        if file.read() != verified:
            fail("the manifest --extract wrote is not the one --list --json --verify prints")
    with open(os.path.join(folder, b"c.gba"), "rb") as file:
        compilation = file.read()
    for block in parse(verified)["blocks"]:
        whole = compilation[block["offset"]:block["offset"] + block["length"]]
        if block["crc32"] != f"{zlib.crc32(whole):08x}":
            fail(f"the block's CRC-32 of {block}")
        if "file" not in block:
            if "file_crc32" in block:
                fail(f"a file's CRC-32 without a file: {block}")
            continue
        path = os.path.join(folder, b"x", block["file"].encode("utf-8"))
        if not os.path.isfile(path):
            fail(f"no file {block['file']}")
        with open(path, "rb") as file:
            if block["file_crc32"] != f"{zlib.crc32(file.read()):08x}":
                fail(f"the file's CRC-32 of {block}")

    # Nothing on standard output for a file that is no compilation.
    status, out, err = run(program, ["--list", emulator, "--json"], folder)
    if status != 1 or out or "error:" not in err:
        fail(f"{program} --list --json of the emulator image: {status} {out!r} {err!r}")


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as facts:
        profiles = json.load(facts)
    suffix = argv[3] if len(argv) == 4 else ""
    for profile in profiles:
        program = os.path.join(argv[2], profile["commandProgram"] + suffix)
        emulator = profile["emulatorFile"]
        with tempfile.TemporaryDirectory() as folder:
            files = {emulator: 1001, "splash.bin": 76800, "bios.bin": 1024, "one.ngp": 3000,
                     "caf\xe9.ngp": 513, "three.gg": 77}
            for number, (name, size) in enumerate(files.items()):
                path = os.path.join(folder.encode(), name.encode("latin-1"))
                with open(path, "wb") as file:
                    file.write(bytes((number * 37 + i * 11) % 256 for i in range(size)))
            check(program, emulator, folder.encode())
    print("list --json: every program's manifests parse back and agree with their listings")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
