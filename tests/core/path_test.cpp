// Joining and splitting paths.
#include "base/path.h"

#include <gtest/gtest.h>

namespace {

TEST(Paths, JoinPutsOneSeparatorAndNeverCuts) {
    EXPECT_EQ(base::JoinPath("/games", "a.ngp"), "/games/a.ngp");
    EXPECT_EQ(base::JoinPath("", "a.ngp"), "/a.ngp");
    const std::string longFolder(5000, 'd');
    EXPECT_EQ(base::JoinPath(longFolder, "x").size(), 5002u);
}

TEST(Paths, SplitAtTheLastSeparator) {
    struct Case {
        const char* path;
        bool split;
        const char* directory;
        const char* fileName;
    };
    const Case cases[] = {
        {"/games/nes/a.ngp", true, "/games/nes", "a.ngp"},
        {"/a.ngp", true, "", "a.ngp"},
        {"dir/", true, "dir", ""},
        {"bare.bin", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        const auto result = base::SplitPath(c.path);
        ASSERT_EQ(result.has_value(), c.split) << c.path;
        if (result) {
            EXPECT_EQ(result->directory, c.directory) << c.path;
            EXPECT_EQ(result->fileName, c.fileName) << c.path;
            EXPECT_EQ(base::JoinPath(result->directory, result->fileName), c.path);
        }
    }
}

}  // namespace
