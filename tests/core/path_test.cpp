// Joining and splitting paths, at the system's separator; on Windows '/' splits too.
#include "base/path.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A path written with '/' in the test, in the system's own separator.
std::string Native(std::string path) {
    // Where the separator is '/' already, this changes nothing.
    std::replace(path.begin(), path.end(), '/', base::kPathSeparator);
    return path;
}

TEST(Paths, JoinPutsOneSeparatorAndNeverCuts) {
    EXPECT_EQ(base::JoinPath(Native("/games"), "a.ngp"), Native("/games/a.ngp"));
    // An empty folder still gets its separator, which lets JoinPath undo SplitPath for a file in
    // the root.
    EXPECT_EQ(base::JoinPath("", "a.ngp"), Native("/a.ngp"));
    const std::string longFolder(5000, 'd');
    // 5000 characters, one separator and one more character make 5002.
    EXPECT_EQ(base::JoinPath(longFolder, "x").size(), 5002u);
}

TEST(Paths, SplitAtTheLastSeparator) {
    struct Case {
        std::string path;
        bool split;
        std::string directory;
        std::string fileName;
    };
    // An empty directory and no result are different answers: "/a.ngp" splits into "" and "a.ngp",
    // while "bare.bin" has no separator to split at.
    std::vector<Case> cases = {
        {Native("/games/nes/a.ngp"), true, Native("/games/nes"), "a.ngp"},
        {Native("/a.ngp"), true, "", "a.ngp"},
        {Native("dir/"), true, "dir", ""},
        {"bare.bin", false, "", ""},
        {"", false, "", ""},
    };
#ifdef _WIN32
    // Whichever separator comes last decides, and the ones before it stay as they were written.
    cases.push_back({"C:\\games/nes\\a.ngp", true, "C:\\games/nes", "a.ngp"});
    cases.push_back({"C:\\games\\nes/a.ngp", true, "C:\\games\\nes", "a.ngp"});
    cases.push_back({"C:\\a.ngp", true, "C:", "a.ngp"});
#endif
    for (const Case& c : cases) {
        const auto result = base::SplitPath(c.path);
        ASSERT_EQ(result.has_value(), c.split) << c.path;
        if (result) {
            EXPECT_EQ(result->directory, c.directory) << c.path;
            EXPECT_EQ(result->fileName, c.fileName) << c.path;
            // JoinPath puts in the system's separator, so a Windows path that was split at '/'
            // would not come back the same.
            if (c.path.find('/') == std::string::npos || base::kPathSeparator == '/') {
                EXPECT_EQ(base::JoinPath(result->directory, result->fileName), c.path);
            }
        }
    }
}

TEST(Paths, AFileInTheRootKeepsTheRootAsItsFolder) {
    // SplitPath gives "" as the directory here. FolderOf keeps the separator, because "" is its
    // answer for a bare name.
    EXPECT_EQ(base::FolderOf(Native("/a.ngp")), Native("/"));
    EXPECT_EQ(base::FolderOf(Native("/games/a.ngp")), Native("/games"));
    EXPECT_EQ(base::FolderOf("a.ngp"), "");
#ifdef _WIN32
    // Without its backslash, "C:" would mean the current folder of that drive rather than its
    // root.
    EXPECT_EQ(base::FolderOf("C:\\a.ngp"), "C:\\");
    EXPECT_EQ(base::FolderOf("C:/games/a.ngp"), "C:/games");
    EXPECT_EQ(base::RootLength("C:"), 2u);
#endif
}

}  // namespace
