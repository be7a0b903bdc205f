// BuildCompilation: the bytes of a compilation, its messages, the remembered list, and how the
// output file is written and refused.
#include "core/builder.h"
#include "core/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <cerrno>
#include <deque>
#include <set>
#include <tuple>

#include "core/crc32.h"
#include "core/entry_header.h"
#include "core/settings_memory.h"
#include "fixture.h"

namespace {

using core::MessageIcon;
using core_test::Bytes;
using core_test::Concat;
using core_test::ReadBytes;
using core_test::ToBytes;
using core_test::WriteFile;

using Message = std::tuple<std::string, std::string, MessageIcon>;
using Magic = std::array<std::uint8_t, 4>;

// Rounds the length up to a multiple of 4 by integer division and fills with zeros: 5 bytes give
// (5 + 3) / 4 * 4 = 8, while 8 bytes stay 8 and an empty block stays empty.
Bytes Padded(Bytes bytes) {
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    return bytes;
}

// Gives the bytes expected for one entry, the encoded header and then the padded image. The header
// comes from core::EncodeEntryHeader, so a comparison with this block cannot catch a fault in the
// encoder itself; GameHeaderBytes covers that with bytes written out by hand.
Bytes EntryBlock(const Magic& magic, const Bytes& image, std::uint16_t flags,
                 std::int32_t followValue, std::uint8_t biosMarker, const std::string& title) {
    core::EntryHeader header;
    header.magic = magic;
    // The length in the header counts the pad bytes: an image of 25 bytes is entered as 28.
    header.imageLength = static_cast<std::uint32_t>(Padded(image).size());
    header.flags = flags;
    header.followValue = followValue;
    header.biosMarker = biosMarker;
    header.title = title;
    const auto bytes = core::EncodeEntryHeader(header);
    return Concat({Bytes(bytes.begin(), bytes.end()), Padded(image)});
}

// The text must not be empty: the 16 leading bytes alone would still count as a short file, which
// gets checksum 0 and the BIOS mark.
Bytes Game(std::string_view text) {  // more than 16 bytes, so its checksum is not 0
    return Concat({Bytes(16, 0x11), ToBytes(text)});
}

// The caption is the window title of the Pellicor profile, so a build with another profile ends
// with a different message and cannot be compared with this one.
const Message kDone{"Done!", "Pellicor", MessageIcon::None};
const Message kNoSplash{"Can't open splash file.", "Oh no!", MessageIcon::Warning};
const Message kWrongSplash{"Skipping splash screen.\n(wrong format)", "Oh no!",
                           MessageIcon::Warning};
const Message kNoBios1{"Can't open SMS BIOS.", "Oh no!", MessageIcon::Warning};
const Message kNoBios2{"Can't open GG BIOS.", "Oh no!", MessageIcon::Warning};

// Each test gets a fresh folder with an emulator image in it, adds games in list order, fills in
// an Inputs and calls Build. What the build said is then in messages_, and what it did to the
// paths is in the same Inputs.
class BuildTest : public core_test::TempDirTest {
  protected:
    // The arguments of one build. The splash and BIOS paths are handed over as variables the build
    // may change: it empties the path of a file that is missing, so tests read them again
    // afterwards. An empty output stands for out.gba in the test's folder.
    struct Inputs {
        std::string output{};
        std::string splash{};
        std::string bios1{};
        std::string bios2{};
        bool rememberList = false;
        bool biosGames = false;
        const core::BuildProfile* profile = &core::kPellicorProfile;
        core::BuildOptions options{};
    };

    // The base class goes first, because the lines after it need the folder. The image gets the
    // file name that the default profile opens.
    void SetUp() override {
        TempDirTest::SetUp();
        folder_ = std::make_shared<const std::string>(dir());
        settings_ = core::SettingsFile(Path("NGP.ini"));
        WriteFile(Path("pellicor.gba"), emulator_);
    }

    // Writes the game file and makes its entry, in list order.
    core::RomEntry& AddGame(const std::string& name, const Bytes& content) {
        WriteFile(Path(name), content);
        auto entry = core::MakeRomEntry(folder_, name, memory_);
        EXPECT_TRUE(entry) << name;
        return games_.emplace_back(std::move(*entry));
    }
    // An entry whose file is gone by the time of the build.
    void AddMissingGame(const std::string& name) {
        // The file has to exist while its entry is made, so it is written first and removed after.
        // The entry stays in games_ and keeps its place in the list, which matters for the
        // numbering of the remembered list.
        AddGame(name, Game(name));
        unlink(Path(name).c_str());
    }

    // Runs the build over all of games_ and returns whether an output was written. It changes its
    // argument, through the default output name and through the paths the build empties, so a test
    // that needs the former values must copy them first.
    bool Build(Inputs& in) {
        if (in.output.empty()) {
            in.output = Path("out.gba");
        }
        // These pointers lead into games_, so no game may be added while the build runs.
        std::vector<const core::RomEntry*> entries;
        for (const core::RomEntry& game : games_) {
            entries.push_back(&game);
        }
        // Only the messages of the latest build are kept; a test that builds twice sees those of
        // the second.
        messages_.clear();
        return core::BuildCompilation(
                   *in.profile, in.output, in.splash, in.bios1, in.bios2, entries, in.rememberList,
                   in.biosGames, settings_,
                   [&](const core::BuildMessage& m) {
                       messages_.emplace_back(m.text, m.caption, m.icon);
                       // The hook runs inside the build, after the message is recorded, which lets
                       // a test look at the files on disk at that very moment.
                       if (onMessage_) {
                           onMessage_(m);
                       }
                   },
                   in.options)
            .written;
    }

    Bytes emulator_ = ToBytes("EMULATOR");  // 8 bytes: no pad
    std::shared_ptr<const std::string> folder_;
    core::SettingsMemory memory_;
    // A deque, because tests hold on to the references AddGame returns while they add more games.
    // Adding at the end of a deque leaves such references valid; a vector could move its elements
    // and break them.
    std::deque<core::RomEntry> games_;
    core::SettingsFile settings_{""};  // set in SetUp, once the folder exists
    std::vector<Message> messages_;
    std::function<void(const core::BuildMessage&)> onMessage_;
};

// Compares the whole output, so a block out of place, a missing pad or a stray byte all fail. The
// order is emulator, splash, first BIOS, second BIOS, the games in list order, then the empty
// slot.
TEST_F(BuildTest, WritesEveryBlockInOrderWithZeroPads) {
    emulator_ = ToBytes("EMU01");  // 5 bytes: 3 pad bytes
    WriteFile(Path("pellicor.gba"), emulator_);
    // 76799 bytes need one pad byte to reach 76800, so the splash block is padded too.
    const Bytes splash(76799, 0x5A);
    WriteFile(Path("splash.bin"), splash);
    ASSERT_TRUE(std::filesystem::create_directory(Path("bios")));
    const Bytes bios1 = ToBytes("SMSBIOS01");
    const Bytes bios2 = ToBytes("GGBI");
    WriteFile(Path("bios/sms.bin"), bios1);
    WriteFile(Path("bios/gg.bin"), bios2);
    const Bytes first = Game("first game bytes!");
    core::RomEntry& edited = AddGame("first.ngp", first);
    edited.title = "Edited Title";
    edited.flags = core::FLAG_PAL | core::FLAG_SMS2 | 0x10000;  // only the low 16 bits are kept
    edited.followValue = -1;
    const Bytes tiny = ToBytes("abc");  // 16 bytes or fewer: checksum 0, marked as a BIOS
    // The title is made from the file name: the extension goes and the underscore becomes a space,
    // giving "Tiny One". The .gg extension also sets the Game Gear flag, as the expected block
    // below shows.
    AddGame("Tiny_One.gg", tiny);

    Inputs in{.splash = Path("splash.bin"),
              .bios1 = Path("bios/sms.bin"),
              .bios2 = Path("bios/gg.bin"),
              .biosGames = true};
    ASSERT_TRUE(Build(in));

    const Magic ngp = core::kPellicorProfile.entryMagic;
    // Both BIOS entries have the BIOS mark and no title, and the second also has the Game Gear
    // flag. The bit 0x10000 set on the first game is absent here. The last block is the empty
    // slot, 16384 bytes of 0xFF without the BIOS mark.
    const Bytes expected = Concat({
        Padded(emulator_),
        Padded(splash),
        EntryBlock(ngp, bios1, 0, 0, 1, ""),
        EntryBlock(ngp, bios2, core::FLAG_GAMEGEAR, 0, 1, ""),
        EntryBlock(ngp, first, core::FLAG_PAL | core::FLAG_SMS2, -1, 0, "Edited Title"),
        EntryBlock(ngp, tiny, core::FLAG_GAMEGEAR, 0, 1, "Tiny One"),
        EntryBlock(ngp, Bytes(16384, 0xFF), 0, 0, 0, "-- Empty --"),
    });
    EXPECT_EQ(ReadBytes(in.output), expected);
    EXPECT_EQ(messages_, std::vector<Message>{kDone});
    // A path whose file opened comes back unchanged; just the paths of missing files are emptied.
    EXPECT_EQ(in.splash, Path("splash.bin"));
    EXPECT_EQ(in.bios1, Path("bios/sms.bin"));
    EXPECT_EQ(in.bios2, Path("bios/gg.bin"));

    // The same inputs give the same bytes.
    Inputs again{.output = Path("again.gba"),
                 .splash = in.splash,
                 .bios1 = in.bios1,
                 .bios2 = in.bios2,
                 .biosGames = true};
    ASSERT_TRUE(Build(again));
    EXPECT_EQ(ReadBytes(again.output), expected);
}

// A BIOS path without a folder separator adds no entry and brings no warning, yet it still counts
// as a BIOS path when the build decides on the empty slot. That leaves a short output in which the
// slot's header can be checked byte by byte.
TEST_F(BuildTest, EmptySlotHeaderBytes) {
    WriteFile(Path("bios.bin"), "BIOS");
    AddGame("game.ngp", Game("g"));
    Inputs in{.bios1 = "bios.bin", .biosGames = true};  // no separator: no BIOS entry, no message
    ASSERT_TRUE(Build(in));
    EXPECT_EQ(in.bios1, "bios.bin");
    EXPECT_EQ(messages_, std::vector<Message>{kDone});

    // The magic comes first, then the image length with its low byte first: 00 40 00 00 is 0x4000,
    // or 16384. The title starts at byte 32 and the header ends at byte 64, with zeros in the
    // gaps.
    Bytes header = {0x4E, 0x47, 0x50, 0x1A, 0x00, 0x40, 0x00, 0x00};
    header.resize(32, 0);
    const Bytes title = ToBytes("-- Empty --");
    header.insert(header.end(), title.begin(), title.end());
    header.resize(64, 0);
    const Bytes expected =
        Concat({Padded(emulator_),
                EntryBlock(core::kPellicorProfile.entryMagic, Game("g"), 0, 0, 0, "game"), header,
                Bytes(16384, 0xFF)});
    EXPECT_EQ(ReadBytes(in.output), expected);
}

// The headers of two games byte by byte, as a reader of the file finds them: not made with the
// encoder the build uses, so a fault the two share shows.
TEST_F(BuildTest, GameHeaderBytes) {
    // 16 bytes from Game and 9 of text make 25, which pads to 28, the 0x1C in the header below.
    const Bytes game = Game("seventeen");  // 25 bytes: 3 pad bytes
    core::RomEntry& edited = AddGame("game.ngp", game);
    edited.title = "Edited";
    edited.flags = core::FLAG_PAL | core::FLAG_SPEEDHACK;
    // 300 is 0x012C, so it stands in the file as 2C 01 00 00. A value above 255 shows the byte
    // order, which a smaller one would not.
    edited.followValue = 300;
    AddGame("t.gg", ToBytes("abc"));  // 16 bytes or fewer: marked as a BIOS
    Inputs in;
    ASSERT_TRUE(Build(in));

    // The fields stand at fixed places: magic at 0, length at 4, flags at 8, follow value at 12,
    // BIOS mark at 16 and title at 32. Both resize calls fill with zeros, first up to the title
    // and then up to the 64 bytes of the whole header.
    const Bytes gameHeader = [] {
        Bytes header = {0x4E, 0x47, 0x50, 0x1A, 0x1C, 0x00, 0x00, 0x00,  // magic, 28 bytes
                        0x11, 0x00, 0x00, 0x00, 0x2C, 0x01, 0x00, 0x00,  // PAL|speed hack, 300
                        0x00};                                           // no BIOS
        header.resize(32, 0);
        header.insert(header.end(), {'E', 'd', 'i', 't', 'e', 'd'});
        header.resize(64, 0);
        return header;
    }();
    const Bytes tinyHeader = [] {
        Bytes header = {0x4E, 0x47, 0x50, 0x1A, 0x04, 0x00, 0x00, 0x00,  // magic, 4 bytes
                        0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // Game Gear, 0
                        0x01};                                           // a BIOS
        header.resize(32, 0);
        header.push_back('t');
        header.resize(64, 0);
        return header;
    }();
    const Bytes expected =
        Concat({emulator_, gameHeader, game, Bytes(3, 0), tinyHeader, ToBytes("abc"), Bytes(1, 0)});
    EXPECT_EQ(ReadBytes(in.output), expected);
}

// The one game is gone and no BIOS path is given, so nothing may follow the emulator block, not
// even an empty slot, although biosGames is set. Length 0 is part of the rule: an empty image
// gives an empty output and the build still succeeds.
TEST_F(BuildTest, EmulatorBlockIsPaddedAndStandsAloneWhenNothingElseOpens) {
    AddMissingGame("gone.ngp");
    for (const std::size_t length : {0u, 1u, 2u, 3u, 4u, 7u}) {
        emulator_ = Bytes(length, 0xE7);
        WriteFile(Path("pellicor.gba"), emulator_);
        Inputs in{.biosGames = true};
        ASSERT_TRUE(Build(in)) << length;
        EXPECT_EQ(ReadBytes(in.output), Padded(emulator_)) << length;
    }
}

TEST_F(BuildTest, SplashOfTheRightSizeOnly) {
    for (const std::size_t length : {76796u, 76797u, 76798u, 76799u, 76800u, 76801u}) {
        WriteFile(Path("splash.bin"), Bytes(length, 0x33));
        Inputs in{.splash = Path("splash.bin")};
        ASSERT_TRUE(Build(in));
        // The lengths that fit are those that pad to exactly 76800. 76796 is already a multiple of
        // 4 and stays too short, and 76801 would pad to 76804.
        const bool fits = length >= 76797 && length <= 76800;
        const Bytes expected = fits ? Concat({emulator_, Padded(Bytes(length, 0x33))}) : emulator_;
        EXPECT_EQ(ReadBytes(in.output), expected) << length;
        const std::vector<Message> messages =
            fits ? std::vector<Message>{kDone} : std::vector<Message>{kWrongSplash, kDone};
        EXPECT_EQ(messages_, messages) << length;
        // A splash of the wrong size keeps its path, unlike one that cannot be opened, whose path
        // is emptied.
        EXPECT_EQ(in.splash, Path("splash.bin"));
    }
}

TEST_F(BuildTest, BothProfilesDifferOnlyInTheMagic) {
    // Both emulator images hold the same bytes, so any difference between the two outputs comes
    // from the profile.
    WriteFile(Path("quenmark.gba"), emulator_);
    WriteFile(Path("bios1.bin"), "B1");
    const core::RomEntry& game = AddGame("game.ngp", Game("some game"));
    Inputs pellicor{.output = Path("p.gba"), .bios1 = Path("bios1.bin"), .biosGames = true};
    Inputs quenmark = pellicor;
    quenmark.output = Path("q.gba");
    quenmark.profile = &core::kQuenmarkProfile;
    ASSERT_TRUE(Build(pellicor));
    ASSERT_TRUE(Build(quenmark));
    EXPECT_EQ(messages_, (std::vector<Message>{{"Done!", "Quenmark", MessageIcon::None}}));

    const Bytes p = ReadBytes(pellicor.output);
    const Bytes q = ReadBytes(quenmark.output);
    // The loop below indexes q with positions of p, so the test must stop here when the lengths
    // differ.
    ASSERT_EQ(p.size(), q.size());
    const std::size_t bios = emulator_.size();
    // Past the BIOS entry: 64 bytes of header and the two bytes "B1" padded to 4. With the 8-byte
    // emulator this is 8 + 64 + 4 = 76.
    const std::size_t gameHeader = bios + 64 + 4;
    // storedSize covers the game's header as well as its padded image, here 64 + 28 = 92, so the
    // empty slot's header starts at 76 + 92 = 168.
    const std::size_t emptyHeader = gameHeader + static_cast<std::size_t>(game.storedSize);
    std::set<std::size_t> differ;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] != q[i]) {
            differ.insert(i);
        }
    }
    std::set<std::size_t> magic;
    for (const std::size_t header : {bios, gameHeader, emptyHeader}) {
        for (std::size_t i = 0; i < 4; ++i) {
            magic.insert(header + i);
            EXPECT_EQ(p[header + i], core::kPellicorProfile.entryMagic[i]);
            EXPECT_EQ(q[header + i], core::kQuenmarkProfile.entryMagic[i]);
        }
    }
    // The magic's last byte, 0x1A, is the same in both.
    for (const std::size_t header : {bios, gameHeader, emptyHeader}) {
        magic.erase(header + 3);
    }
    // Equal sets prove two things at once: no byte outside the magics differs, and each of the
    // first three magic bytes does differ in all three headers.
    EXPECT_EQ(differ, magic);
}

// The cases share one folder and run in order. The first two fail before any output exists; the
// third succeeds and leaves out.gba behind, and the checks after the loop pick it out by its index
// 2.
TEST_F(BuildTest, MessagesTextsCaptionsAndIconsInTheOrderTheBuildMeetsThem) {
    AddGame("game.ngp", Game("g"));
    struct Case {
        const char* what;
        Inputs in;
        bool result;
        std::vector<Message> messages;
    };
    std::vector<Case> cases;
    cases.push_back({"emulator image missing (Quenmark)",
                     {.profile = &core::kQuenmarkProfile},
                     false,
                     {{"Can't open quenmark.gba", "Oh no!", MessageIcon::Error}}});
    // The splash is missing here as well, but no warning about it is expected: the build finds out
    // that the output cannot be written before it looks at the splash, and so the splash path is
    // left as it was.
    cases.push_back({"output folder missing",
                     {.output = Path("none/out.gba"), .splash = Path("nosplash")},
                     false,
                     {{"Can't write to " + Path("none/out.gba") + ".", "", MessageIcon::Error}}});
    cases.push_back({"every optional file missing",
                     {.splash = Path("nosplash"),
                      .bios1 = Path("nobios1"),
                      .bios2 = Path("nobios2"),
                      .biosGames = true},
                     true,
                     {kNoSplash, kNoBios1, kNoBios2, kDone}});
    for (Case& c : cases) {
        // Build changes its Inputs, so the copy has to be taken before the call.
        const Inputs before = c.in;
        EXPECT_EQ(Build(c.in), c.result) << c.what;
        EXPECT_EQ(messages_, c.messages) << c.what;
        if (!c.result) {
            EXPECT_FALSE(core_test::Exists(c.in.output)) << c.what;
            EXPECT_EQ(c.in.splash, before.splash) << c.what;
        }
    }
    // Missing files are forgotten, and with both BIOS slots gone there is no empty slot.
    const Inputs& missing = cases[2].in;
    EXPECT_EQ(missing.splash, "");
    EXPECT_EQ(missing.bios1, "");
    EXPECT_EQ(missing.bios2, "");
    EXPECT_EQ(ReadBytes(missing.output).size(), emulator_.size() + games_[0].storedSize);

    unlink(Path("pellicor.gba").c_str());
    // Uses an output name of its own, because out.gba exists by now and could not show that
    // nothing was written.
    Inputs noEmulator{.output = Path("never.gba")};
    EXPECT_FALSE(Build(noEmulator));
    EXPECT_EQ(messages_,
              (std::vector<Message>{{"Can't open pellicor.gba", "Oh no!", MessageIcon::Error}}));
    EXPECT_FALSE(core_test::Exists(noEmulator.output));
}

// Each half checks one condition alone: first biosGames without a BIOS path, then a BIOS path
// without biosGames.
TEST_F(BuildTest, EmptySlotNeedsBiosGamesAndABiosPath) {
    AddGame("game.ngp", Game("g"));
    const std::size_t withoutSlot = emulator_.size() + games_[0].storedSize;
    Inputs noBios{.biosGames = true};
    ASSERT_TRUE(Build(noBios));
    EXPECT_EQ(ReadBytes(noBios.output).size(), withoutSlot);
    WriteFile(Path("b.bin"), "BIOS");
    Inputs notAsked{.bios2 = Path("b.bin")};
    ASSERT_TRUE(Build(notAsked));
    // Just the BIOS entry is added, 64 bytes of header and the 4 bytes of "BIOS"; an empty slot
    // would add 64 + 16384 more.
    EXPECT_EQ(ReadBytes(notAsked.output).size(), withoutSlot + 64 + 4);
}

TEST_F(BuildTest, RememberedListIsWrittenAtTheEndAndRemovesNoKey) {
    // The old list is longer than the new one, so the test can tell keys that are overwritten from
    // keys that are left alone.
    const std::string before =
        "[config]\r\nsavelist=1\r\n[romlist]\r\ncount=5\r\n0=/old/0\r\n1=/old/1\r\n"
        "2=/old/2\r\n3=/old/3\r\n4=/old/4\r\n";
    WriteFile(settings_.path(), before);
    AddGame("a.ngp", Game("a"));
    // Place 1 of the list. Its key keeps /old/1, since a game that does not open is not recorded,
    // yet it is counted and c.ngp keeps number 2.
    AddMissingGame("b.ngp");
    AddGame("c.ngp", Game("c"));
    WriteFile(Path("bios.bin"), "BIOS");

    // While the build goes on, the settings file is as it was; by "Done!" the list is in it and
    // the output is complete.
    std::vector<std::string> seen;
    // Called twice in the first build, for the missing splash and for "Done!". Each call adds the
    // settings text and the output's size, which makes the four items checked below.
    onMessage_ = [&](const core::BuildMessage&) {
        seen.push_back(core_test::ReadText(settings_.path()));
        seen.push_back(std::to_string(ReadBytes(Path("out.gba")).size()));
    };
    Inputs in{.splash = Path("nosplash"), .bios1 = Path("bios.bin"), .rememberList = true};
    ASSERT_TRUE(Build(in));
    const std::string after =
        "[config]\r\nsavelist=1\r\n[romlist]\r\ncount=3\r\n0=" + Path("a.ngp") +
        "\r\n1=/old/1\r\n2=" + Path("c.ngp") + "\r\n3=/old/3\r\n4=/old/4\r\n";
    // Stops the test before the indexing below can run past the end of the list.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], before);
    EXPECT_EQ(seen[1], "0");  // no output yet at the warning
    EXPECT_EQ(seen[2], after);
    EXPECT_EQ(seen[3], std::to_string(ReadBytes(in.output).size()));
    EXPECT_EQ(core_test::ReadText(settings_.path()), after);

    // No game opens: count still names them all. The BIOS is never recorded.
    unlink(Path("a.ngp").c_str());
    unlink(Path("c.ngp").c_str());
    // Drops the hook, which would otherwise go on adding to seen in the later builds.
    onMessage_ = nullptr;
    Inputs none{.bios1 = Path("bios.bin"), .rememberList = true};
    ASSERT_TRUE(Build(none));
    EXPECT_EQ(settings_.readInt("romlist", "count", -1), 3);
    EXPECT_EQ(core_test::ReadText(settings_.path()).find("bios.bin"), std::string::npos);

    // Without "Remember list" the settings file is not touched.
    const std::string current = core_test::ReadText(settings_.path());
    Inputs forget;
    ASSERT_TRUE(Build(forget));
    EXPECT_EQ(core_test::ReadText(settings_.path()), current);
}

// The length and the bytes both come from the file as it is at build time. "now twenty-one" makes
// 16 + 14 = 30 bytes, so the header must say 32, although the entry was made from 18 bytes.
TEST_F(BuildTest, HeaderAgreesWithTheBytesBehindIt) {
    // Entries made, then the files change before the build.
    const core::RomEntry& grows = AddGame("grows.ngp", Game("ab"));
    const core::RomEntry& shrinks = AddGame("shrinks.ngp", Game("a much longer game image"));
    const Bytes grown = Game("now twenty-one");
    // Two bytes would get the BIOS mark if the entry were made now, as Tiny_One.gg does in an
    // earlier test. The expected mark is 0, because the mark, like the title, comes from the
    // entry, made when the file was longer.
    const Bytes shrunk = ToBytes("xy");
    WriteFile(Path("grows.ngp"), grown);
    WriteFile(Path("shrinks.ngp"), shrunk);
    Inputs in;
    ASSERT_TRUE(Build(in));
    const Magic ngp = core::kPellicorProfile.entryMagic;
    EXPECT_EQ(ReadBytes(in.output), Concat({emulator_, EntryBlock(ngp, grown, 0, 0, 0, grows.title),
                                            EntryBlock(ngp, shrunk, 0, 0, 0, shrinks.title)}));
}

TEST_F(BuildTest, FilesTooLargeForAnEntryCountAsNotOpening) {
    if (test_support::kNoHugeFiles != nullptr) {
        GTEST_SKIP() << test_support::kNoHugeFiles;
    }
    // The entry is made while the file is small; the file grows afterwards, so it is the build
    // that has to notice the size.
    AddGame("huge.ngp", Game("small for now"));
    AddGame("fine.ngp", Game("fine"));
    WriteFile(Path("hugebios.bin"), "");
    // Sparse, so nothing of this size is written to disk.
    std::filesystem::resize_file(Path("huge.ngp"), 0x80000000);
    // 0x80000000 is 2147483648, one more than a signed 32-bit number can hold. A BIOS of that size
    // gets the same warning as a missing one and loses its path, while a game is left out without
    // a message.
    std::filesystem::resize_file(Path("hugebios.bin"), 0x80000000);
    Inputs in{.bios1 = Path("hugebios.bin"), .rememberList = true};
    ASSERT_TRUE(Build(in));
    EXPECT_EQ(messages_, (std::vector<Message>{kNoBios1, kDone}));
    EXPECT_EQ(in.bios1, "");
    EXPECT_EQ(ReadBytes(in.output).size(), emulator_.size() + games_[1].storedSize);
    // huge.ngp held place 0 and was not recorded, so the list read back passes over that place and
    // has fine.ngp alone.
    EXPECT_EQ(core::ReadRememberedList(settings_), std::vector<std::string>{Path("fine.ngp")});
}

TEST_F(BuildTest, OutputThatIsOneOfTheBuildsFilesIsRefused) {
    const Bytes gameBytes = Game("precious");
    AddGame("game.ngp", gameBytes);
    WriteFile(Path("splash.bin"), Bytes(76800, 1));
    WriteFile(Path("bios.bin"), "BIOS");
    WriteFile(settings_.path(), "[config]\nsavelist=1\n");
    // The settings file appears under two spellings, and the links added below give further names
    // to the game, splash, emulator and BIOS files. Comparing the path texts would therefore not
    // be enough to refuse them all.
    std::vector<std::string> outputs = {Path("game.ngp"), "pellicor.gba", Path("NGP.ini"),
                                        Path("./NGP.ini")};
    if (test_support::kNoHardLinks == nullptr) {
        std::filesystem::create_hard_link(Path("game.ngp"), Path("hardlink.gba"));
        std::filesystem::create_hard_link(Path("splash.bin"), Path("splash-link.gba"));
        outputs.push_back(Path("hardlink.gba"));
        outputs.push_back(Path("splash-link.gba"));
    }
#ifndef _WIN32  // symbolic links need a privilege on Windows
    ASSERT_EQ(symlink("pellicor.gba", Path("emulator-link.gba").c_str()), 0);
    ASSERT_EQ(symlink(Path("bios.bin").c_str(), Path("bios-link.gba").c_str()), 0);
    outputs.push_back(Path("emulator-link.gba"));
    outputs.push_back(Path("bios-link.gba"));
#endif
    // Listed after the links are made, so the comparison at the end shows that the refused builds
    // added and removed nothing, temporary files included.
    const std::vector<std::string> folder = core_test::ListFolder(dir());
    for (const std::string& output : outputs) {
        Inputs in{.output = output,
                  .splash = Path("splash.bin"),
                  .bios1 = Path("bios.bin"),
                  .rememberList = true};
        EXPECT_FALSE(Build(in)) << output;
        EXPECT_EQ(messages_, (std::vector<Message>{{"Can't write to " + output +
                                                        ".\n(that file is in use by this build)",
                                                    "", MessageIcon::Error}}))
            << output;
        EXPECT_EQ(in.splash, Path("splash.bin"));
    }
    EXPECT_EQ(core_test::ListFolder(dir()), folder);
    EXPECT_EQ(ReadBytes(Path("game.ngp")), gameBytes);
    EXPECT_EQ(ReadBytes(Path("pellicor.gba")), emulator_);
    EXPECT_EQ(core_test::ReadText(settings_.path()), "[config]\nsavelist=1\n");

    // A settings file that does not exist yet is refused by its name.
    unlink(settings_.path().c_str());
    // rememberList matters here: it makes the settings file one of the files this build would
    // write.
    Inputs in{.output = Path("NGP.ini"), .rememberList = true};
    EXPECT_FALSE(Build(in));
    EXPECT_FALSE(core_test::Exists(settings_.path()));
    // The skip stands at the end so that the names which need no hard links are checked on every
    // system.
    if (test_support::kNoHardLinks != nullptr) {
        GTEST_SKIP() << "the other names ran; the hard links did not: "
                     << test_support::kNoHardLinks;
    }
}

TEST_F(BuildTest, OutputIsReplacedWholeThroughLinksKeepingItsMode) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links, modes and the umask are POSIX only";
#else
    AddGame("game.ngp", Game("g"));
    const Bytes expected = Concat(
        {emulator_, EntryBlock(core::kPellicorProfile.entryMagic, Game("g"), 0, 0, 0, "game")});
    ASSERT_TRUE(std::filesystem::create_directory(Path("real")));
    WriteFile(Path("real/out.gba"), "old");
    // A mode that a newly made file would hardly get by itself, so finding it again afterwards
    // shows that it was taken over from the old output.
    ASSERT_EQ(chmod(Path("real/out.gba").c_str(), 0604), 0);
    ASSERT_EQ(symlink("real/out.gba", Path("link.gba").c_str()), 0);
    Inputs viaLink{.output = Path("link.gba")};
    ASSERT_TRUE(Build(viaLink));
    struct stat info {};
    // lstat looks at the link itself and stat at the file behind it. Together they show that the
    // link was kept and its target replaced.
    ASSERT_EQ(lstat(Path("link.gba").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(stat(Path("real/out.gba").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(ReadBytes(Path("real/out.gba")), expected);
    // Whatever the build writes on its way to the final file, nothing else may remain in the
    // folder of the link's target.
    EXPECT_EQ(core_test::ListFolder(Path("real")), std::vector<std::string>{"out.gba"});

    // A folder in place of the output cannot be written, whoever runs the build.
    ASSERT_TRUE(std::filesystem::create_directory(Path("folder.gba")));
    Inputs folder{.output = Path("folder.gba")};
    EXPECT_FALSE(Build(folder));
    EXPECT_EQ(messages_, (std::vector<Message>{{"Can't write to " + Path("folder.gba") + ".", "",
                                                MessageIcon::Error}}));

    if (test_support::kNoUmask != nullptr) {
        GTEST_SKIP() << "the rest ran; a new output's mode did not: " << test_support::kNoUmask;
    }
    // A new file asks for 0666, and a mask of 027 takes away group write and everything for
    // others, which leaves 0640.
    const mode_t formerMask = umask(027);
    Inputs fresh{.output = Path("new.gba")};
    const bool built = Build(fresh);
    // The mask belongs to the whole process, so it is put back before the ASSERT, which would
    // leave the function on failure and pass the mask on to later tests.
    umask(formerMask);
    ASSERT_TRUE(built);
    ASSERT_EQ(stat(fresh.output.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
#endif
}

// Makes the n-th raw write of the output fail as a full disk would.
core::WriteFault FailingWrite(int failOn, int& calls) {
    // The counter is captured by reference, so it must outlive the returned function and the build
    // that calls it. Failure is reported as a raw write does it, with -1 and the reason in errno;
    // calls before and after the chosen one go through.
    return [failOn, &calls](const core::RawWrite& write, const void* data, std::size_t size,
                            std::int64_t offset) {
        if (++calls == failOn) {
            errno = ENOSPC;
            return std::ptrdiff_t{-1};
        }
        return write(data, size, offset);
    };
}

TEST_F(BuildTest, FailedWriteLeavesTheOldOutputAndHandsThePathsBack) {
    // 3 << 20 is 3145728 bytes. The output must take at least four raw writes, or the pass with
    // failOn 4 would never meet its failure and the build would succeed.
    AddGame("big.ngp", Bytes(3 << 20, 0x42));  // several raw writes
    AddGame("small.ngp", Game("small"));
    WriteFile(Path("out.gba"), "the old compilation");
    WriteFile(settings_.path(), "[config]\nsavelist=1\n");
    const std::vector<std::string> folder = core_test::ListFolder(dir());
    for (const int failOn : {1, 2, 3, 4}) {
        // Starts again at zero for each pass, since failOn counts the writes of one build.
        int calls = 0;
        Inputs in{.splash = Path("nosplash"),
                  .bios1 = Path("nobios"),
                  .rememberList = true,
                  .options = {FailingWrite(failOn, calls)}};
        EXPECT_FALSE(Build(in)) << failOn;
        ASSERT_FALSE(messages_.empty());
        EXPECT_EQ(messages_.back(),
                  Message("Can't write to " + Path("out.gba") + ".", "", MessageIcon::Error));
        EXPECT_EQ(messages_.front(), kNoSplash) << failOn;
        // Missing files normally have their paths emptied, and the splash warning was already
        // given. As no output came about, the caller gets both paths back as they were.
        EXPECT_EQ(in.splash, Path("nosplash"));
        EXPECT_EQ(in.bios1, Path("nobios"));
        EXPECT_EQ(core_test::ReadText(Path("out.gba")), "the old compilation") << failOn;
        // The partly written output must be gone as well, under whatever name it was being
        // written.
        EXPECT_EQ(core_test::ListFolder(dir()), folder) << failOn;
        EXPECT_EQ(core_test::ReadText(settings_.path()), "[config]\nsavelist=1\n");
    }

    // Short writes are not failures.
    Inputs halves{
        .options = {[](const core::RawWrite& write, const void* data, std::size_t size,
                       std::int64_t offset) { return write(data, (size + 1) / 2, offset); }}};
    // Each raw write passes on (size + 1) / 2 bytes, 4 of 7 for instance. Rounding up keeps the
    // last single byte moving, since 1 / 2 would write nothing and make no progress. The build has
    // to carry on from the point each write reached.
    ASSERT_TRUE(Build(halves));
    Inputs plain{.output = Path("plain.gba")};
    ASSERT_TRUE(Build(plain));
    EXPECT_EQ(ReadBytes(halves.output), ReadBytes(plain.output));
}

}  // namespace

namespace {

// Opens a file and keeps it open for as long as the returned pointer or a copy of it lives. A file
// that does not open fails the test's expectation and gives a null pointer.
std::shared_ptr<const core::fs::InputFile> Held(const std::string& path) {
    std::error_code reason;
    auto file = core::fs::InputFile::openFile(path, reason);
    EXPECT_TRUE(file) << path << ": " << reason.message();
    return file ? std::make_shared<const core::fs::InputFile>(std::move(*file)) : nullptr;
}

// Gives a file another's name; Windows refuses it while that one is held open, and the name
// keeps its file.
void RenameOver(const std::string& from, const std::string& to) {
    // This form of rename reports failure through its last argument and does not throw, so a
    // refusal on Windows does not end the test.
    std::error_code failure;
    std::filesystem::rename(from, to, failure);
#ifdef _WIN32
    // After a refused rename the new file would still lie there under its first name.
    std::filesystem::remove(from);
#else
    ASSERT_FALSE(failure) << failure.message();
#endif
}

// Files held open since they were measured are what the build copies and what it refuses to
// replace, whatever their names hold by the time of the build.
TEST_F(BuildTest, HeldFilesAreCopiedAsMeasuredAndNeverReplaced) {
    const Bytes first = Game("first, as measured");
    core::RomEntry& game = AddGame("a.ngp", first);
    // From here on the entry holds the open file, so the build can copy these bytes even after the
    // name has gone to another file.
    game.file = Held(Path("a.ngp"));
    Inputs in;
    in.options.emulatorFile = Held(Path("pellicor.gba"));
    // Both names now hold other files, of other lengths.
    WriteFile(Path("new.ngp"), Game("a later file"));
    RenameOver(Path("new.ngp"), Path("a.ngp"));
    WriteFile(Path("new.gba"), ToBytes("ANOTHER EMULATOR"));
    RenameOver(Path("new.gba"), Path("pellicor.gba"));
    ASSERT_TRUE(Build(in));
    EXPECT_TRUE(ReadBytes(in.output) ==
                Concat({emulator_, EntryBlock(core::kPellicorProfile.entryMagic, first, 0, 0, 0,
                                              game.title)}));

    if (test_support::kNoHardLinks != nullptr) {
        GTEST_SKIP() << "the held copy ran; the hard link did not: " << test_support::kNoHardLinks;
    }
    // An output that is another name of a held file, though its own name now holds another.
    std::filesystem::create_hard_link(Path("a.ngp"), Path("link.ngp"));
    // Taken after the hard link is made, so the held file and link.ngp are the same file. Giving
    // a.ngp to another file then leaves link.ngp as the one name that still leads to it.
    game.file = Held(Path("a.ngp"));
    // Read before the attempt, so the last check can show that the refused build did not touch the
    // file.
    const Bytes linked = ReadBytes(Path("link.ngp"));
    WriteFile(Path("b.ngp"), Game("b"));
    RenameOver(Path("b.ngp"), Path("a.ngp"));
    Inputs onLink;
    onLink.output = Path("link.ngp");
    // No path given to the build matches link.ngp any more; the output is refused because it is
    // the same file as the one held open.
    EXPECT_FALSE(Build(onLink));
    EXPECT_EQ(messages_, (std::vector<Message>{{"Can't write to " + Path("link.ngp") +
                                                    ".\n(that file is in use by this build)",
                                                "", MessageIcon::Error}}));
    EXPECT_TRUE(ReadBytes(Path("link.ngp")) == linked);
}

}  // namespace

namespace {

// A copy's file CRC-32 is the CRC of the whole file whatever its length: a short file's is taken
// directly, a longer one's joined from the checksum's; both sides of where the one gives way to
// the other, and files shorter than the bytes the checksum skips.
TEST_F(BuildTest, FileCrcsAreOfTheWholeFileAtEveryLength) {
    const std::vector<std::size_t> lengths = {1, 15, 16, 17, 1024, 4095, 4096, 4097, 70001};
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        Bytes game(lengths[i]);
        for (std::size_t at = 0; at < game.size(); ++at) {
            // The value depends on the position, so parts joined in the wrong order would change
            // the CRC, and on the file number, so no two files start alike. The cast keeps the low
            // 8 bits: byte 40 of file 2 is 282 - 256 = 26.
            game[at] = static_cast<std::uint8_t>(at * 7 + i);
        }
        // The number in the name is the place in the list, which is how the loop at the end finds
        // the file from listIndex.
        AddGame("g" + std::to_string(i) + ".ngp", game);
    }
    // 4097 bytes take three pad bytes in the output. The CRC expected below is that of the file
    // without them.
    emulator_ = Bytes(4097, 0x5A);
    WriteFile(Path("pellicor.gba"), emulator_);
    std::vector<const core::RomEntry*> entries;
    for (const core::RomEntry& game : games_) {
        entries.push_back(&game);
    }
    core::BuildOptions options{};
    options.fileCrcs = true;
    // The build takes these by reference, so they have to be variables even when there is nothing
    // to pass.
    std::string splash, bios1, bios2;
    // Called directly, because the fixture's Build hands back just the written flag and the CRCs
    // are in the rest of the result.
    const core::BuildResult result = core::BuildCompilation(
        core::kPellicorProfile, Path("out.gba"), splash, bios1, bios2, entries, false, false,
        settings_, [](const core::BuildMessage&) {}, options);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.fileCrcs.emulator, core::Crc32(emulator_));
    // Without this check a game missing from the result would go unnoticed, as the loop visits
    // just the games that were written.
    ASSERT_EQ(result.games.size(), lengths.size());
    for (const core::WrittenGame& written : result.games) {
        const Bytes file = ReadBytes(Path("g" + std::to_string(written.listIndex) + ".ngp"));
        // Many of these lengths are not multiples of 4, so a CRC that took in the pad bytes would
        // differ from that of the file read back here.
        EXPECT_EQ(written.fileCrc, core::Crc32(file)) << file.size() << " bytes";
    }
}

}  // namespace
