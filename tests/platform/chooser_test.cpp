// The choosers on the shared record: filter lists and case-blind patterns, what a chooser asks
// the host, and what it writes back (only on confirm): the result form, the 1-based filter
// index, the default extension and the current directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/path.h"
#include "platform/chooser.h"
#include "tests/platform/test_dialog.h"
#include "tests/support/files.h"

namespace platform_test {
namespace {

using namespace platform;
namespace fs = std::filesystem;

// folder/name with the system's separator, as the chooser gives paths back.
std::string At(const std::string& folder, std::string name) {
    std::replace(name.begin(), name.end(), '/', base::kPathSeparator);
    return folder + base::kPathSeparator + name;
}
using namespace std::literals;

TEST(ChooserPatternTest, FilterListsSplitIntoPairsAndPatterns) {
    const std::vector<ChooserFilter> filters =
        ParseFilterList("*.NGP;*.WS\0*.NGP; *.WS\0*.*\0*.*\0\0"s);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].display, "*.NGP;*.WS");
    EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.NGP", "*.WS"}));
    EXPECT_EQ(filters[1].display, "*.*");
    EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.*"}));
    // Ended by the end of the text rather than a second NUL, and a display text without its
    // pattern is no pair.
    EXPECT_EQ(ParseFilterList("*.GBA\0*.GBA\0orphan"s).size(), 1u);
    EXPECT_TRUE(ParseFilterList("").empty());
}

TEST(ChooserPatternTest, PatternsMatchRegardlessOfLetterCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"game.ngp", "*.NGP", true},
        {"GAME.Ngp", "*.ngp", true},
        {"x.ws", "*.WS", true},
        {"game.ngpx", "*.NGP", false},
        {"game.ngp.bak", "*.NGP", false},
        {"ngp", "*.NGP", false},
        {"README", "*.*", true},
        {"a.b", "?.?", true},
        {"ab.b", "?.?", false},
        {"abc", "a*c", true},
        {"ac", "a*?c", false},
        {"aXbXc", "a*b*c", true},
        {"", "*", true},
        {"splash.RAW", "*.raw", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    }
    EXPECT_EQ(CaseInsensitivePattern("*.NGP"), "*.[nN][gG][pP]");
    EXPECT_EQ(CaseInsensitivePattern("a1?.b"), "[aA]1?.[bB]");
    EXPECT_EQ(CaseInsensitivePattern("*.*"), "*") << "any file, with or without a dot";
}

// A dialog to own the choosers, and a fresh folder as the current directory.
class ChooserTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        previous_ = fs::current_path();
        dir = test_support::MakeTempFolder("platform-chooser");
        ASSERT_FALSE(dir.empty());
        fs::create_directories(At(dir, "games/more"));
        fs::create_directories(At(dir, "bios"));
        fs::current_path(dir);
        record.hwndOwner = &dialog;
        record.lpstrFile = &buffer;
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(dir);
    }

    static ChooserOutcome Confirm(std::vector<std::string> paths, std::size_t filterIndex = 0) {
        return ChooserOutcome{true, std::move(paths), filterIndex};
    }

    std::string dir;
    std::string buffer;
    ChooserRecord record;

  private:
    fs::path previous_;
};

TEST_F(ChooserTest, TheRequestCarriesTheRecordsFieldsAndInputWaitsMeanwhile) {
    record.lpstrFilter = "*.NGP;*.WS\0*.NGP;*.WS\0*.*\0*.*\0\0"sv;
    record.lpstrInitialDir = ".";
    record.lpstrTitle = "Add files...";
    record.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY;
    buffer = "first text";

    // A host that also tries a person's click while its chooser is open.
    struct ClickingHost : ScriptedHost {
        ChooserOutcome runChooser(Dialog& owner, const ChooserRequest& request) override {
            ownerWasModal = owner.inModal();
            owner.personClick(kCheck);
            return ScriptedHost::runChooser(owner, request);
        }
        bool ownerWasModal = false;
    } clickingHost;
    TestDialog owner;
    owner.open(clickingHost);
    record.hwndOwner = &owner;

    EXPECT_FALSE(GetOpenFileName(record));
    ASSERT_EQ(clickingHost.chooserRequests().size(), 1u);
    const ChooserRequest& request = clickingHost.chooserRequests()[0];
    EXPECT_EQ(request.mode, ChooserRequest::Mode::Open);
    EXPECT_EQ(request.title, "Add files...");
    EXPECT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filterIndex, 0u);
    EXPECT_EQ(request.initialDirectory, dir) << "\".\" is taken against the current directory";
    EXPECT_EQ(request.initialName, "first text");
    EXPECT_TRUE(request.multiple);
    EXPECT_TRUE(request.mustExist);
    EXPECT_TRUE(clickingHost.ownerWasModal);
    EXPECT_EQ(owner.item<CheckBox>(kCheck)->getCheck(), 0);
    EXPECT_FALSE(owner.inModal());

    // No title and no initial folder leave both to the host.
    record.lpstrTitle.reset();
    record.lpstrInitialDir.reset();
    record.Flags = OFN_EXPLORER;
    GetSaveFileName(record);
    const ChooserRequest& save = clickingHost.chooserRequests()[1];
    EXPECT_EQ(save.mode, ChooserRequest::Mode::Save);
    EXPECT_EQ(save.title, "");
    EXPECT_EQ(save.initialDirectory, "");
    EXPECT_FALSE(save.multiple);
    EXPECT_FALSE(save.mustExist);
}

TEST_F(ChooserTest, OnlyAConfirmedChooserWritesTheResultTheFilterIndexAndTheDirectory) {
    record.lpstrFilter = "*.NGP\0*.NGP\0*.*\0*.*\0\0"sv;
    buffer = "kept";

    host.queueChooser(Confirm({At(dir, "bios/any.bin")}, 1));  // on the second pair, "*.*"
    ASSERT_TRUE(GetOpenFileName(record));
    EXPECT_EQ(buffer, At(dir, "bios/any.bin"));
    EXPECT_EQ(record.nFileOffset, dir.size() + 6);
    EXPECT_EQ(record.nFileExtension, buffer.size() - 3);
    EXPECT_EQ(record.nFilterIndex, 2u);
    EXPECT_EQ(fs::current_path().string(), At(dir, "bios"));

    // The next chooser, of any kind, opens on that pair of its own list.
    record.lpstrFilter = "*.GBA\0*.GBA\0*.*\0*.*\0\0"sv;
    buffer = "Corvane.GBA";
    host.queueChooserCancel();
    EXPECT_FALSE(GetSaveFileName(record));
    EXPECT_EQ(host.chooserRequests().back().filterIndex, 1u);
    EXPECT_EQ(buffer, "Corvane.GBA");
    EXPECT_EQ(record.nFilterIndex, 2u);
    EXPECT_EQ(record.nFileOffset, dir.size() + 6);
    EXPECT_EQ(fs::current_path().string(), At(dir, "bios"));

    // A confirm without any file is a failure too; and with no answer queued, a cancel.
    host.queueChooser(Confirm({}, 0));
    EXPECT_FALSE(GetOpenFileName(record));
    EXPECT_FALSE(GetOpenFileName(record));
    EXPECT_EQ(record.nFilterIndex, 2u);
    EXPECT_EQ(buffer, "Corvane.GBA");

    // An index past the list opens on its last pair.
    record.nFilterIndex = 9;
    GetOpenFileName(record);
    EXPECT_EQ(host.chooserRequests().back().filterIndex, 1u);
}

TEST_F(ChooserTest, SeveralFilesComeAsTheFolderThenEachNameAndAnEmptyOne) {
    record.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT;
    const std::string games = At(dir, "games");

    host.queueChooser(Confirm({At(games, "b.ws"), At(games, "a.ngp")}));
    ASSERT_TRUE(GetOpenFileName(record));
    EXPECT_EQ(buffer, games + "\0b.ws\0a.ngp\0\0"s);
    EXPECT_EQ(record.nFileOffset, games.size() + 1);
    EXPECT_EQ(fs::current_path().string(), games);

    // One file of a multiple selection is the plain full path.
    host.queueChooser(Confirm({At(games, "more/c.ngp")}));
    ASSERT_TRUE(GetOpenFileName(record));
    EXPECT_EQ(buffer, At(games, "more/c.ngp"));
    EXPECT_EQ(record.nFileOffset, games.size() + 6);
    EXPECT_EQ(fs::current_path().string(), At(games, "more"));

    // Files from several folders: their deepest common folder, names relative to it.
    host.queueChooser(Confirm({At(games, "more/c.ngp"), At(dir, "bios/d.ws"), At(games, "e.ngp")}));
    ASSERT_TRUE(GetOpenFileName(record));
    EXPECT_EQ(buffer, dir + "\0"s + At("games", "more/c.ngp") + "\0"s + At("bios", "d.ws") + "\0"s +
                          At("games", "e.ngp") + "\0\0"s);
    EXPECT_EQ(record.nFileOffset, dir.size() + 1);
    EXPECT_EQ(fs::current_path().string(), dir);

    // Without the multiple flag only the first file counts.
    record.Flags = OFN_EXPLORER;
    host.queueChooser(Confirm({At(games, "a.ngp"), At(games, "b.ws")}));
    ASSERT_TRUE(GetOpenFileName(record));
    EXPECT_EQ(buffer, At(games, "a.ngp"));
}

TEST_F(ChooserTest, ASavedNameWithoutAnExtensionGetsTheDefaultOnce) {
    struct Case {
        std::string chosen;
        std::string written;
        std::string extension;
    };
    const Case cases[] = {
        {At(dir, "out"), At(dir, "out.GBA"), "GBA"},
        {At(dir, "out.gba"), At(dir, "out.gba"), "gba"},
        {At(dir, "games/v1.2"), At(dir, "games/v1.2"), "2"},
        {At(dir, "games.old/out"), At(dir, "games.old/out.GBA"), "GBA"},  // a dot in the folder
    };
    record.lpstrDefExt = "GBA";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        host.queueChooser(Confirm({c.chosen}));
        ASSERT_TRUE(GetSaveFileName(record));
        EXPECT_EQ(buffer, c.written);
        EXPECT_EQ(buffer.substr(record.nFileExtension), c.extension);
    }
    // Open choosers never extend a name, and without a default extension neither does save.
    host.queueChooser(Confirm({At(dir, "bios/image")}));
    ASSERT_TRUE(GetOpenFileName(record));
    EXPECT_EQ(buffer, At(dir, "bios/image"));
    EXPECT_EQ(record.nFileExtension, buffer.size());
    record.lpstrDefExt.reset();
    host.queueChooser(Confirm({At(dir, "out")}));
    ASSERT_TRUE(GetSaveFileName(record));
    EXPECT_EQ(buffer, At(dir, "out"));
}

TEST_F(ChooserTest, ResultsAreNotCutToTheRecordsBufferSize) {
    record.nMaxFile = 16;
    const std::string deep = At(dir, "") + std::string(200, 'd');
    fs::create_directories(deep);
    const std::string path = At(deep, "") + std::string(200, 'n') + ".ngp";
    host.queueChooser(Confirm({path}));
    ASSERT_TRUE(GetOpenFileName(record));
    EXPECT_EQ(buffer, path);
    EXPECT_EQ(fs::current_path().string(), deep);
}

}  // namespace
}  // namespace platform_test
