// The BIOS and splash check boxes with their choosers, the output chooser and "Save ...".
#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/entry_header.h"
#include "tests/ui/dialog_fixture.h"

namespace ui::testing {
namespace {

using namespace res;
namespace fs = std::filesystem;

// One row for each check box that asks for a file when it is switched on: the control, the key
// under [config] that holds its path, and the first filter and the title its chooser must show.
// The tests loop over the rows, so a box added here goes through the same steps.
struct Input {
    int box;
    const char* key;
    const char* filter;
    const char* title;
};

// Both BIOS boxes share a title, so key and filter are what tell their rows apart.
const Input kInputs[] = {
    {IDC_BIOS1, "smsbios", "*.NGP", "Choose BIOS..."},
    {IDC_BIOS2, "ggbios", "*.WS", "Choose BIOS..."},
    {IDC_SPLASH, "splashfile", "*.raw;*.bin", "Choose splash screen..."},
};

class ChoosersTest : public DialogTest {
  protected:
    // The path is checked through the settings file, which the close writes, so calling this ends
    // the dialog. Use it as the last step, or call Open() again before touching the controls.
    // "<missing>" means the key was not written, while an empty string means it was written
    // without a path.
    std::string StoredAtClose(const char* key) {
        host.closeBox();
        return Setting("config", key).value_or("<missing>");
    }

    // One game in the list, so that "Save ..." has something to build.
    void OpenWithGame(const core::BuildProfile& profile = core::kPellicorProfile) {
        // At 100 bytes the game takes 164 with its 64-byte header. That needs no pad and stays
        // below 1k, which the size checks further down rely on.
        const std::string game = MakeFile("games/a.ngp", 100);
        Open(profile);
        AddThroughChooser({game});
        // Confirming the add chooser moved the current directory to games. Without this step a
        // relative output such as "Out.GBA" would land there, and pellicor.gba would be looked for
        // there too.
        fs::current_path(folder);  // as if the person had stayed in the start folder
    }

    // Binary mode keeps line-end bytes as they are. A file that cannot be opened gives an empty
    // string, so a missing output shows up as a failed comparison and not as an exception.
    std::string Contents(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ChoosersTest, CheckingAnInputAsksForItsFileWithABlankName) {
    for (const Input& input : kInputs) {
        const std::string chosen = MakeFile("inputs/file.bin", 10);
        Open();
        // The add chooser leaves its folder, title and flags in the shared record.
        AddThroughChooser({MakeFile("games/a.ngp", 10)});
        // The add chooser's request is already in the list, so the check counts from here: exactly
        // one more request must follow the click.
        const std::size_t asked = host.chooserRequests().size();
        QueueChosen({chosen});
        host.click(input.box);

        ASSERT_EQ(host.chooserRequests().size(), asked + 1) << input.key;
        const platform::ChooserRequest& request = host.chooserRequests().back();
        EXPECT_EQ(request.mode, platform::ChooserRequest::Mode::Open);
        EXPECT_EQ(request.title, input.title);
        ASSERT_EQ(request.filters.size(), 2u);
        EXPECT_EQ(request.filters[0].display, input.filter);
        EXPECT_EQ(request.filters[1].display, "*.*");
        EXPECT_EQ(request.initialDirectory, "");
        EXPECT_EQ(request.initialName, "");
        EXPECT_FALSE(request.multiple);
        EXPECT_TRUE(request.mustExist);
        // The flags are compared as a whole, so a bit left behind by the add chooser would fail
        // here just as a missing one would.
        EXPECT_EQ(context.chooser.Flags, 0x81004u);
        EXPECT_FALSE(context.chooser.lpstrInitialDir.has_value());

        EXPECT_EQ(Check(input.box), 1) << input.key;
        EXPECT_EQ(StoredAtClose(input.key), chosen) << input.key;
    }
}

TEST_F(ChoosersTest, EachToggleFollowsThePathNotTheMark) {
    for (const Input& input : kInputs) {
        // off, click, cancel: off again.
        Open();
        // Answers are queued before the click because the chooser opens and is answered while the
        // click is being handled.
        host.queueChooserCancel();
        host.click(input.box);
        EXPECT_EQ(Check(input.box), 0) << input.key;
        // An empty value and not "<missing>": the close writes the key even when no file was
        // chosen.
        EXPECT_EQ(StoredAtClose(input.key), "") << input.key;

        // on, click: off without a chooser; click again: the chooser, with a blank name.
        WriteSettings(std::string("[config]\n") + input.key + "=/old/file\n");
        Open();
        // The test makes no file at /old/file. A stored path is enough to check the box, whether
        // or not it leads anywhere.
        EXPECT_EQ(Check(input.box), 1) << input.key;
        const std::size_t asked = host.chooserRequests().size();
        host.click(input.box);
        EXPECT_EQ(Check(input.box), 0) << input.key;
        // Switching off drops the path without asking, so no answer was queued for this click. The
        // next click finds no path and therefore opens the chooser.
        EXPECT_EQ(host.chooserRequests().size(), asked) << input.key;
        host.queueChooserCancel();
        host.click(input.box);
        ASSERT_EQ(host.chooserRequests().size(), asked + 1) << input.key;
        EXPECT_EQ(host.chooserRequests().back().initialName, "") << input.key;
        EXPECT_EQ(Check(input.box), 0) << input.key;
        EXPECT_EQ(StoredAtClose(input.key), "") << input.key;
    }
}

TEST_F(ChoosersTest, BiosGamesIsEnabledWhileABiosBoxIsCheckedAndKeepsItsMark) {
    const std::string bios = MakeFile("bios/bios.bin", 10);
    WriteSettings("[config]\nbiosgames=1\n");
    Open();
    // The stored mark is 1, yet the box starts disabled because neither BIOS has a path. Mark and
    // enabled state are separate things, and the last checks of this test depend on that.
    ASSERT_FALSE(Enabled(IDC_BIOSGAMES));

    QueueChosen({bios});
    host.click(IDC_BIOS1);
    EXPECT_TRUE(Enabled(IDC_BIOSGAMES));
    QueueChosen({bios});
    host.click(IDC_BIOS2);
    // The second BIOS is still chosen, so losing the first must not disable the box. The cancelled
    // click below asks the same of a path that was never set.
    host.click(IDC_BIOS1);  // off
    EXPECT_TRUE(Enabled(IDC_BIOSGAMES));
    host.queueChooserCancel();
    host.click(IDC_BIOS1);  // on, cancelled
    EXPECT_TRUE(Enabled(IDC_BIOSGAMES));
    host.click(IDC_BIOS2);  // off
    EXPECT_FALSE(Enabled(IDC_BIOSGAMES));
    // Disabling leaves the mark alone, and the close stores it as 1, so the choice is back once a
    // BIOS is chosen again.
    EXPECT_EQ(Check(IDC_BIOSGAMES), 1);
    EXPECT_EQ(Text(IDC_TOTAL), "0k");  // BIOS images are never counted
    EXPECT_EQ(StoredAtClose("biosgames"), "1");
}

TEST_F(ChoosersTest, TheSplashCountsExactly75kWhileChecked) {
    const std::string splash = MakeFile("s/tiny.raw", 3);
    OpenWithGame();
    // The game's 164 bytes are less than 1024, and the total is cut down to whole k, not rounded
    // up.
    ASSERT_EQ(Text(IDC_TOTAL), "0k");
    host.queueChooserCancel();
    host.click(IDC_SPLASH);
    EXPECT_EQ(Text(IDC_TOTAL), "0k");
    QueueChosen({splash});
    host.click(IDC_SPLASH);
    // The file has 3 bytes, but a splash takes a fixed 76800 in the output: 76800 + 164 = 76964
    // bytes, which is 75k and a rest. Counting the real file length would leave the total at 0k.
    EXPECT_EQ(Text(IDC_TOTAL), "75k");
    host.click(IDC_SPLASH);
    EXPECT_EQ(Text(IDC_TOTAL), "0k");
}

// The total is what the games and the splash take in the file: each game with its header and
// pad, the splash at 76800 bytes. The emulator image, the BIOS entries and the empty slot come
// on top of it.
TEST_F(ChoosersTest, TheTotalLeavesOutTheEmulatorImageTheBiosAndTheEmptySlot) {
    MakeFile("pellicor.gba", 1001, 'e');                  // 1004 bytes with its pad
    const std::string bios = MakeFile("bios/b.bin", 10);  // a header and 12 bytes
    const std::string splash = MakeFile("s/splash.raw", 76800);
    WriteSettings("[config]\nbiosgames=1\n");  // the empty slot: a header and 16384 bytes
    Open();
    AddThroughChooser({MakeFile("g/a.ngp", 960), MakeFile("g/b.ngp", 2000)});  // 1024 + 2064
    // 1024 + 2064 = 3088 bytes, just over 3 * 1024. The first game fills exactly 1k with its
    // header, so leaving out the headers would give 2960 bytes and show 2k.
    EXPECT_EQ(Text(IDC_TOTAL), "3k");
    QueueChosen({bios});
    host.click(IDC_BIOS1);
    QueueChosen({splash});
    host.click(IDC_SPLASH);
    EXPECT_EQ(Text(IDC_TOTAL), "78k");  // 79888 bytes

    fs::current_path(folder);
    QueueChosen({Path("Out.GBA")});
    host.click(IDC_SAVE);
    ASSERT_EQ(host.messageBoxes().back().text, "Done!");
    // 79888 + 1004 + 76 + 16448 = 97416 bytes. The 10-byte BIOS counts as 12 because images are
    // padded to a multiple of four.
    EXPECT_EQ(fs::file_size(folder / "Out.GBA"), 79888u + 1004u + (64u + 12u) + (64u + 16384u));
}

TEST_F(ChoosersTest, SaveWithAnEmptyListDoesNothing) {
    Open();
    // No chooser answer is queued, since the handler has to return before it asks for an output.
    host.click(IDC_SAVE);
    EXPECT_TRUE(host.chooserRequests().empty());
    EXPECT_TRUE(host.messageBoxes().empty());
    EXPECT_FALSE(dialog->isEnded());
}

TEST_F(ChoosersTest, TheOutputChooserAlwaysProposesCorvaneInTheStartFolder) {
    OpenWithGame();
    // The first round starts in the start folder. The chooser confirmed at its end moves the
    // current directory to other, so the second round would show a proposal that followed the
    // current directory.
    for (int round = 0; round < 2; ++round) {
        host.queueChooserCancel();
        host.click(IDC_SAVE);
        const platform::ChooserRequest& request = host.chooserRequests().back();
        EXPECT_EQ(request.mode, platform::ChooserRequest::Mode::Save);
        EXPECT_EQ(request.title, "");
        ASSERT_EQ(request.filters.size(), 2u);
        EXPECT_EQ(request.filters[0].display, "*.GBA");
        EXPECT_EQ(request.filters[1].display, "*.*");
        EXPECT_EQ(request.initialDirectory, folder.string());
        EXPECT_EQ(request.initialName, "Corvane.GBA");
        EXPECT_EQ(context.chooser.Flags, 0x80004u);
        EXPECT_FALSE(context.chooser.lpstrDefExt.has_value());
        EXPECT_FALSE(context.chooser.lpstrTitle.has_value());
        // A confirmed chooser elsewhere moves the current directory, not the proposal.
        AddThroughChooser({MakeFile("other/b.ngp", 10)});
    }
    EXPECT_FALSE(dialog->isEnded());
    EXPECT_TRUE(host.messageBoxes().empty());
}

TEST_F(ChoosersTest, CancellingTheOutputChooserBuildsNothingButCommitsThePanel) {
    MakeFile("pellicor.gba", 256);
    OpenWithGame();
    host.setText(IDC_FOLLOWVALUE, "77");
    host.queueChooserCancel();
    host.click(IDC_SAVE);
    EXPECT_FALSE(dialog->isEnded());
    EXPECT_TRUE(host.messageBoxes().empty());
    EXPECT_FALSE(fs::exists(folder / "Corvane.GBA"));
    // The list is stored by a build that succeeds, so a cancelled save must leave no trace of it
    // in the settings.
    EXPECT_FALSE(Setting("romlist", "count").has_value());

    // The game is taken off the list and the same file added again, so 77 has to have been kept
    // somewhere other than in the old list entry.
    host.click(IDC_REMOVE);
    AddThroughChooser({Path("games/a.ngp")});
    EXPECT_EQ(Text(IDC_FOLLOWVALUE), "77");
}

TEST_F(ChoosersTest, ANameWithoutExtensionGetsGbaAndTheDefaultIsGoneAfterwards) {
    MakeFile("pellicor.gba", 256);
    OpenWithGame();
    QueueChosen({"out"});
    host.click(IDC_SAVE);
    EXPECT_TRUE(fs::exists(folder / "out.GBA"));
    // The chooser record is shared by all the choosers, so a default extension left in it would
    // carry over into the next one.
    EXPECT_FALSE(context.chooser.lpstrDefExt.has_value());
    EXPECT_TRUE(dialog->isEnded());
}

// The command line keeps an output that is no compilation unless told otherwise; the save
// chooser is the person's own choice of a file to replace, so the window writes over any file.
TEST_F(ChoosersTest, TheChosenOutputIsReplacedWhateverItHeld) {
    MakeFile("pellicor.gba", 256);
    MakeFile("notes.txt", 3000, 'n');
    OpenWithGame();
    QueueChosen({Path("notes.txt")});
    host.click(IDC_SAVE);
    ASSERT_EQ(host.messageBoxes().back().text, "Done!");
    // Emulator image, header and game make 420 bytes. The old file had 3000, so this also shows
    // that nothing of its tail remains behind the new content.
    EXPECT_EQ(fs::file_size(folder / "notes.txt"), 256u + 64u + 100u);
    EXPECT_TRUE(dialog->isEnded());
}

TEST_F(ChoosersTest, AFailedBuildKeepsEveryChoiceAndTheNextSaveCloses) {
    MakeFile("splash.raw", 76800);
    WriteSettings("[config]\nsmsbios=" + Path("gone/bios.ngp") +
                  "\nsplashfile=" + Path("splash.raw") + "\nbiosgames=1\n");
    OpenWithGame();
    QueueChosen({"Out.GBA"});
    host.click(IDC_SAVE);

    // The BIOS path leads nowhere as well, but the missing emulator image ends the build before
    // any message about the BIOS.
    ASSERT_EQ(host.messageBoxes().size(), 1u);
    EXPECT_EQ(host.messageBoxes()[0].text, "Can't open pellicor.gba");
    EXPECT_EQ(host.messageBoxes()[0].caption, "Oh no!");
    EXPECT_EQ(host.messageBoxes()[0].type, platform::MB_ICONERROR);
    EXPECT_FALSE(dialog->isEnded());
    EXPECT_FALSE(fs::exists(folder / "Out.GBA"));
    EXPECT_EQ(Titles(), std::vector<std::string>{"a"});
    EXPECT_EQ(Check(IDC_BIOS1), 1);
    EXPECT_EQ(Check(IDC_SPLASH), 1);
    EXPECT_EQ(Check(IDC_BIOSGAMES), 1);
    EXPECT_FALSE(Setting("config", "savelist").has_value());  // not closed, so not written

    MakeFile("pellicor.gba", 256);
    QueueChosen({"Out.GBA"});
    // Pressed without the message loop that follows, to see what the handler left queued.
    dialog->personClick(IDC_SAVE);
    // The list still holds the message of the first attempt at index 0. A BIOS that cannot be
    // opened is a warning and the build goes on without it, so "Done!" follows.
    ASSERT_EQ(host.messageBoxes().size(), 3u);
    EXPECT_EQ(host.messageBoxes()[1].text, "Can't open SMS BIOS.");
    EXPECT_EQ(host.messageBoxes()[1].caption, "Oh no!");
    EXPECT_EQ(host.messageBoxes()[1].type, platform::MB_ICONWARNING);
    EXPECT_EQ(host.messageBoxes()[2].text, "Done!");
    EXPECT_EQ(host.messageBoxes()[2].caption, "Pellicor");
    EXPECT_EQ(host.messageBoxes()[2].type, platform::MB_OK);

    // The box of the BIOS that did not open stays checked; only its path was emptied.
    EXPECT_EQ(Check(IDC_BIOS1), 1);

    // Closed from the queue after "Done!", through the close that writes the settings.
    EXPECT_FALSE(dialog->isEnded());
    // "Done!" alone writes no [config] values. They are stored by the close, which is still
    // waiting in the queue at this point.
    EXPECT_FALSE(Setting("config", "savelist").has_value());
    ASSERT_TRUE(dialog->hasPostedMessages());
    dialog->deliverPostedMessages();
    EXPECT_TRUE(dialog->isEnded());
    EXPECT_TRUE(fs::exists(folder / "Out.GBA"));
    EXPECT_EQ(Contents("Out.GBA").substr(0, 256), std::string(256, 'g'));
    // The close stores the emptied path although the box was still checked, so the path and not
    // the mark decides what is written.
    EXPECT_EQ(Setting("config", "smsbios"), "");
    EXPECT_EQ(Setting("config", "splashfile"), Path("splash.raw"));
    EXPECT_EQ(Setting("config", "savelist"), "1");
    EXPECT_EQ(Setting("config", "biosgames"), "1");
    EXPECT_EQ(Setting("romlist", "count"), "1");
    EXPECT_EQ(Setting("romlist", "0"), Path("games/a.ngp"));
}

TEST_F(ChoosersTest, TheEmulatorImageIsTakenFromTheFolderTheOutputIsSavedIn) {
    MakeFile("pellicor.gba", 256, 's');  // in the start folder, so not the one that counts
    fs::create_directory(folder / "saves");
    OpenWithGame();
    QueueChosen({Path("saves/Out.GBA")});
    host.click(IDC_SAVE);
    ASSERT_EQ(host.messageBoxes().size(), 1u);
    EXPECT_EQ(host.messageBoxes()[0].text, "Can't open pellicor.gba");
    EXPECT_FALSE(dialog->isEnded());
    EXPECT_FALSE(fs::exists(folder / "saves/Out.GBA"));
    // The confirmed chooser moved the current directory and the failed build did not move it back.
    EXPECT_EQ(fs::current_path(), folder / "saves");

    MakeFile("saves/pellicor.gba", 256, 'e');
    QueueChosen({Path("saves/Out.GBA")});
    host.click(IDC_SAVE);
    EXPECT_EQ(host.messageBoxes().back().text, "Done!");
    EXPECT_TRUE(dialog->isEnded());
    // With no splash and no BIOS, the first game's header follows the emulator image directly, and
    // 'N' is its first byte. A leading 's' would mean the image came from the start folder.
    EXPECT_EQ(Contents("saves/Out.GBA").substr(0, 257), std::string(256, 'e') + 'N');
}

TEST_F(ChoosersTest, AFullDiskKeepsTheOldOutputAndTheWindowWithItsChoices) {
    MakeFile("pellicor.gba", 256);
    const std::string bios = MakeFile("bios/bios.ngp", 64);
    WriteSettings("[config]\nsmsbios=" + bios + "\nbiosgames=1\n");
    const std::string old = MakeFile("Out.GBA", 1000, 'o');
    // Each raw write fails the way a full disk reports it, with -1 and errno set. The real write
    // passed in is not called, so no bytes reach the file this way.
    context.buildOptions.write = [](const core::RawWrite&, const void*, std::size_t,
                                    std::int64_t) -> std::ptrdiff_t {
        errno = ENOSPC;
        return -1;
    };
    OpenWithGame();
    QueueChosen({"Out.GBA"});
    host.click(IDC_SAVE);

    ASSERT_FALSE(host.messageBoxes().empty());
    EXPECT_EQ(host.messageBoxes().back().text, "Can't write to " + Path("Out.GBA") + ".");
    EXPECT_EQ(host.messageBoxes().back().caption, "pellicor");
    EXPECT_EQ(host.messageBoxes().back().type, platform::MB_ICONERROR);
    EXPECT_FALSE(dialog->isEnded());
    EXPECT_TRUE(Contents("Out.GBA") == std::string(1000, 'o'));
    // Looks for a partly written file beside the output: the old Out.GBA is the one name with that
    // beginning that may be there.
    for (const auto& file : fs::directory_iterator(folder)) {
        EXPECT_TRUE(file.path() == old || !file.path().filename().string().starts_with("Out.GBA"))
            << "left behind: " << file.path();
    }
    EXPECT_EQ(Titles(), std::vector<std::string>{"a"});
    EXPECT_EQ(Check(IDC_BIOS1), 1);
    EXPECT_EQ(Check(IDC_BIOSGAMES), 1);
    EXPECT_FALSE(Setting("romlist", "count").has_value());
    host.closeBox();
    // The BIOS path outlives a build that failed at writing, unlike the path of a BIOS that could
    // not be opened, which is emptied.
    EXPECT_EQ(Setting("config", "smsbios"), bios);
}

TEST_F(ChoosersTest, TheBuildGetsTheListInOrderWithThePanelCommitted) {
    MakeFile("quenmark.gba", 64, 'e');
    const std::string b = MakeFile("games/b.ngp", 8, 'b');
    const std::string bios = MakeFile("bios/sms.bin", 64, 's');
    WriteSettings("[config]\nbiosgames=1\nsmsbios=" + bios + "\n");
    OpenWithGame(core::kQuenmarkProfile);
    AddThroughChooser({b});
    fs::current_path(folder);
    host.upDown(IDC_MOVE, false);  // a goes below b
    // Typed but not confirmed by any other step, so the value reaches the header of a, the
    // selected game, only if saving commits the panel first.
    host.setText(IDC_FOLLOWVALUE, "3");
    host.click(IDC_REMEMBER);  // the list is not remembered by this build
    QueueChosen({Path("c.gba")});
    host.click(IDC_SAVE);
    ASSERT_TRUE(dialog->isEnded());

    const std::string image = Contents("c.gba");
    const auto header = [&](std::size_t at) {
        std::array<std::uint8_t, core::kEntryHeaderSize> bytes{};
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(at), bytes.size(), bytes.begin());
        return core::DecodeEntryHeader(bytes);
    };
    // The emulator, the BIOS, b, a, and the empty slot that "BIOS games" asks for.
    constexpr std::size_t kGames = 64 + 64 + 64;
    // 192 + 72 + 164 + 16448 = 16876 bytes. This has to be an ASSERT: the header lambda copies 64
    // bytes from a given offset without checking that the image is long enough.
    ASSERT_EQ(image.size(), kGames + 64 + 8 + 64 + 100 + 64 + 16384);
    EXPECT_EQ(image.substr(64 + 64, 64), std::string(64, 's'));
    const auto first = header(kGames);
    const auto second = header(kGames + 64 + 8);
    // Decoding can give nothing, and the lines below dereference both results.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->title, "b");
    EXPECT_EQ(first->magic, core::kQuenmarkProfile.entryMagic);
    EXPECT_EQ(image.substr(kGames + 64, 8), std::string(8, 'b'));
    EXPECT_EQ(second->title, "a");
    EXPECT_EQ(second->followValue, 3);
    // The empty slot comes last, and its 16384 bytes are filled with 0xFF, not with zeros.
    EXPECT_EQ(image.substr(image.size() - 16384), std::string(16384, '\xFF'));
    EXPECT_FALSE(Setting("romlist", "count").has_value());
    EXPECT_EQ(Setting("config", "savelist"), "0");
}

TEST_F(ChoosersTest, TheFilterIndexCarriesIntoTheNextChooser) {
    const std::string game = MakeFile("games/a.txt", 10);
    Open();
    AddThroughChooser({game}, 1);
    // The shared record counts filters from 1 and the chooser requests count from 0, so choice 1
    // is held here as 2 and is seen as 1 again in the next request.
    EXPECT_EQ(context.chooser.nFilterIndex, 2u);
    host.queueChooserCancel();
    host.click(IDC_BIOS1);
    EXPECT_EQ(host.chooserRequests().back().filterIndex, 1u);
    host.queueChooserCancel();
    host.click(IDC_SAVE);
    EXPECT_EQ(host.chooserRequests().back().filterIndex, 1u);
    // Confirming with filter 0 replaces the carried index, whereas the cancelled choosers above
    // left it as it was. The add chooser then starts from 0.
    QueueChosen({MakeFile("s.raw", 10)}, 0);
    host.click(IDC_SPLASH);
    host.queueChooserCancel();
    host.click(IDC_ADD);
    EXPECT_EQ(host.chooserRequests().back().filterIndex, 0u);
}

TEST_F(ChoosersTest, AMessageWithoutCaptionShowsTheApplicationName) {
    MakeFile("pellicor.gba", 256);
    OpenWithGame();
    // The folder is never made, so the output cannot be created. pellicor.gba is in place so that
    // the build does not stop at the emulator image instead.
    const std::string output = Path("missing/folder/out.GBA");
    QueueChosen({output});
    host.click(IDC_SAVE);
    ASSERT_EQ(host.messageBoxes().size(), 1u);
    EXPECT_EQ(host.messageBoxes()[0].text, "Can't write to " + output + ".");
    EXPECT_EQ(host.messageBoxes()[0].caption, host.applicationName());
    EXPECT_EQ(host.messageBoxes()[0].type, platform::MB_ICONERROR);
    EXPECT_FALSE(dialog->isEnded());
}

}  // namespace
}  // namespace ui::testing
