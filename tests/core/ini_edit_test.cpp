// Setting keys by edits found in one reading and made while the file is copied: the line end
// of a new file, and copies that cannot be made whole.
#include "ini_edit.h"

#include "fixture.h"

namespace {

using core::TextEdit;
using KeyValues = std::vector<std::pair<std::string, std::string>>;

using IniEditTest = core_test::OpenSettingsTest;

TEST_F(IniEditTest, TheNewFileLineEndIsUsedOnlyWhereTheFileSetsNone) {
    const KeyValues keys = {{"k", "v"}};
    struct Case {
        const char* what;
        const char* content;  // null: no file
        std::vector<TextEdit> edits;
    };
    const Case cases[] = {
        {"no file", nullptr, {{0, 0, "[config]\r\nk=v\r\n"}}},
        {"an empty file", "", {{0, 0, "[config]\r\nk=v\r\n"}}},
        {"a single line without an end", "[config]", {{8, 8, "\r\nk=v\r\n"}}},
        {"a first line that ends in a line feed", "[config]\n", {{9, 9, "k=v\n"}}},
    };
    for (const Case& c : cases) {
        std::FILE* const fd = c.content != nullptr ? Open(c.content) : nullptr;
        EXPECT_EQ(core::PlanKeyEdits(fd, "config", keys, "\r\n"), c.edits) << c.what;
    }
}

TEST_F(IniEditTest, ACopyStopsWhenTheFileEndsBeforeAnEditOrTheSinkRefuses) {
    std::FILE* const fd = Open("[config]\nk=old\n");
    const std::vector<TextEdit> edits = {{11, 14, "new"}, {15, 15, "added=1\n"}};
    std::string copy;
    const auto toCopy = [&](std::string_view bytes) {
        copy += bytes;
        return true;
    };
    EXPECT_TRUE(core::CopyWithEdits(fd, edits, toCopy));
    EXPECT_EQ(copy, "[config]\nk=new\nadded=1\n");

    // An edit past the end: the file was cut short since it was read.
    const std::vector<TextEdit> beyond = {{40, 40, "x=1\n"}};
    EXPECT_FALSE(core::CopyWithEdits(fd, beyond, toCopy));
    EXPECT_FALSE(core::CopyWithEdits(nullptr, beyond, toCopy));

    int calls = 0;
    EXPECT_FALSE(core::CopyWithEdits(fd, edits, [&](std::string_view) { return ++calls > 1; }));
    EXPECT_EQ(calls, 1);
}

}  // namespace
