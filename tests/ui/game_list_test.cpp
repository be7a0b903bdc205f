// The game list and the details panel: the reload at start, adding, dropping, removing,
// moving, sorting, and taking titles and options over into the entries.
#include <filesystem>
#include <functional>

#include "base/path.h"
#include "core/rom_entry.h"
#include "core/settings_memory.h"
#include "tests/ui/dialog_fixture.h"

namespace ui::testing {
namespace {

using namespace res;
using Titles_ = std::vector<std::string>;
using platform::Key;

// Drives the dialog through the scripted host and checks the list, the details panel, the total
// and the settings file. Options changed in the panel reach the current entry through a selection
// change or a sort, while remove and move leave them uncommitted; a title goes over when its edit
// loses the focus. Tests therefore often select another game and come back to see what an entry
// really holds. Opening the dialog again inside a test keeps the folder and the process context,
// so what was remembered of a game can reach the next round.
class GameListTest : public DialogTest {
  protected:
    // Games a, b, c (and more on request) in the folder "g", added through one chooser.
    void OpenWithGames(const std::vector<std::string>& names = {"a", "b", "c"}) {
        std::vector<std::string> paths;
        for (const std::string& name : names) {
            // The size grows by one byte per game, 100, 101 and 102 for a, b and c, so no two
            // games of a batch have the same contents.
            paths.push_back(MakeFile("g/" + name + ".ngp", 100 + paths.size()));
        }
        Open();
        AddThroughChooser(paths);
    }

    // Gives the current entry a title as a person does: typed, then the edit loses the focus.
    void Retitle(int index, std::string_view title) {
        host.select(IDC_GAMELIST, index);
        host.setText(IDC_TITLE, title);
        host.focus(IDC_GAMELIST);
    }

    // The follow value the panel shows for an entry after a commit and a fresh look.
    std::string ShownFollowValue(int index, int other) {
        // Leaving the entry commits the panel into it, provided index is the current entry and
        // other is a different one. Coming back fills the panel from the entry, so the text
        // returned is the stored number and not what was typed.
        host.select(IDC_GAMELIST, other);
        host.select(IDC_GAMELIST, index);
        return Text(IDC_FOLLOWVALUE);
    }
};

TEST_F(GameListTest, TheRememberedListIsReloadedSkippingWhatCannotBeAdded) {
    const std::string a = MakeFile("g/a.ngp", 10);
    const std::string b = MakeFile("g/b.ngp", 20);
    const std::string c = MakeFile("g/c.ngp", 30);
    MakeFile("bare.ngp", 10);  // in the current directory, yet named without a folder
    struct Case {
        std::string name;
        std::string romlist;
        Titles_ titles;
    };
    // Entries are looked up by number from 0 below count, and gaps are skipped: with count=9 and
    // key 1 written before key 0 the result is still a, b. The huge count has its second game at
    // key 5, so a reload that stopped at the first gap would miss it. A count of 1 leaves key 1
    // out although its file exists.
    const Case cases[] = {
        {"keys missing", "count=3\n0=" + a + "\n2=" + c + "\n", {"a", "c"}},
        {"no separator", "count=3\n0=bare.ngp\n1=" + b + "\n2=bare\n", {"b"}},
        {"empty value", "count=3\n0=" + a + "\n1=\n2=" + c + "\n", {"a", "c"}},
        {"missing file", "count=2\n0=" + a + "x\n1=" + b + "\n", {"b"}},
        {"count 0", "count=0\n0=" + a + "\n", {}},
        {"negative count", "count=-1\n0=" + a + "\n", {}},
        {"no count", "0=" + a + "\n", {}},
        {"count beyond keys", "count=9\n1=" + b + "\n0=" + a + "\n", {"a", "b"}},
        {"huge count", "count=2147483647\n0=" + c + "\n5=" + a + "\n", {"c", "a"}},
        {"count below keys", "count=1\n0=" + a + "\n1=" + b + "\n", {"a"}},
    };
    for (const Case& c : cases) {
        WriteSettings("[romlist]\n" + c.romlist);
        Open();
        EXPECT_EQ(Titles(), c.titles) << c.name;
        // A reload makes the first game current; -1 means that no row is selected.
        EXPECT_EQ(Selection(), c.titles.empty() ? -1 : 0) << c.name;
        EXPECT_EQ(Text(IDC_TITLE), c.titles.empty() ? "" : c.titles.front()) << c.name;
    }
}

TEST_F(GameListTest, NoReloadWhenTheListIsNotRemembered) {
    const std::string a = MakeFile("g/a.ngp", 10);
    // The romlist section names an existing file and would be reloaded by default, so savelist=0
    // is what keeps the list empty.
    const std::string settings = "[config]\nsavelist=0\n[romlist]\ncount=1\n0=" + a + "\n";
    WriteSettings(settings);
    Open();
    EXPECT_TRUE(Titles().empty());
    // Comparing the whole text shows that opening the dialog left the file as it was, the unused
    // list included.
    EXPECT_EQ(ReadSettings(), settings);
}

TEST_F(GameListTest, TheAddChooserAsksForGamesInTheLastFolder) {
    MakeFile("g/a.ngp", 10);
    WriteSettings("[config]\nlastdir=" + Path("g") + "\n");
    Open();
    host.queueChooserCancel();
    host.click(IDC_ADD);

    ASSERT_EQ(host.chooserRequests().size(), 1u);
    const platform::ChooserRequest& request = host.chooserRequests().front();
    EXPECT_EQ(request.mode, platform::ChooserRequest::Mode::Open);
    EXPECT_EQ(request.title, "Add files...");
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].display, "*.NGP;*.WS");
    EXPECT_EQ(request.filters[0].patterns, (Titles_{"*.NGP", "*.WS"}));
    EXPECT_EQ(request.filters[1].display, "*.*");
    EXPECT_EQ(request.filters[1].patterns, Titles_{"*.*"});
    EXPECT_EQ(request.initialDirectory, Path("g"));
    EXPECT_EQ(request.initialName, "");
    EXPECT_TRUE(request.multiple);
    EXPECT_TRUE(request.mustExist);
    EXPECT_EQ(context.chooser.Flags, 0x81204u);
    EXPECT_FALSE(context.chooser.lpstrDefExt.has_value());

    // Cancelled: nothing added, nothing written.
    EXPECT_TRUE(Titles().empty());
    EXPECT_EQ(Setting("config", "lastdir"), Path("g"));
}

TEST_F(GameListTest, WithoutALastFolderTheChooserOpensInTheCurrentDirectory) {
    const std::string bios = MakeFile("bios/b.ngp", 10);
    Open();
    host.queueChooserCancel();
    host.click(IDC_ADD);
    ASSERT_EQ(host.chooserRequests().size(), 1u);
    EXPECT_EQ(host.chooserRequests().back().initialDirectory, folder.string());

    // The current directory of the moment, not the start folder: a confirmed BIOS chooser
    // moves it and writes no lastdir.
    QueueChosen({bios});
    host.click(IDC_BIOS1);
    host.queueChooserCancel();
    host.click(IDC_ADD);
    // The three requests are the cancelled add, the BIOS chooser and the second add, so back() is
    // the second add.
    ASSERT_EQ(host.chooserRequests().size(), 3u);
    EXPECT_EQ(host.chooserRequests().back().initialDirectory, Path("bios"));
    // With no settings file there is no lastdir, so the folder above can't have come from there.
    EXPECT_FALSE(std::filesystem::exists(folder / "NGP.ini"));
}

TEST_F(GameListTest, AddingToAnEmptyListMakesTheFirstGameCurrent) {
    const std::string path = MakeFile("g/Tiny_Racer (J).ngp", 2047);
    Open();
    AddThroughChooser({path});
    // The title is made from the file name: the extension and the part in brackets go, and '_'
    // becomes a space, so "Tiny_Racer (J).ngp" gives "Tiny Racer".
    EXPECT_EQ(Titles(), Titles_{"Tiny Racer"});
    EXPECT_EQ(Selection(), 0);
    EXPECT_EQ(Text(IDC_TITLE), "Tiny Racer");
    EXPECT_EQ(Text(IDC_FILENAME), "Tiny_Racer (J).ngp");
    EXPECT_EQ(Text(IDC_SIZE), "2k");
    EXPECT_EQ(Text(IDC_FOLLOWVALUE), "0");
    EXPECT_EQ(Text(IDC_TOTAL), "2k");
    for (int id : {IDC_TITLE, IDC_FOLLOWVALUE, IDC_PAL, IDC_GAMEGEAR, IDC_SMS, IDC_SMS2,
                   IDC_FOLLOWSPRITE, IDC_FOLLOWMEM}) {
        EXPECT_TRUE(Enabled(id)) << id;
    }
    // This box stays disabled even with a game selected, unlike the controls in the loop.
    EXPECT_FALSE(Enabled(IDC_SPEEDHACK));
    EXPECT_EQ(Check(IDC_SMS), 1);
    EXPECT_EQ(Check(IDC_FOLLOWSPRITE), 1);
    EXPECT_EQ(Setting("config", "lastdir"), Path("g"));
}

TEST_F(GameListTest, AddingSeveralFilesKeepsTheirOrderAndTheCurrentGame) {
    OpenWithGames({"a"});
    const std::string b = MakeFile("h/b.WS", 10);
    const std::string c = MakeFile("h/c.ngp", 10);
    // Typed but not committed, so a refresh of the panel during the add would replace it with the
    // stored value.
    host.setText(IDC_FOLLOWVALUE, "42");
    // The middle file doesn't exist and is skipped without stopping the batch. c is given before
    // b, so the expected titles would differ if the add sorted them.
    AddThroughChooser({c, Path("h/gone.ngp"), b});
    EXPECT_EQ(Titles(), (Titles_{"a", "c", "b"}));
    EXPECT_EQ(Selection(), 0);
    EXPECT_EQ(Text(IDC_TITLE), "a");
    EXPECT_EQ(Text(IDC_FOLLOWVALUE), "42");  // the panel was left alone
    EXPECT_EQ(Setting("config", "lastdir"), Path("h"));

    host.select(IDC_GAMELIST, 2);
    EXPECT_EQ(Text(IDC_FILENAME), "b.WS");
    EXPECT_EQ(Check(IDC_GAMEGEAR), 1);  // the default of a ".WS" name
    EXPECT_EQ(Check(IDC_SMS), 0);
}

TEST_F(GameListTest, FilesChosenFromSeveralFoldersAreNamedByTheirOwnNames) {
    const std::string a = MakeFile("g/a.ngp", 10);
    const std::string b = MakeFile("h.gg/sub/b_c.ngp", 3000);
    const std::string c = MakeFile("h.gg/sub/d.ngp", 10);
    Open();
    AddThroughChooser({a, b, c});
    EXPECT_EQ(Titles(), (Titles_{"a", "b c", "d"}));
    host.select(IDC_GAMELIST, 1);
    EXPECT_EQ(Text(IDC_FILENAME), "b_c.ngp");
    // 3000 bytes are about 2.93 KiB and show as 2k, so the size is not rounded to the nearest
    // kilobyte.
    EXPECT_EQ(Text(IDC_SIZE), "2k");
    EXPECT_EQ(Check(IDC_GAMEGEAR), 0);  // ".gg" in a folder's name is not the game's
    EXPECT_EQ(Check(IDC_SMS), 1);
    // The folder the chooser reports for the batch: the one the files have in common.
    EXPECT_EQ(Setting("config", "lastdir"), folder.string());
}

TEST_F(GameListTest, ASelectionLongerThanTheChoosersBufferIsAddedWhole) {
    std::vector<std::string> paths;
    // The names have 185 or 186 characters, which makes 18590 for the hundred of them even without
    // their folders.
    for (int i = 0; i < 100; ++i) {
        paths.push_back(MakeFile("g/" + std::string(180, 'n') + std::to_string(i) + ".ngp", 10));
    }
    Open();
    AddThroughChooser(paths);
    EXPECT_EQ(Titles().size(), paths.size());
    // The last row is checked by its full name, which would show a batch cut off in the middle of
    // a name.
    host.select(IDC_GAMELIST, 99);
    EXPECT_EQ(Text(IDC_FILENAME), std::string(180, 'n') + "99.ngp");
}

TEST_F(GameListTest, SizesAreShownInWholeKilobytes) {
    struct Case {
        std::size_t bytes;
        const char* shown;
    };
    // 959 bytes already count as 1k, so the size is not simply cut down either; 0 bytes stay 0k.
    const Case cases[] = {{0, "0k"}, {959, "1k"}, {1048576, "1024k"}, {2047, "2k"}};
    Open();
    for (const Case& c : cases) {
        const std::string path = MakeFile("g/" + std::to_string(c.bytes) + ".ngp", c.bytes);
        // In the first round the list is empty and this does nothing. Later it takes out the
        // previous game, so that the total equals the size of the one game added next.
        host.click(IDC_REMOVE);
        AddThroughChooser({path});
        EXPECT_EQ(Text(IDC_SIZE), c.shown) << c.bytes;
        EXPECT_EQ(Text(IDC_TOTAL), c.shown) << c.bytes;
    }
}

TEST_F(GameListTest, RemoveSelectsTheNeighbourAndLowersTheTotal) {
    struct Case {
        int removed;
        Titles_ left;
        int selected;
        const char* total;
    };
    // Games of 10, 20 and 40 KiB (70k together), so the total tells which one went.
    const Case cases[] = {
        {2, {"a", "b"}, 1, "30k"},
        {0, {"b", "c"}, 0, "60k"},
        {1, {"a", "c"}, 1, "50k"},
    };
    for (const Case& c : cases) {
        Open();
        AddThroughChooser(
            {MakeFile("g/a.ngp", 10240), MakeFile("g/b.ngp", 20480), MakeFile("g/c.ngp", 40960)});
        ASSERT_EQ(Text(IDC_TOTAL), "70k");
        host.select(IDC_GAMELIST, c.removed);
        host.click(IDC_REMOVE);
        EXPECT_EQ(Titles(), c.left) << c.removed;
        // The next game moves into the removed row and is selected there. When the last row goes
        // there is no next game, so the new last row is selected: removing row 2 of three selects
        // row 1.
        EXPECT_EQ(Selection(), c.selected) << c.removed;
        EXPECT_EQ(Text(IDC_TITLE), c.left[static_cast<std::size_t>(c.selected)]) << c.removed;
        // The total drops by the size of the removed game: 70k less 40k for c, less 10k for a,
        // less 20k for b.
        EXPECT_EQ(Text(IDC_TOTAL), c.total) << c.removed;
    }
}

TEST_F(GameListTest, RemovingTheOnlyGameEmptiesAndDisablesThePanel) {
    for (const bool splash : {false, true}) {
        WriteSettings(splash ? "[config]\nsplashfile=/s/splash.raw\n" : "");
        const std::string path = MakeFile("g/big.ngp", 300000);
        Open();
        AddThroughChooser({path});
        // A configured splash file adds 75k to the total, 293k + 75k = 368k, although the test
        // creates no such file.
        EXPECT_EQ(Text(IDC_TOTAL), splash ? "368k" : "293k");
        host.click(IDC_REMOVE);
        EXPECT_TRUE(Titles().empty());
        EXPECT_EQ(Selection(), -1);
        EXPECT_EQ(Text(IDC_TITLE), "");
        EXPECT_EQ(Text(IDC_FILENAME), "");
        EXPECT_EQ(Text(IDC_SIZE), "");
        EXPECT_FALSE(Enabled(IDC_TITLE));
        EXPECT_FALSE(Enabled(IDC_FOLLOWMEM));
        // Without a game IDC_SMS stays checked and IDC_FOLLOWSPRITE is cleared, whereas a newly
        // added ".ngp" game starts with both checked.
        EXPECT_EQ(Check(IDC_SMS), 1);
        EXPECT_EQ(Check(IDC_FOLLOWSPRITE), 0);
        EXPECT_EQ(Text(IDC_TOTAL), splash ? "75k" : "0k");
        host.click(IDC_REMOVE);  // nothing left to remove
        EXPECT_EQ(Text(IDC_TOTAL), splash ? "75k" : "0k");
    }
}

TEST_F(GameListTest, RemoveDropsWhatThePanelHeldAndSettingsCommittedEarlierStay) {
    OpenWithGames({"a", "b"});
    host.setText(IDC_FOLLOWVALUE, "7");
    host.select(IDC_GAMELIST, 1);  // commits 7 into a
    host.select(IDC_GAMELIST, 0);
    host.setText(IDC_FOLLOWVALUE, "9");
    host.click(IDC_REMOVE);
    // The game comes back after b, in row 1. It brings the 7 that was committed before, while the
    // 9 existed only in the panel and was lost with the removal.
    AddThroughChooser({Path("g/a.ngp")});
    host.select(IDC_GAMELIST, 1);
    EXPECT_EQ(Text(IDC_FOLLOWVALUE), "7");
}

TEST_F(GameListTest, MoveCarriesTheSelectedGameAndStopsAtTheEnds) {
    struct Case {
        int selected;
        bool up;
        Titles_ after;
        int selectedAfter;
    };
    // A move swaps the game with its neighbour and the selection goes with it: row 2 moved up
    // turns a, b, c into a, c, b and selects row 1. The first two cases push against an end and
    // change nothing.
    const Case cases[] = {
        {0, true, {"a", "b", "c"}, 0}, {2, false, {"a", "b", "c"}, 2},
        {1, true, {"b", "a", "c"}, 0}, {1, false, {"a", "c", "b"}, 2},
        {2, true, {"a", "c", "b"}, 1}, {0, false, {"b", "a", "c"}, 1},
    };
    for (const Case& c : cases) {
        OpenWithGames();
        host.select(IDC_GAMELIST, c.selected);
        const std::string shown = Text(IDC_TITLE);
        host.upDown(IDC_MOVE, c.up);
        EXPECT_EQ(Titles(), c.after) << c.selected << c.up;
        EXPECT_EQ(Selection(), c.selectedAfter) << c.selected << c.up;
        EXPECT_EQ(Text(IDC_TITLE), shown);
        // The control is back at 0 after the press, whether or not the game moved, so no position
        // builds up from one press to the next.
        EXPECT_EQ(dialog->item<platform::UpDown>(IDC_MOVE)->position(), 0);
        const bool moved = c.after != Titles_{"a", "b", "c"};
        // The focus tells the two outcomes apart: a real move leaves it on the up-down control, a
        // press at an end leaves it in the list.
        EXPECT_EQ(dialog->focus(), moved ? IDC_MOVE : IDC_GAMELIST) << c.selected << c.up;
    }
}

TEST_F(GameListTest, MoveNeitherCommitsNorRefreshesThePanel) {
    OpenWithGames({"a", "b"});
    host.setText(IDC_FOLLOWVALUE, "33");
    // The false means down: a goes from row 0 to row 1 while its 33 is still only in the panel.
    host.upDown(IDC_MOVE, false);
    EXPECT_EQ(Titles(), (Titles_{"b", "a"}));
    EXPECT_EQ(Text(IDC_FOLLOWVALUE), "33");
    // The moved game is still the current one: the next commit goes into it.
    EXPECT_EQ(ShownFollowValue(1, 0), "33");

    host.setText(IDC_FOLLOWVALUE, "44");
    host.upDown(IDC_MOVE, true);
    host.click(IDC_REMOVE);  // removes a, whose 44 was never committed
    AddThroughChooser({Path("g/a.ngp")});
    // Added again behind b, the game is in row 1 and shows the last value that was committed.
    host.select(IDC_GAMELIST, 1);
    EXPECT_EQ(Text(IDC_FOLLOWVALUE), "33");

    // Moved up, the game stays current as well.
    host.setText(IDC_FOLLOWVALUE, "55");
    host.upDown(IDC_MOVE, true);
    EXPECT_EQ(Titles(), (Titles_{"a", "b"}));
    EXPECT_EQ(ShownFollowValue(0, 1), "55");
}

TEST_F(GameListTest, SortOrdersTitlesIgnoringLetterCaseAndCommitsFirst) {
    OpenWithGames({"t1", "t2", "t3", "t4", "t5"});
    // Compared byte by byte, "C" and "aB" would come before "a_b" and "b"; with letters taken
    // as upper case, "aB" would come before "a_b". Taken as lower case, '_' (0x5F) sorts before
    // every letter.
    const char* titles[] = {"b", "C", "A", "a_b", "aB"};
    for (int i = 0; i < 5; ++i) {
        Retitle(i, titles[i]);
    }
    host.select(IDC_GAMELIST, 4);
    // The value belongs to "aB", the last row, and is uncommitted when the sort starts. If rows
    // were reordered before the commit, it could end up in the game that had taken over that row.
    host.setText(IDC_FOLLOWVALUE, "12");
    host.click(IDC_SORT);
    EXPECT_EQ(Titles(), (Titles_{"A", "a_b", "aB", "b", "C"}));
    // The sort makes the first row current instead of following the game selected before, and the
    // panel shows that row: "A", which was given to t3.ngp.
    EXPECT_EQ(Selection(), 0);
    EXPECT_EQ(Text(IDC_TITLE), "A");
    EXPECT_EQ(Text(IDC_FILENAME), "t3.ngp");
    EXPECT_EQ(ShownFollowValue(2, 0), "12");  // "aB", current before the sort
}

TEST_F(GameListTest, SortOfAnEmptyListDoesNothing) {
    Open();
    host.click(IDC_SORT);
    EXPECT_TRUE(Titles().empty());
    EXPECT_EQ(Selection(), -1);
}

TEST_F(GameListTest, TitlesAreTakenOverOnEveryLossOfFocusAndStaySelected) {
    OpenWithGames();
    host.select(IDC_GAMELIST, 1);
    host.setText(IDC_TITLE, std::string(40, 'x'));  // the edit takes 31 bytes
    EXPECT_EQ(Text(IDC_TITLE), std::string(31, 'x'));
    host.focus(IDC_SORT);
    EXPECT_EQ(Titles(), (Titles_{"a", std::string(31, 'x'), "c"}));
    EXPECT_EQ(Selection(), 1);

    // A title set past the edit's limit is still cut whole characters at a time.
    std::string accents;
    for (int i = 0; i < 20; ++i) {
        accents += "\xC3\xA9";
    }
    dialog->item<platform::Edit>(IDC_TITLE)->SetWindowText(accents);
    // The text was set without moving the focus, so the edit has to receive the focus first in
    // order to lose it on the next line.
    host.focus(IDC_TITLE);
    host.focus(IDC_GAMELIST);
    // An accented letter takes two bytes here, so the title has 40. A cut at 31 bytes would split
    // the sixteenth letter, so 30 bytes with fifteen whole letters remain.
    EXPECT_EQ(Titles()[1], accents.substr(0, 30));
    EXPECT_EQ(Selection(), 1);

    // Focus passing through without a change still remembers the entry, and the selection
    // stays usable: the remove right after acts on it.
    host.focus(IDC_TITLE);
    host.focus(IDC_FOLLOWVALUE);
    host.click(IDC_REMOVE);
    EXPECT_EQ(Titles(), (Titles_{"a", "c"}));
    AddThroughChooser({Path("g/b.ngp")});
    // The file name alone would give "b"; the longer title shows that it was remembered for the
    // game and survived the removal.
    EXPECT_EQ(Titles().back(), accents.substr(0, 30));
}

TEST_F(GameListTest, ClickingAnotherGameCommitsIntoThePreviousOne) {
    OpenWithGames();
    host.setText(IDC_FOLLOWVALUE, "5");
    host.click(IDC_PAL);
    host.click(IDC_SMS2);
    host.click(IDC_FOLLOWMEM);
    host.setText(IDC_TITLE, "First");
    host.select(IDC_GAMELIST, 2);  // the title leaves the edit first, then the selection moves
    EXPECT_EQ(Titles(), (Titles_{"First", "b", "c"}));
    EXPECT_EQ(Selection(), 2);
    EXPECT_EQ(Text(IDC_TITLE), "c");
    // c shows its own defaults here, so none of the choices made for the first game were carried
    // over to it.
    EXPECT_EQ(Check(IDC_PAL), 0);
    EXPECT_EQ(Check(IDC_SMS), 1);
    EXPECT_EQ(Check(IDC_FOLLOWSPRITE), 1);

    host.select(IDC_GAMELIST, 0);
    EXPECT_EQ(Text(IDC_TITLE), "First");
    EXPECT_EQ(Text(IDC_FOLLOWVALUE), "5");
    EXPECT_EQ(Check(IDC_PAL), 1);
    EXPECT_EQ(Check(IDC_SMS2), 1);
    EXPECT_EQ(Check(IDC_SMS), 0);
    EXPECT_EQ(Check(IDC_FOLLOWMEM), 1);
    // This box was checked at first and not clicked; checking IDC_FOLLOWMEM cleared it, and the
    // entry kept that state.
    EXPECT_EQ(Check(IDC_FOLLOWSPRITE), 0);

    host.select(IDC_GAMELIST, 2);
    host.click(IDC_GAMEGEAR);
    // Passing through row 1 commits the choice and refills the controls, so the checks below read
    // the entry and not a leftover state of the panel.
    host.select(IDC_GAMELIST, 1);
    host.select(IDC_GAMELIST, 2);
    EXPECT_EQ(Check(IDC_GAMEGEAR), 1);
    EXPECT_EQ(Check(IDC_SMS), 0);
}

// A click on the current game, or an arrow key that finds no row beyond it, is a selection
// change too: the title goes into the list, the options into the entry, and the panel shows
// the entry again.
TEST_F(GameListTest, ReachingTheCurrentGameAgainCommitsAndShowsItsDetails) {
    struct Case {
        const char* how;
        int current;
        std::function<void()> reach;
    };
    const auto keyInList = [this](Key key) {
        // The key is captured by value because the returned function runs after this call has
        // ended and its parameter is gone.
        return [this, key] {
            dialog->setFocus(IDC_GAMELIST);
            host.key(key);
        };
    };
    // The cases use different rows on purpose of their checks: the context outlives a round, so a
    // game whose options were committed before could start with IDC_PAL already checked, and the
    // click would then not mean the same.
    const Case cases[] = {
        {"a click on it", 1, [this] { host.select(IDC_GAMELIST, 1); }},
        {"Up on the first row", 0, keyInList(Key::Up)},
        {"Down on the last row", 2, keyInList(Key::Down)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        OpenWithGames();
        host.select(IDC_GAMELIST, c.current);
        // The leading zeros reveal a refresh: the entry stores the number 10, so the text turns
        // into "10" only when the panel is filled from the entry again.
        host.setText(IDC_FOLLOWVALUE, "0010");
        host.click(IDC_PAL);
        host.setText(IDC_TITLE, "New");
        c.reach();
        EXPECT_EQ(Titles()[static_cast<std::size_t>(c.current)], "New");
        EXPECT_EQ(Selection(), c.current);
        EXPECT_EQ(Text(IDC_FOLLOWVALUE), "10") << "the panel was not shown again";
        EXPECT_EQ(Check(IDC_PAL), 1);
        dialog->EndDialog(platform::IDCANCEL);
    }
}

TEST_F(GameListTest, TheFollowValueIsReadAsDecimal) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // A sign and the digits after it are read up to the first other character: "12ab" gives 12,
    // and "0x1F" stops at the x and gives 0. A leading zero doesn't mean octal, so "08" is 8. Text
    // without a number leaves the earlier 5 in place. Of a long text the first seven characters
    // count, which makes 1234567 out of "1234567890".
    const Case cases[] = {
        {"9999", "9999"},
        {"0010", "10"},
        {"08", "8"},
        {"", "5"},
        {"abc", "5"},
        {"12ab", "12"},
        {"-3", "-3"},
        {"+7", "7"},
        {"-", "5"},
        {"0x1F", "0"},
        {"1234567890", "1234567"},
    };
    OpenWithGames({"a", "b"});
    host.setText(IDC_FOLLOWVALUE, "98765");  // the edit takes four digits
    EXPECT_EQ(ShownFollowValue(0, 1), "9876");
    for (const Case& c : cases) {
        host.select(IDC_GAMELIST, 0);
        // A known 5 is committed before each text, so that a shown "5" proves that the text was
        // not taken over and the old value was kept.
        host.setText(IDC_FOLLOWVALUE, "5");
        ASSERT_EQ(ShownFollowValue(0, 1), "5");
        // Set as the program sets texts, so that signs and letters reach the commit too.
        dialog->item<platform::Edit>(IDC_FOLLOWVALUE)->SetWindowText(c.text);
        EXPECT_EQ(ShownFollowValue(0, 1), c.shown) << '"' << c.text << '"';
    }
}

TEST_F(GameListTest, TheSpeedHackNeverChangesThroughThePanel) {
    const std::string path = MakeFile("g/fast.ngp", 64);
    // An empty memory for making the entry; the flags are then set by hand below and handed to the
    // dialog's own memory in the context.
    core::SettingsMemory seed;
    auto entry =
        core::MakeRomEntry(std::make_shared<const std::string>(Path("g")), "fast.ngp", seed);
    ASSERT_TRUE(entry);
    entry->flags = core::FLAG_SPEEDHACK | core::FLAG_PAL;
    // This has to happen before the game is added, since the add is where the remembered flags are
    // taken into the new entry.
    context.memory.Remember(*entry);

    Open();
    // The second file has the same size but other bytes, and nothing was remembered for it, so its
    // box starts clear.
    AddThroughChooser({path, MakeFile("g/slow.ngp", 64, 's')});
    EXPECT_EQ(Check(IDC_SPEEDHACK), 1);
    EXPECT_FALSE(Enabled(IDC_SPEEDHACK));
    host.click(IDC_SPEEDHACK);
    EXPECT_EQ(Check(IDC_SPEEDHACK), 1);
    host.select(IDC_GAMELIST, 1);
    EXPECT_EQ(Check(IDC_SPEEDHACK), 0);
    host.click(IDC_SPEEDHACK);
    // The selection change commits the panel after a click on the disabled box. The checks that
    // follow show that neither the set flag of the first game nor the clear one of the second was
    // altered.
    host.select(IDC_GAMELIST, 0);
    EXPECT_EQ(Check(IDC_SPEEDHACK), 1);
    host.select(IDC_GAMELIST, 1);
    EXPECT_EQ(Check(IDC_SPEEDHACK), 0);
}

TEST_F(GameListTest, DropsOnTheListAddEachFileFromItsOwnFolder) {
    const std::string a = MakeFile("d1/a.ngp", 10);
    const std::string b = MakeFile("d2/b.ngp", 3000);
    MakeFile("d1/b.ngp", 10);  // the same name in the first folder is not taken instead
    Open();
    // A drop on another control is ignored completely: no game is added and no lastdir is written,
    // so the settings file doesn't even come into being.
    host.drop(IDC_TITLE, {a});
    EXPECT_TRUE(Titles().empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "NGP.ini"));

    host.drop(IDC_GAMELIST, {a, Path("d1/gone.ngp"), b});
    EXPECT_EQ(Titles(), (Titles_{"a", "b"}));
    // The dropped files come from d1 and d2, and the folder of the first is remembered. A chooser
    // batch is different: there it is the folder the files have in common.
    EXPECT_EQ(Setting("config", "lastdir"), Path("d1"));
    host.select(IDC_GAMELIST, 1);
    // 2k belongs to the 3000 bytes in d2; the 10-byte file of the same name in d1 would not show
    // that size.
    EXPECT_EQ(Text(IDC_SIZE), "2k");
}

TEST_F(GameListTest, DroppingAFolderAddsNothingButRemembersItsParent) {
    MakeFile("games/inside/x.ngp", 10);
    Open();
    // The path is split like that of a file, with "inside" as the name and "games" as the folder,
    // and lastdir is written although nothing was added.
    host.drop(IDC_GAMELIST, {Path("games/inside")});
    EXPECT_TRUE(Titles().empty());
    EXPECT_EQ(Setting("config", "lastdir"), Path("games"));
}

TEST_F(GameListTest, AGameInTheRootFolderRemembersTheRootFolder) {
    // Nothing is added (the files are not there), but the folder is remembered all the same.
    const std::string absent = Path("/pellicor-test-absent.ngp");  // "C:\\..." on Windows
    // Cutting at the start of the file name keeps the separator, so the root is "/" where paths
    // begin with a slash. Other folders, such as Path("g"), are remembered without one at the end.
    const std::string root = absent.substr(0, base::FileNameStart(absent));
    Open();
    AddThroughChooser({absent});
    EXPECT_EQ(Setting("config", "lastdir"), root);
    // This moves lastdir away from the root, so that the next drop has to write the root again and
    // the check can't pass on the value left by the chooser.
    host.drop(IDC_GAMELIST, {Path("g/x.ngp")});
    host.drop(IDC_GAMELIST, {absent});
    EXPECT_EQ(Setting("config", "lastdir"), root);
    host.queueChooserCancel();
    host.click(IDC_ADD);
    // The remembered root also works in the other direction, as the folder in which the next
    // chooser opens.
    EXPECT_EQ(host.chooserRequests().back().initialDirectory, root);
}

TEST_F(GameListTest, ADroppedNameWithoutAFolderIsSkipped) {
    // The file exists in the current directory, so the drop is skipped for its missing folder and
    // not for a missing file.
    MakeFile("x.ngp", 10);
    const std::string y = MakeFile("g/y.ngp", 10);
    Open();
    host.drop(IDC_GAMELIST, {"x.ngp"});
    EXPECT_TRUE(Titles().empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "NGP.ini"));
    host.drop(IDC_GAMELIST, {"x.ngp", y});
    EXPECT_EQ(Titles(), Titles_{"y"});
    // The name without a folder comes first but doesn't decide lastdir; the folder is taken from
    // y, the first name that has one.
    EXPECT_EQ(Setting("config", "lastdir"), Path("g"));
}

}  // namespace
}  // namespace ui::testing
