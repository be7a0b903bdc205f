// The faults Windows has in place of POSIX's: the read-only attribute, a file another program
// holds open without delete sharing, a build ended by TerminateProcess, and names beyond ASCII
// for every file a build touches.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/path.h"
#include "core/build_profile.h"
#include "core/builder.h"
#include "core/fs/file_system.h"
#include "core/rom_entry.h"
#include "core/settings.h"
#include "core/settings_memory.h"
#include "tests/support/files.h"

namespace {

using test_support::Bytes;
using test_support::Pattern;
using test_support::ReadBytes;
using test_support::ToBytes;
using test_support::WriteFile;

std::wstring Wide(const std::string& path) {
    return base::ToFsPath(path).wstring();
}

// The names in a folder, hidden ones included, as UTF-8.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(base::ToFsPath(folder))) {
        names.push_back(base::FromFsPath(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

class WindowsFaultsTest : public test_support::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        WriteFile(Path("pellicor.gba"), Pattern(1001, 1));
    }

    // A build with the Pellicor profile of the given games into output; its messages' texts.
    std::vector<std::string> Build(const std::string& output, const std::vector<std::string>& games,
                                   std::string splash = "", std::string bios1 = "") {
        std::vector<core::RomEntry> entries;
        const auto folder = std::make_shared<const std::string>(dir());
        for (const std::string& game : games) {
            auto entry = core::MakeRomEntry(folder, game, memory_);
            EXPECT_TRUE(entry) << game;
            if (entry) {
                entries.push_back(std::move(*entry));
            }
        }
        std::vector<const core::RomEntry*> pointers;
        for (const core::RomEntry& entry : entries) {
            pointers.push_back(&entry);
        }
        std::string bios2;
        std::vector<std::string> messages;
        core::BuildCompilation(
            core::kPellicorProfile, output, splash, bios1, bios2, pointers, true, false,
            core::SettingsFile(Path("NGP.ini")),
            [&](const core::BuildMessage& message) { messages.push_back(message.text); });
        return messages;
    }

    core::SettingsMemory memory_;
};

TEST_F(WindowsFaultsTest, AReadOnlyFileIsNeverReplaced) {
    WriteFile(Path("game.ngp"), Pattern(300, 2));
    WriteFile(Path("taken.gba"), "keep me");
    WriteFile(Path("NGP.ini"), "[config]\r\nsavelist=1\r\n");
    for (const char* name : {"taken.gba", "NGP.ini"}) {
        ASSERT_TRUE(SetFileAttributesW(Wide(Path(name)).c_str(), FILE_ATTRIBUTE_READONLY));
    }
    EXPECT_EQ(Build(Path("taken.gba"), {"game.ngp"}),
              std::vector<std::string>{"Can't write to " + Path("taken.gba") + "."});
    core::SettingsFile(Path("NGP.ini")).writeString("config", "savelist", "0");
    EXPECT_TRUE(ReadBytes(Path("taken.gba")) == ToBytes("keep me"));
    EXPECT_EQ(test_support::ReadText(Path("NGP.ini")), "[config]\r\nsavelist=1\r\n");
    EXPECT_EQ(NamesIn(dir()),
              (std::vector<std::string>{"NGP.ini", "game.ngp", "pellicor.gba", "taken.gba"}));
}

TEST_F(WindowsFaultsTest, AFileHeldOpenWithoutDeleteSharingKeepsItsBytes) {
    WriteFile(Path("game.ngp"), Pattern(300, 2));
    WriteFile(Path("held.gba"), "held by another program");
    const HANDLE held = CreateFileW(Wide(Path("held.gba")).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const auto messages = Build(Path("held.gba"), {"game.ngp"});
    CloseHandle(held);
    EXPECT_EQ(messages, std::vector<std::string>{"Can't write to " + Path("held.gba") + "."});
    EXPECT_TRUE(ReadBytes(Path("held.gba")) == ToBytes("held by another program"));
    EXPECT_EQ(NamesIn(dir()), (std::vector<std::string>{"game.ngp", "held.gba", "pellicor.gba"}));
}

TEST_F(WindowsFaultsTest, NamesBeyondAsciiForEveryFileOfABuild) {
    const std::string games[] = {"\xC3\xA9t\xC3\xA9.ngp",                     // été
                                 "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.ngp",  // 日本語
                                 "\xF0\x9F\x8E\xAE.ngp"};                     // 🎮
    for (std::size_t i = 0; i < std::size(games); ++i) {
        WriteFile(Path(games[i]), Pattern(200 + i, static_cast<int>(i) + 3));
    }
    // Split, so that the escape does not take the "c" as a third hex digit.
    const std::string splash = Path(std::string("\xC3\xA9") + "cran.bin");  // écran
    const std::string bios = Path("\xF0\x9F\x8E\xAE bios.bin");
    const std::string output = Path("\xE5\x87\xBA\xE5\x8A\x9B.gba");  // 出力
    WriteFile(splash, Bytes(76800, 7));
    WriteFile(bios, Pattern(1024, 8));
    EXPECT_EQ(Build(output, {games[0], games[1], games[2]}, splash, bios),
              std::vector<std::string>{"Done!"});
    const Bytes built = ReadBytes(output);
    // Emulator image, splash, the BIOS entry and three games behind their headers.
    std::size_t expected = 1004 + 76800 + 64 + 1024;
    for (std::size_t i = 0; i < std::size(games); ++i) {
        expected += 64 + ((200 + i + 3) / 4) * 4;
    }
    EXPECT_EQ(built.size(), expected);
    // The remembered list holds the names as UTF-8, as on every system.
    const std::string ini = test_support::ReadText(Path("NGP.ini"));
    for (const std::string& game : games) {
        EXPECT_NE(ini.find(Path(game)), std::string::npos) << ini;
    }
}

// NGP.ini written by an older tool holds its paths in the ANSI code page ("caf\xE9" for "café"):
// read as such, the path names the file. A name the program is handed inside is UTF-8, so the
// same bytes given directly name no file.
TEST_F(WindowsFaultsTest, APathInTheSettingsInTheAnsiCodePageNamesItsFile) {
    const std::string utf8 = "caf\xC3\xA9.ngp";
    const std::string ansi = "caf\xE9.ngp";
    WriteFile(Path(utf8), Pattern(100, 5));
    WriteFile(Path("NGP.ini"),
              "[romlist]\r\ncount=2\r\n0=" + Path(ansi) + "\r\n1=" + Path(utf8) + "\r\n");
    const std::vector<std::string> list =
        core::ReadRememberedList(core::SettingsFile(Path("NGP.ini")));
    EXPECT_EQ(list, (std::vector<std::string>{Path(utf8), Path(utf8)}));
    const auto folder = std::make_shared<const std::string>(dir());
    EXPECT_FALSE(core::MakeRomEntry(folder, ansi, memory_));
    EXPECT_TRUE(core::MakeRomEntry(folder, utf8, memory_));
}

// The program killed while it writes: the output name holds the former file, and the hidden
// temporary file, marked for deletion on close, goes with the process.
TEST_F(WindowsFaultsTest, ABuildEndedByTerminateProcessLeavesTheFormerFileAndNothingElse) {
    WriteFile(Path("big.ngp"), Bytes(std::size_t{256} << 20, 0x5A));
    WriteFile(Path("out.gba"), "the former compilation");
    std::wstring command = L"\"" + Wide(PELLICOR_BUILD_PROGRAM) + L"\" -o out.gba big.ngp";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               Wide(dir()).c_str(), &startup, &process));
    // Ended as soon as its temporary file shows, long before the whole game is copied.
    bool seen = false;
    for (int wait = 0; wait < 2000 && !seen; ++wait) {
        for (const std::string& name : NamesIn(dir())) {
            seen = seen || name.rfind(".out.gba.", 0) == 0;
        }
        if (!seen) {
            if (WaitForSingleObject(process.hProcess, 5) == WAIT_OBJECT_0) {
                break;
            }
        }
    }
    TerminateProcess(process.hProcess, 9);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!seen) {
        GTEST_SKIP() << "the build ended before its temporary file could be seen";
    }
    EXPECT_TRUE(ReadBytes(Path("out.gba")) == ToBytes("the former compilation"));
    // The system closes a killed process's handles on its own time; the file marked for
    // deletion goes when its handle does.
    const std::vector<std::string> expected = {"big.ngp", "out.gba", "pellicor.gba"};
    for (int wait = 0; wait < 100 && NamesIn(dir()) != expected; ++wait) {
        Sleep(50);
    }
    EXPECT_EQ(NamesIn(dir()), expected);
}

}  // namespace
