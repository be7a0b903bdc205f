"""What a compilation must hold, computed from the format's rules on their own, and a reader
for NGP.ini: the oracle the end-to-end tests compare the programs' output with.

Layout: the emulator image padded with zeros to a multiple of 4; the 76800-byte splash block
when a splash is used; the BIOS entries; the game entries in list order; the empty slot when
asked for. Each entry is a 64-byte header followed by its image padded with zeros.
"""

import struct
import zlib
from pathlib import Path

FLAG_PAL = 0x01
FLAG_GAMEGEAR = 0x04
FLAG_SMS2 = 0x08
FLAG_SPEEDHACK = 0x10
FLAG_FOLLOWMEM = 0x20

SPLASH_SIZE = 76800
EMPTY_SLOT_SIZE = 16384
EMPTY_SLOT_TITLE = b"-- Empty --"


def padded(data):
    return data + bytes(-len(data) % 4)


def checksum(data):
    """CRC-32 of the bytes from offset 16 on; 0 for a file of 16 bytes or fewer."""
    return zlib.crc32(data[16:]) & 0xFFFFFFFF


def header(magic, image_length, flags, follow_value, bios_marker, title):
    title = title.encode() if isinstance(title, str) else title
    if len(title) > 31:
        raise ValueError("a title holds at most 31 bytes")
    return (magic + struct.pack("<IHHiB", image_length, flags & 0xFFFF, 0, follow_value,
                                bios_marker) + bytes(15) + title.ljust(32, b"\0"))


def game_entry(magic, data, title, flags=0, follow_value=0):
    image = padded(data)
    marker = 1 if checksum(data) == 0 else 0
    return header(magic, len(image), flags, follow_value, marker, title) + image


def bios_entry(magic, data, slot):
    image = padded(data)
    flags = FLAG_GAMEGEAR if slot == 2 else 0
    return header(magic, len(image), flags, 0, 1, b"") + image


def empty_entry(magic):
    return header(magic, EMPTY_SLOT_SIZE, 0, 0, 0, EMPTY_SLOT_TITLE) + b"\xff" * EMPTY_SLOT_SIZE


class Game:
    def __init__(self, data, title, flags=0, follow_value=0):
        self.data, self.title, self.flags, self.follow_value = data, title, flags, follow_value


def compilation(magic, emulator, games, splash=None, bios1=None, bios2=None,
                empty_slot=False):
    """The bytes of a compilation whose entries carry magic, and a list of (offset, length,
    name) of its blocks."""
    blocks = [("emulator image", padded(emulator))]
    if splash is not None:
        if len(padded(splash)) != SPLASH_SIZE:
            raise ValueError("a splash block is 76800 bytes")
        blocks.append(("splash", padded(splash)))
    if bios1 is not None:
        blocks.append(("first BIOS entry", bios_entry(magic, bios1, 1)))
    if bios2 is not None:
        blocks.append(("second BIOS entry", bios_entry(magic, bios2, 2)))
    for i, game in enumerate(games):
        blocks.append((f"game {i} ({game.title!r})",
                       game_entry(magic, game.data, game.title, game.flags, game.follow_value)))
    if empty_slot:
        blocks.append(("empty slot", empty_entry(magic)))
    layout = []
    offset = 0
    for name, block in blocks:
        layout.append((offset, len(block), name))
        offset += len(block)
    return b"".join(block for _, block in blocks), layout


def default_title(file_name):
    """The title a game gets from its file name when nothing is remembered for it."""
    title = file_name[:31]
    if "." in title:
        title = title[:title.rindex(".")]
    chars = list(title)
    for i in range(1, len(chars)):
        if chars[i] == "(":
            chars = chars[:i]
            break
        if chars[i] == "_":
            chars[i] = " "
    title = "".join(chars)
    if title.endswith(" "):
        title = title[:-1]
    return title


def default_flags(file_name):
    return FLAG_GAMEGEAR if ".gg" in file_name or ".WS" in file_name else 0


def explain_difference(actual, expected, layout):
    """Says where two compilations first differ, in terms of the expected blocks."""
    if actual == expected:
        return "identical"
    limit = min(len(actual), len(expected))
    first = next((i for i in range(limit) if actual[i] != expected[i]), limit)
    where = "past the expected end"
    for offset, length, name in layout:
        if offset <= first < offset + length:
            inside = first - offset
            part = (f"header byte {inside}" if name.startswith(("game", "first", "second",
                                                                  "empty")) and inside < 64
                    else f"byte {inside}")
            where = f"{name}, {part}"
            break
    return (f"{len(actual)} bytes against {len(expected)} expected; first difference at "
            f"offset {first} ({where}): got {actual[first:first + 16].hex(' ')}, expected "
            f"{expected[first:first + 16].hex(' ')}")


def read_ini(path):
    """The sections of an INI file as {section: {key: value}}, names in lower case; the
    first line of a key wins, as the program reads it."""
    sections = {}
    current = None
    for raw in Path(path).read_bytes().decode("utf-8", "surrogateescape").splitlines():
        line = raw.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1].strip().lower(), {})
            continue
        if current is None or "=" not in line:
            continue
        key, value = line.split("=", 1)
        current.setdefault(key.strip().lower(), value.strip())
    return sections
