// The file names a manifest takes: inside its folder, the same on every system; and no more
// refused than that.
#include "cli/manifest_names.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

TEST(ManifestNamesTest, OnlyNamesInsideTheFolderAreTaken) {
    // Only a component that is exactly ".." is refused, so "...", "..a" and "a.." pass, as does
    // the empty component in "sub//a.bin". Shell characters and a leading '-' are plain bytes of a
    // name here.
    for (const char* taken :
         {"a.bin", "./a.bin", "sub/a.bin", "sub//a.bin", "...", "..a", "a..", "sub/..a/b",
          "caf\xC3\xA9.bin", " a", "-rf", "~/a", "$HOME", "a;rm -rf x", "`a`"}) {
        EXPECT_EQ(RefusedManifestName(taken), "") << taken;
    }
    // The reason has to match word for word. "sub/.." and "sub/../a" are refused although neither
    // climbs above the folder: a ".." is not resolved against the part before it.
    const struct {
        const char* name;
        const char* reason;
    } refused[] = {
        {"", "is empty"},
        {"..", "leaves the manifest's folder: name a file in it or below it"},
        {"../a", "leaves the manifest's folder: name a file in it or below it"},
        {"sub/..", "leaves the manifest's folder: name a file in it or below it"},
        {"sub/../a", "leaves the manifest's folder: name a file in it or below it"},
        {"/a", "is absolute: name the file relative to the manifest's folder"},
        {"//server/a", "is absolute: name the file relative to the manifest's folder"},
        {"C:a", "holds a ':', which Windows reads as a drive or a stream"},
        {"C:/a", "holds a ':', which Windows reads as a drive or a stream"},
        {"a.bin:stream", "holds a ':', which Windows reads as a drive or a stream"},
        {"sub\\a", "holds a '\\': folders are separated by '/'"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(RefusedManifestName(c.name), c.reason) << c.name;
    }
#ifdef _WIN32
    // On Windows a leading backslash is a root, and the answer for absolute names comes before the
    // one for backslashes. Elsewhere it is a '\' like the one in "sub\a".
    EXPECT_EQ(RefusedManifestName("\\a"),
              "is absolute: name the file relative to the manifest's folder");
#else
    EXPECT_EQ(RefusedManifestName("\\a"), "holds a '\\': folders are separated by '/'");
#endif
}

}  // namespace
}  // namespace cli
