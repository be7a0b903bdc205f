// Paths longer than the system's ordinary limit: the extended-length form the file layer hands
// to the system, as a table, and whole builds in folders 300 and 1,000 characters deep.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/path.h"
#include "core/fs/win32_long_path.h"
#include "core/settings_file.h"
#include "tests/cli/cli_fixture.h"

namespace cli_test {
namespace {

using core::fs::ExtendedLengthPath;
using core::fs::kOrdinaryPathLimit;

std::wstring CurrentFolder() {
    std::wstring here(GetCurrentDirectoryW(0, nullptr), L'\0');
    here.resize(GetCurrentDirectoryW(static_cast<DWORD>(here.size()), here.data()));
    return here;
}

TEST(LongPathTest, LongPathsAreHandedOverFullAndPrefixed) {
    const std::wstring name(120, L'n');             // one folder name
    const std::wstring deep = name + L"\\" + name;  // 241 characters
    const std::wstring here = CurrentFolder();
    const std::wstring hereSlash = here.back() == L'\\' ? here : here + L"\\";
    struct Case {
        std::wstring path;
        std::wstring expected;
    };
    const Case cases[] = {
        // Within the limit: as it was, whatever its form.
        {L"C:\\games\\one.ngp", L"C:\\games\\one.ngp"},
        {L"C:/games/./x/../one.ngp", L"C:/games/./x/../one.ngp"},
        {L"one.ngp", L"one.ngp"},
        {L"\\\\server\\share\\one.ngp", L"\\\\server\\share\\one.ngp"},
        {L"", L""},
        // Drive paths: normalised, then prefixed.
        {L"C:\\" + deep + L"\\one.ngp", L"\\\\?\\C:\\" + deep + L"\\one.ngp"},
        {L"C:/" + name + L"/./x/../" + name + L"/one.ngp", L"\\\\?\\C:\\" + deep + L"\\one.ngp"},
        {L"C:\\" + name + L"\\\\\\" + name + L"\\/one.ngp", L"\\\\?\\C:\\" + deep + L"\\one.ngp"},
        {L"c:\\" + deep + L"\\..\\" + name + L"\\one.ngp",
         L"\\\\?\\c:\\" + name + L"\\" + name + L"\\one.ngp"},
        // The names the system would not keep: trailing dots and blanks.
        {L"C:\\" + deep + L"\\one.ngp. .", L"\\\\?\\C:\\" + deep + L"\\one.ngp"},
        // UNC paths keep their server and share.
        {L"\\\\server\\share\\" + deep, L"\\\\?\\UNC\\server\\share\\" + deep},
        {L"//server/share/" + name + L"/../" + deep, L"\\\\?\\UNC\\server\\share\\" + deep},
        // Relative ones are made full against the current folder.
        {deep + L"\\one.ngp", L"\\\\?\\" + hereSlash + deep + L"\\one.ngp"},
        {L".\\" + deep + L"\\x\\..\\one.ngp", L"\\\\?\\" + hereSlash + deep + L"\\one.ngp"},
        // Already extended, or a device: the system takes them as they are.
        {L"\\\\?\\C:\\" + deep + L"\\.\\one.ngp", L"\\\\?\\C:\\" + deep + L"\\.\\one.ngp"},
        {L"\\\\?\\UNC\\server\\share\\" + deep, L"\\\\?\\UNC\\server\\share\\" + deep},
        {L"\\\\.\\pipe\\" + deep, L"\\\\.\\pipe\\" + deep},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtendedLengthPath(c.path), c.expected) << base::FromFsPath(c.path);
    }
    // The limit itself: a full path of that length is ordinary, one more is not.
    const std::wstring atLimit = L"C:\\" + std::wstring(kOrdinaryPathLimit - 3, L'x');
    EXPECT_EQ(ExtendedLengthPath(atLimit), atLimit);
    EXPECT_EQ(ExtendedLengthPath(atLimit + L"y"), L"\\\\?\\" + atLimit + L"y");
}

class LongPathBuildTest : public ProgramTest, public ::testing::WithParamInterface<std::size_t> {
  protected:
    // A folder inside this test's folder whose full path is about length characters, made of
    // names of at most 100 characters.
    std::string DeepFolder(std::size_t length) {
        std::string folder = dir();
        for (char letter = 'a'; folder.size() + 1 < length; ++letter) {
            const std::size_t room = length - folder.size() - 1;
            folder = base::JoinPath(folder, std::string(std::min<std::size_t>(room, 100), letter));
        }
        std::filesystem::create_directories(base::ToFsPath(folder));
        return folder;
    }
};

TEST_P(LongPathBuildTest, BuildsVerifiesAndListsThere) {
    const std::string folder = DeepFolder(GetParam());
    ASSERT_GE(folder.size(), GetParam() - 1);
    const auto in = [&](const char* name) { return base::JoinPath(folder, name); };
    WriteFile(in("pellicor.gba"), Pattern(1001, 1));
    WriteFile(in("one.ngp"), Pattern(3000, 3));
    WriteFile(in("two.ngp"), Pattern(513, 4));
    WriteFile(in("bios.bin"), Pattern(256, 5));
    WriteFile(in("splash.bin"), Pattern(76800, 6));
    WriteFile(in("out.gba"), "an older compilation");
    const RunResult build =
        RunHere(PellicorBuild(), {"-o", in("out.gba"), "--force", "--emulator", in("pellicor.gba"),
                                  "--bios1", in("bios.bin"), "--splash", in("splash.bin"),
                                  "--verify", in("one.ngp"), in("two.ngp")});
    ASSERT_EQ(build.status, 0) << build.err;
    const RunResult list =
        RunHere(PellicorBuild(), {"--list", in("out.gba"), "--emulator", in("pellicor.gba")});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("splash"), std::string::npos) << list.out;
    EXPECT_EQ(ReadBytes(in("out.gba")).size(), 1004 + 76800 + 64 + 256 + 64 + 3000 + 64 + 516);

    // The output in use by the build is still refused there: identities work at that length.
    const RunResult self = RunHere(PellicorBuild(), {"-o", in("one.ngp"), "--force", "--emulator",
                                                     in("pellicor.gba"), in("one.ngp")});
    EXPECT_EQ(self.status, 1);
    EXPECT_NE(self.err.find("in use by this build"), std::string::npos) << self.err;

    // NGP.ini is replaced there whole, through a temporary file beside it.
    const core::SettingsFile settings(in("NGP.ini"));
    settings.writeString("config", "smsbios", in("bios.bin"));
    settings.writeString("config", "savelist", "0");
    EXPECT_EQ(settings.readString("config", "smsbios", "", 4096), in("bios.bin"));
    EXPECT_EQ(ReadText(in("NGP.ini")),
              "[config]\r\nsmsbios=" + in("bios.bin") + "\r\nsavelist=0\r\n");
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongPathBuildTest, ::testing::Values(300, 1000));

}  // namespace
}  // namespace cli_test
