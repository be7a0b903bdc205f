"""Checks the e2e tests' oracle against known values of the format, so that a fault in the
oracle is not mistaken for one in the programs."""

import sys
import unittest

import format as fmt


class OracleCheck(unittest.TestCase):
    def test_checksum_skips_the_first_sixteen_bytes(self):
        self.assertEqual(fmt.checksum(b"x" * 16 + b"123456789"), 0xCBF43926)
        self.assertEqual(fmt.checksum(b"\xff" * 16), 0)

    def test_default_titles(self):
        cases = [
            ("Game (Japan).ngp", "Game"), ("Game_(Japan).ngp", "Game"),
            ("Game__(J).ngp", "Game "), ("_Game_.ngp", "_Game"), ("(a)b.ngp", "(a)b"),
            ("a(b).ngp", "a"), ("Game (1.1).ngp", "Game"), ("A__B.ngp", "A  B"),
            (".ngp", ""), ("noext", "noext"), ("L" * 31 + ".ngp", "L" * 31),
            ("Game.Name.Is.Very.Long.Indeed.Really.ngp", "Game.Name.Is.Very.Long.Indeed"),
        ]
        for name, title in cases:
            self.assertEqual(fmt.default_title(name), title, name)

    def test_default_flags(self):
        self.assertEqual(fmt.default_flags("x.gg.bak"), fmt.FLAG_GAMEGEAR)
        self.assertEqual(fmt.default_flags("x.WS"), fmt.FLAG_GAMEGEAR)
        self.assertEqual(fmt.default_flags("x.GG"), 0)
        self.assertEqual(fmt.default_flags("x.ws"), 0)

    def test_empty_slot_header(self):
        entry = fmt.empty_entry(b"NGP\x1a")
        self.assertEqual(entry[:64], b"NGP\x1a" + b"\x00\x40\x00\x00" + bytes(24) +
                         b"-- Empty --" + bytes(21))
        self.assertEqual(entry[64:], b"\xff" * 16384)

    def test_game_header_fields(self):
        entry = fmt.game_entry(b"SMS\x1a", b"a" * 17, "T" * 31, flags=0x21, follow_value=-1)
        self.assertEqual(entry[:4], b"SMS\x1a")
        self.assertEqual(entry[4:8], (20).to_bytes(4, "little"))
        self.assertEqual(entry[8:12], b"\x21\x00\x00\x00")
        self.assertEqual(entry[12:16], b"\xff\xff\xff\xff")
        self.assertEqual(entry[16], 0)
        self.assertEqual(entry[32:63], b"T" * 31)
        self.assertEqual(entry[63], 0)
        self.assertEqual(entry[64:], b"a" * 17 + bytes(3))
        self.assertEqual(fmt.game_entry(b"NGP\x1a", b"short", "s")[16], 1)

    def test_blocks_follow_each_other(self):
        data, layout = fmt.compilation(
            b"NGP\x1a", b"e" * 5, [fmt.Game(b"g" * 20, "g")], splash=b"s" * 76798,
            bios1=b"b" * 3, empty_slot=True)
        self.assertEqual([length for _, length, _ in layout], [8, 76800, 68, 84, 16448])
        self.assertEqual(len(data), sum(length for _, length, _ in layout))
        self.assertEqual(data[:8], b"eeeee\0\0\0")


if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False).result.wasSuccessful() else 1)
