// The window: start-up from the settings, the layout switch, keys, painting and close.
#include <filesystem>

#include "platform/messages.h"
#include "tests/support/files.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/builder_app.h"

namespace ui::testing {
namespace {

using namespace res;
using platform::Key;

// The outer width of the template's full layout on the scripted host.
int FullWidth() {
    // The dialog template's width is in dialog units, so it is converted to pixels first. The left
    // and right frame are added because Window() is compared as the outer rectangle.
    return platform::DialogUnitsToPixelsX(kMainWidth) + platform::ScriptedHost::kFrameLeft +
           platform::ScriptedHost::kFrameRight;
}

using WindowTest = DialogTest;

TEST_F(WindowTest, FirstStartWithoutSettingsIsCompactEmptyAndWritesNothing) {
    Open();
    EXPECT_TRUE(host.isShown());
    EXPECT_EQ(dialog->GetWindowText(), "Pellicor");
    EXPECT_EQ(dialog->bigIcon(), dialog->LoadIcon(IDR_MAINFRAME));
    // The compact layout is the full one less 248 pixels, the same amount each switch adds or
    // takes away in the layout tests below.
    EXPECT_EQ(Window().width(), FullWidth() - 248);
    EXPECT_EQ(Text(IDC_MORE), "More >>");

    // With no file to read, "remember" starts checked and "BIOS games" starts off. The latter is
    // also disabled, since no BIOS path is held.
    EXPECT_EQ(Check(IDC_REMEMBER), 1);
    EXPECT_EQ(Check(IDC_BIOSGAMES), 0);
    EXPECT_FALSE(Enabled(IDC_BIOSGAMES));
    for (int id : {IDC_BIOS1, IDC_BIOS2, IDC_SPLASH}) {
        EXPECT_EQ(Check(id), 0) << id;
    }

    // The details panel: empty, all its options off except SMS, nothing to edit.
    for (int id : {IDC_TITLE, IDC_FOLLOWVALUE, IDC_FILENAME, IDC_SIZE}) {
        EXPECT_EQ(Text(id), "") << id;
    }
    for (int id : {IDC_TITLE, IDC_FOLLOWVALUE, IDC_SPEEDHACK, IDC_PAL, IDC_GAMEGEAR, IDC_SMS,
                   IDC_SMS2, IDC_FOLLOWSPRITE, IDC_FOLLOWMEM}) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    for (int id :
         {IDC_SPEEDHACK, IDC_PAL, IDC_GAMEGEAR, IDC_SMS2, IDC_FOLLOWSPRITE, IDC_FOLLOWMEM}) {
        EXPECT_EQ(Check(id), 0) << id;
    }
    EXPECT_EQ(Check(IDC_SMS), 1);
    EXPECT_EQ(Text(IDC_TOTAL), "0k");
    EXPECT_TRUE(Titles().empty());

    EXPECT_EQ(dialog->focus(), IDC_GAMELIST);
    EXPECT_EQ(dialog->item<platform::Button>(IDC_ADD)->image(), dialog->LoadIcon(IDI_ADD));
    EXPECT_EQ(dialog->item<platform::Button>(IDC_REMOVE)->image(), dialog->LoadIcon(IDI_REMOVE));
    EXPECT_EQ(dialog->item<platform::Button>(IDC_SAVE)->image(), dialog->LoadIcon(IDI_SAVE));
    // Opening alone must leave the folder untouched; the file first appears when the window is
    // closed.
    EXPECT_FALSE(std::filesystem::exists(folder / "NGP.ini"));
}

TEST_F(WindowTest, StoredPathsCheckTheirBoxesWhetherOrNotTheFilesExist) {
    WriteSettings("[config]\nsplashfile=/nowhere/splash.raw\nsmsbios=/nowhere/bios.ngp\n");
    Open();
    EXPECT_EQ(Check(IDC_SPLASH), 1);
    // An empty start shows 0k. With these two paths it is 75k, so the figure can't come from
    // measuring the files, which aren't there.
    EXPECT_EQ(Text(IDC_TOTAL), "75k");
    EXPECT_EQ(Check(IDC_BIOS1), 1);
    EXPECT_EQ(Check(IDC_BIOS2), 0);
    EXPECT_TRUE(Enabled(IDC_BIOSGAMES));
}

TEST_F(WindowTest, BiosGamesIsEnabledExactlyWhenABiosPathIsStored) {
    struct Case {
        const char* settings;
        int checked;
        bool enabled;
    };
    // The check state and the enabled state are independent: the first follows the stored number,
    // the second the paths. A stored 1 stays checked while the box is disabled, an empty path
    // counts as none, either BIOS path alone enables the box, and 5 reads back as 1.
    const Case cases[] = {
        {"[config]\nbiosgames=1\n", 1, false},
        {"[config]\nbiosgames=1\nsmsbios=\nggbios=\n", 1, false},
        {"[config]\nbiosgames=0\nggbios=/b/gg.ws\n", 0, true},
        {"[config]\nbiosgames=5\nsmsbios=/b/sms.ngp\n", 1, true},
    };
    for (const Case& c : cases) {
        WriteSettings(c.settings);
        Open();
        EXPECT_EQ(Check(IDC_BIOSGAMES), c.checked) << c.settings;
        EXPECT_EQ(Enabled(IDC_BIOSGAMES), c.enabled) << c.settings;
    }
}

TEST_F(WindowTest, BothProfilesNameTheWindowAndTheBiosBoxes) {
    struct Case {
        const core::BuildProfile& profile;
        const char* title;
        const char* bios1;
        const char* bios2;
    };
    // The labels are compared character by character, so the run of four spaces in "Color    BIOS"
    // counts.
    const Case cases[] = {
        {core::kPellicorProfile, "Pellicor", "BnW BIOS", "Color    BIOS"},
        {core::kQuenmarkProfile, "Quenmark", "SMS BIOS", "GameGear BIOS"},
    };
    for (const Case& c : cases) {
        Open(c.profile);
        EXPECT_EQ(dialog->GetWindowText(), c.title);
        EXPECT_EQ(Text(IDC_BIOS1), c.bios1);
        EXPECT_EQ(Text(IDC_BIOS2), c.bios2);
    }
}

TEST_F(WindowTest, TwoTogglesRestoreTheWidthAndTheCornerNeverMoves) {
    MakeFile("g/a.ngp", 10);
    Open();
    AddThroughChooser({"g/a.ngp"});
    // Taken after the game is added, so that the later comparisons see only the effect of the
    // switch. The game also gives the double clicks a row 0 to land on.
    const platform::Rect compact = Window();

    host.click(IDC_MORE);
    EXPECT_EQ(Window().width(), compact.width() + 248);
    EXPECT_EQ(Window().width(), FullWidth());
    EXPECT_EQ(Text(IDC_MORE), "<< Hide");
    host.click(IDC_MORE);
    // Compares the whole rectangle, so a window that came back to its width but had shifted would
    // fail too.
    EXPECT_EQ(Window(), compact);
    EXPECT_EQ(Text(IDC_MORE), "More >>");

    // The double click goes through the same switch as the button. With left, top and height
    // unchanged, the window can only grow to the right.
    host.doubleClick(IDC_GAMELIST, 0);
    EXPECT_EQ(Window().width(), FullWidth());
    EXPECT_EQ(Window().left, compact.left);
    EXPECT_EQ(Window().top, compact.top);
    EXPECT_EQ(Window().height(), compact.height());
    host.doubleClick(IDC_GAMELIST, 0);
    EXPECT_EQ(Window(), compact);
}

// Every double click in the list switches the layout: on a game, below the games, on an
// empty list; a double click below the games leaves the selection as it was.
TEST_F(WindowTest, ADoubleClickAnywhereInTheListSwitchesTheLayout) {
    Open();
    const int compact = Window().width();
    host.doubleClick(IDC_GAMELIST, 0);
    EXPECT_EQ(Window().width(), compact + 248) << "on an empty list";

    MakeFile("g/a.ngp", 10);
    MakeFile("g/b.ngp", 20);
    AddThroughChooser({"g/a.ngp", "g/b.ngp"});
    // Row 1 is selected first, so that a double click which wrongly moved the selection to row 0
    // or cleared it would show.
    host.select(IDC_GAMELIST, 1);
    // Two games fill rows 0 and 1, so row 2 lies below the last one. The window is still wide from
    // the first double click, hence this one makes it compact.
    host.doubleClick(IDC_GAMELIST, 2);
    EXPECT_EQ(Window().width(), compact) << "below the games";
    EXPECT_EQ(Selection(), 1);
    EXPECT_EQ(Text(IDC_FILENAME), "b.ngp");
    // On a game the double click also selects it: the file name changes from b.ngp to a.ngp along
    // with the layout.
    host.doubleClick(IDC_GAMELIST, 0);
    EXPECT_EQ(Window().width(), compact + 248) << "on a game";
    EXPECT_EQ(Text(IDC_FILENAME), "a.ngp");
}

TEST_F(WindowTest, EnterInTheEditsDoesNothing) {
    MakeFile("g/a.ngp", 10);
    Open();
    AddThroughChooser({"g/a.ngp"});
    // The title comes last on purpose: its edit still has the focus when the list is checked
    // below. In the other order, moving on to the follow value would take "a1" over into the list.
    for (int id : {IDC_FOLLOWVALUE, IDC_TITLE}) {
        host.type(id, "1");
        host.key(Key::Enter);
        EXPECT_FALSE(dialog->isEnded());
        EXPECT_EQ(dialog->focus(), id);
        // Typing appends to what the edit holds: the title "a" becomes "a1" and the follow value
        // "0" becomes "01".
        EXPECT_EQ(Text(id), id == IDC_TITLE ? "a1" : "01");
    }
    // The title is taken over only when its edit loses the focus.
    EXPECT_EQ(Titles(), std::vector<std::string>{"a"});
}

TEST_F(WindowTest, TabFollowsTheTemplateOrderOverEnabledTabStops) {
    // A game and a BIOS path, so that the panel and "BIOS games" take part; the speed hack
    // box stays disabled and is passed over, as are the radios and the up-down control.
    WriteSettings("[config]\nsmsbios=/b/sms.ngp\n");
    MakeFile("g/a.ngp", 10);
    Open();
    AddThroughChooser({"g/a.ngp"});
    // The order starts with the stop after the game list and ends with the list itself, so one Tab
    // per entry makes exactly one full round.
    const std::vector<int> order = {IDC_ADD,   IDC_REMOVE, IDC_SORT,        IDC_REMEMBER, IDC_MORE,
                                    IDC_TITLE, IDC_PAL,    IDC_FOLLOWVALUE, IDC_SPLASH,   IDC_SAVE,
                                    IDC_BIOS1, IDC_BIOS2,  IDC_BIOSGAMES,   IDC_GAMELIST};
    // Selecting a game puts the focus in the list, which gives both rounds a known starting point.
    host.select(IDC_GAMELIST, 0);
    ASSERT_EQ(dialog->focus(), IDC_GAMELIST);
    std::vector<int> forward;
    for (std::size_t i = 0; i < order.size(); ++i) {
        host.key(Key::Tab);
        forward.push_back(dialog->focus());
    }
    EXPECT_EQ(forward, order);
    std::vector<int> backward;
    for (std::size_t i = 0; i < order.size(); ++i) {
        host.key(Key::ShiftTab);
        backward.push_back(dialog->focus());
    }
    // Backwards from the list, the first stop is IDC_BIOSGAMES and the list comes last. So the
    // reversed order skips its first element, the list, which is then appended at the end.
    std::vector<int> reversed(order.rbegin() + 1, order.rend());
    reversed.push_back(IDC_GAMELIST);
    EXPECT_EQ(backward, reversed);
}

TEST_F(WindowTest, EscapeEndsWithoutWritingTheSettings) {
    // The close would turn 7 and 3 into 1 and add the absent keys, so any write at all would
    // change this text.
    const std::string settings = "[config]\nsavelist=7\nbiosgames=3\nsmsbios=/b/sms.ngp\n";
    WriteSettings(settings);
    Open();
    // Leaves a changed box behind, which Escape has to drop.
    host.click(IDC_REMEMBER);
    host.key(Key::Escape);
    EXPECT_TRUE(dialog->isEnded());
    EXPECT_EQ(dialog->result(), platform::IDCANCEL);
    EXPECT_EQ(ReadSettings(), settings);
}

TEST_F(WindowTest, TheCloseBoxWritesTheFiveKeysInOrder) {
    Open();
    host.closeBox();
    EXPECT_TRUE(dialog->isEnded());
    // There was no file before, so the whole text comes from the close. Paths that are not set are
    // written as empty values, not left out.
    EXPECT_EQ(ReadSettings(),
              test_support::NewFileLines(
                  "[config]\nsavelist=1\nbiosgames=0\nsplashfile=\nsmsbios=\nggbios=\n"));
}

TEST_F(WindowTest, CloseWritesCheckStatesAsZeroOrOneAndThePathsAsHeld) {
    // Any number but zero counts as checked, negative ones included, so 7 and -2 both come back as
    // 1. The absent smsbios is added empty, and a key the window doesn't know survives.
    WriteSettings(
        "[config]\nsavelist=7\nbiosgames=-2\nggbios=/b/gg.ws\nsplashfile=/s/x.raw\nother=kept\n");
    Open();
    // Sends the system command straight to the dialog, where the other tests use the host's close
    // box.
    dialog->SendMessage(platform::Message{platform::WM_SYSCOMMAND, platform::SC_CLOSE});
    EXPECT_TRUE(dialog->isEnded());
    EXPECT_EQ(Setting("config", "savelist"), "1");
    EXPECT_EQ(Setting("config", "biosgames"), "1");
    EXPECT_EQ(Setting("config", "smsbios"), "");
    EXPECT_EQ(Setting("config", "ggbios"), "/b/gg.ws");
    EXPECT_EQ(Setting("config", "splashfile"), "/s/x.raw");
    EXPECT_EQ(Setting("config", "other"), "kept");

    WriteSettings("[config]\nsavelist=1\n");
    Open();
    host.click(IDC_REMEMBER);
    host.closeBox();
    EXPECT_EQ(Setting("config", "savelist"), "0");
}

TEST_F(WindowTest, TheSettingsStayInTheStartFolderWhenTheCurrentDirectoryMoves) {
    MakeFile("elsewhere/a.ngp", 10);
    Open();
    AddThroughChooser({"elsewhere/a.ngp"});  // a confirmed chooser moves the current directory
    // Without this move the checks below would pass without proving anything, so the test stops
    // here if it didn't happen.
    ASSERT_EQ(std::filesystem::current_path(), folder / "elsewhere");
    host.closeBox();
    EXPECT_EQ(Setting("config", "savelist"), "1");
    EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere" / "NGP.ini"));
}

TEST_F(WindowTest, StartedInAFolderThatIsGoneKeepsNoSettingsAnywhere) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows does not remove a folder that is a current directory";
#else
    namespace fs = std::filesystem;
    MakeFile("games/a.ngp", 10);
    fs::create_directory(folder / "gone");
    fs::current_path(folder / "gone");
    // The process now stands in a folder that no longer has a path, so there is no start folder to
    // tie the settings to.
    fs::remove(folder / "gone");
    // The dialog must be created only now, while the current directory is gone.
    dialog = std::make_unique<CBuilderDlg>(core::kPellicorProfile, context);
    dialog->open(host);
    EXPECT_EQ(Check(IDC_REMEMBER), 1);   // the defaults
    AddThroughChooser({"games/a.ngp"});  // moves the current directory to games/
    host.closeBox();
    EXPECT_TRUE(dialog->isEnded());
    // Once the chooser has moved to a real folder, the close must not start using that one for the
    // settings.
    EXPECT_FALSE(fs::exists(folder / "games" / "NGP.ini"));
    EXPECT_FALSE(fs::exists(folder / "NGP.ini"));
#endif
}

TEST_F(WindowTest, MinimizedPaintDrawsTheIconCentredAndDragUsesIt) {
    Open();
    // A window that isn't minimized paints no icon and, as the single erasure counted below shows,
    // erases no icon background either.
    dialog->SendMessage(platform::Message{platform::WM_PAINT});
    EXPECT_TRUE(host.drawnIcons().empty());

    host.setIconic(true);
    dialog->SendMessage(platform::Message{platform::WM_PAINT});
    const platform::Rect client = host.clientRect(*dialog);
    const int cx = platform::GetSystemMetrics(platform::SM_CXICON);
    const int cy = platform::GetSystemMetrics(platform::SM_CYICON);
    // The added 1 rounds an odd remainder up: a client width of 101 with a 32 pixel icon gives
    // (101 - 32 + 1) / 2 = 35, not 34.
    const platform::DrawnIcon expected{(client.width() - cx + 1) / 2,
                                       (client.height() - cy + 1) / 2, dialog->bigIcon()};
    EXPECT_EQ(host.drawnIcons(), std::vector<platform::DrawnIcon>{expected});
    EXPECT_EQ(host.iconBackgroundErasures(), 1);

    EXPECT_EQ(dialog->SendMessage(platform::Message{platform::WM_QUERYDRAGICON}),
              dialog->LoadIcon(IDR_MAINFRAME));
}

TEST_F(WindowTest, TheApplicationRunsTheDialogToItsEndAndReturnsFalse) {
    // A person who asks for help, then closes the window, as soon as the loop runs.
    struct ClosingHost : platform::ScriptedHost {
        void runModalLoop(platform::Dialog& shown) override {
            // The values are copied here because the dialog no longer exists once InitInstance has
            // returned.
            title = shown.GetWindowText();
            wasShown = isShown();
            shown.personKey(platform::Key::Help);
            endedByHelp = shown.isEnded();
            shown.personCloseBox();
            // The base loop is entered with the dialog already closed, so it has nothing left to
            // wait for.
            ScriptedHost::runModalLoop(shown);
        }
        std::string title;
        // Both flags start at the value the test rejects, so a loop that never ran can't pass.
        bool wasShown = false;
        bool endedByHelp = true;
    } closingHost;
    CBuilderApp app(core::kQuenmarkProfile, context);
    // In MFC a false result ends the application instead of starting its main message loop, which
    // suits a program that is one modal dialog.
    EXPECT_FALSE(app.InitInstance(closingHost));
    EXPECT_EQ(closingHost.title, "Quenmark");
    EXPECT_TRUE(closingHost.wasShown);
    EXPECT_FALSE(closingHost.isShown());
    EXPECT_EQ(app.mainWindow(), nullptr);           // the dialog is gone with InitInstance
    EXPECT_EQ(Setting("config", "savelist"), "1");  // ended through the close

    // The help key's command went past the dialog to the application's one entry, whose
    // default handler has no help file to show.
    EXPECT_FALSE(closingHost.endedByHelp);
    // Stops the test before the [0] accesses below if no box was shown.
    ASSERT_EQ(closingHost.messageBoxes().size(), 1u);
    EXPECT_EQ(closingHost.messageBoxes()[0].text, platform::kNoHelpText);
    // The caption stays "pellicor" under the Quenmark profile too; only the window's title follows
    // the profile here.
    EXPECT_EQ(closingHost.messageBoxes()[0].caption, "pellicor");
    EXPECT_EQ(closingHost.messageBoxes()[0].type, platform::MB_OK);
    ASSERT_EQ(app.GetMessageMap().size(), 1u);
    EXPECT_EQ(app.GetMessageMap()[0].commandId, 0xE146);
}

}  // namespace
}  // namespace ui::testing
