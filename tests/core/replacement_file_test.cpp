// The replacing writer and the positioned reads: a replacement renamed over a file takes its
// name for good, and bytes far into a file are written and read where they belong. Both failed
// in the WebAssembly build before its file calls were corrected: in memory a replaced file came
// back under its name once the name was unlinked, and offsets past 2 GiB lost their high bits.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "core/fs/file_system.h"
#include "core/settings_file.h"
#include "tests/support/files.h"

namespace {

using namespace test_support;

class ReplacementFileTest : public TempDirTest {};

void Replace(const std::string& path, std::string_view text) {
    auto file = core::fs::ReplacementFile::create(path);
    ASSERT_TRUE(file.has_value()) << path;
    ASSERT_TRUE(file->writeAllAt(ToBytes(text), 0));
    ASSERT_TRUE(file->commit());
}

TEST_F(ReplacementFileTest, AReplacedFileStaysGoneOnceItsNameIsUnlinked) {
    const std::string path = Path("out.gba");
    WriteFile(path, "first");
    Replace(path, "second");
    Replace(path, "third");
    EXPECT_EQ(ReadText(path), "third");

    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_FALSE(Exists(path)) << "the name holds " << ReadText(path);
    EXPECT_EQ(ListFolder(dir()), std::vector<std::string>{});

    // Made anew, the name holds the new bytes only.
    Replace(path, "fourth");
    EXPECT_EQ(ReadText(path), "fourth");

    // The settings file goes through the same writer.
    const core::SettingsFile settings(Path("NGP.ini"));
    settings.writeString("config", "savelist", "1");
    settings.writeString("config", "savelist", "0");
    ASSERT_EQ(std::remove(settings.path().c_str()), 0);
    settings.writeString("config", "lastdir", "/games");
    EXPECT_EQ(ReadText(settings.path()), NewFileLines("[config]\nlastdir=/games\n"));
}

TEST_F(ReplacementFileTest, BytesFarIntoAFileAreWrittenAndReadWhereTheyBelong) {
    if (kNoHugeFiles != nullptr) {
        GTEST_SKIP() << kNoHugeFiles;
    }
    // Sparse, so nothing of this size is written to disk.
    const std::string path = Path("far.gba");
    const std::int64_t far = (std::int64_t{5} << 30) + 7;
    auto file = core::fs::ReplacementFile::create(path);
    ASSERT_TRUE(file.has_value());
    ASSERT_TRUE(file->writeAllAt(ToBytes("near"), 0));
    ASSERT_TRUE(file->writeAllAt(ToBytes("far"), far));
    ASSERT_TRUE(file->setLength(far + 5));
    ASSERT_TRUE(file->commit());

    const auto input = core::fs::OpenForReading(path);
    ASSERT_TRUE(input);
    EXPECT_EQ(core::fs::LengthOf(input.get()), far + 5);
    for (const auto& [at, expected] : {std::pair<std::int64_t, std::string>{0, "near"},
                                       {far - 1, std::string("\0far\0", 5)},
                                       {std::int64_t{3} << 30, std::string(4, '\0')}}) {
        std::string got(expected.size(), 'x');
        std::error_code reason;
        EXPECT_EQ(core::fs::ReadAt(input.get(), got.data(), got.size(), at, reason),
                  static_cast<std::int64_t>(got.size()))
            << at;
        EXPECT_EQ(got, expected) << at;
    }
}

}  // namespace
