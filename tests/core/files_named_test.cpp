// FilesNamed, which finds by hashed keys the files each of many names names, against
// NamesSameFile asked of every pair: the keys may only narrow the pairs asked, never lose one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/path.h"
#include "core/fs/file_system.h"
#include "tests/support/files.h"

namespace {

using namespace test_support;

class FilesNamedTest : public TempDirTest {};

TEST_F(FilesNamedTest, FindsWhatNamesSameFileFindsOfEveryPair) {
    // More files of one length than a spelling class is asked of pair by pair, so that their
    // real paths are compared too.
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
        files.push_back(Path("g" + std::to_string(i) + ".ngp"));
        WriteFile(files.back(), "same length");
    }
    WriteFile(Path("other.ngp"), "another length");
    files.push_back(Path("other.ngp"));
    files.push_back(Path("missing.gba"));  // a name nothing has yet
    files.push_back("");
    files.push_back(files[3]);  // the same file twice
    std::error_code linked;
    std::filesystem::create_hard_link(base::ToFsPath(files[5]), base::ToFsPath(Path("hard.ngp")),
                                      linked);

    const std::vector<std::string> names = {
        files[0],
        Path("./g3.ngp"),
        Path("G3.NGP"),
        Path("hard.ngp"),
        Path("missing.gba"),
        Path("./missing.gba"),
        Path("MISSING.GBA"),
        Path("new.gba"),
        Path("other.ngp"),
        dir(),
        "",
    };
    const auto named = core::fs::FilesNamed(names, files);
    ASSERT_EQ(named.size(), names.size());
    for (std::size_t n = 0; n < names.size(); ++n) {
        std::vector<std::size_t> expected;
        for (std::size_t f = 0; f < files.size(); ++f) {
            if (core::fs::NamesSameFile(names[n], files[f])) {
                expected.push_back(f);
            }
        }
        EXPECT_EQ(named[n], expected) << names[n];
    }
    // The cases that must be found on any file system.
    EXPECT_EQ(named[1], (std::vector<std::size_t>{3, 15}));
    EXPECT_EQ(named[5], std::vector<std::size_t>{13});
    if (!linked) {
        EXPECT_EQ(named[3], std::vector<std::size_t>{5});
    }
    EXPECT_TRUE(named[7].empty());
    EXPECT_TRUE(named[10].empty());
}

}  // namespace
