// A person's actions and what the dialog hears of them, in order: clicks on boxes and radios,
// list selections, focus leaving an edit, Enter, Escape, Tab, the close box, the up-down
// control, drops, posted messages, and input that must be ignored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/test_dialog.h"

namespace platform_test {
namespace {

using namespace platform;
using Log = std::vector<std::string>;

std::string Command(int id, int code) {
    return "command " + std::to_string(id) + " " + std::to_string(code);
}

class InputTest : public DialogTest {};

TEST_F(InputTest, ACheckBoxFlipsBeforeItsClickIsReported) {
    host.click(kCheck);
    host.click(kCheck);
    EXPECT_EQ(dialog.log, (Log{Command(kCheck, BN_CLICKED), "check 1",  //
                               Command(kCheck, BN_CLICKED), "check 0"}));
    EXPECT_EQ(dialog.focus(), kCheck);
}

TEST_F(InputTest, AClickedRadioClearsItsGroupOnlyWhileSetCheckChangesOneRadio) {
    auto& radio1 = item<RadioButton>(kRadio1);
    auto& radio2 = item<RadioButton>(kRadio2);
    auto& radio3 = item<RadioButton>(kRadio3);
    auto& lone = item<RadioButton>(kLoneRadio);

    // The program: each radio on its own, so a group may show several checked, or none.
    radio1.setCheck(1);
    radio3.setCheck(1);
    lone.setCheck(1);
    EXPECT_EQ(radio1.getCheck() + radio2.getCheck() + radio3.getCheck(), 2);
    radio1.setCheck(0);
    radio3.setCheck(0);
    EXPECT_EQ(radio1.getCheck() + radio2.getCheck() + radio3.getCheck(), 0);
    EXPECT_TRUE(dialog.log.empty());

    // A person: the clicked radio, then the others of its group cleared, then the click.
    radio1.setCheck(1);
    radio3.setCheck(1);
    host.click(kRadio2);
    EXPECT_EQ(dialog.log, (Log{Command(kRadio2, BN_CLICKED), "radios 010"}));
    EXPECT_EQ(lone.getCheck(), 1) << "a radio of the next group was cleared";

    host.click(kLoneRadio);  // alone in its group: stays checked, the others stay as they are
    EXPECT_EQ(lone.getCheck(), 1);
    EXPECT_EQ(radio2.getCheck(), 1);
}

// As the native list box: every click on a row reports it, the selected one too, so that
// the dialog takes its details over again; a click below the rows only takes the focus.
TEST_F(InputTest, AListClickOnAnyRowIsReportedAfterTheEditsKillFocus) {
    auto& list = FillList({"a", "b", "c"});
    host.focus(kTitle);
    host.select(kList, 1);
    host.select(kList, 1);  // the row that is already selected
    EXPECT_EQ(dialog.log, (Log{Command(kTitle, EN_KILLFOCUS), "kill focus, focus now 100",
                               Command(kList, LBN_SELCHANGE), "select 1",  //
                               Command(kList, LBN_SELCHANGE), "select 1"}));

    for (int below : {3, 7, -1}) {
        host.focus(kTitle);
        dialog.log.clear();
        host.select(kList, below);
        EXPECT_EQ(dialog.log, (Log{Command(kTitle, EN_KILLFOCUS), "kill focus, focus now 100"}))
            << below;
        EXPECT_EQ(list.getCurSel(), 1) << below;
    }
}

TEST_F(InputTest, ADoubleClickAnywhereInTheListIsReportedAfterItsFirstClick) {
    struct Case {
        const char* where;
        std::initializer_list<const char*> rows;
        int at;
        Log heard;
    };
    const Case cases[] = {
        {"another row",
         {"a", "b", "c"},
         2,
         {Command(kList, LBN_SELCHANGE), "select 2", Command(kList, LBN_DBLCLK), "double 2"}},
        {"the selected row",
         {"a", "b", "c"},
         1,
         {Command(kList, LBN_SELCHANGE), "select 1", Command(kList, LBN_DBLCLK), "double 1"}},
        {"below the rows", {"a", "b", "c"}, 3, {Command(kList, LBN_DBLCLK), "double 1"}},
        {"an empty list", {}, 0, {Command(kList, LBN_DBLCLK), "double -1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        auto& list = item<ListBox>(kList);
        list.resetContent();
        FillList(c.rows);
        list.setCurSel(list.getCount() > 1 ? 1 : -1);
        dialog.setFocus(kList);
        dialog.log.clear();
        host.doubleClick(kList, c.at);
        EXPECT_EQ(dialog.log, c.heard);
    }
}

// The arrow keys at either end keep the row and report it again, as the native list does;
// an empty list has nothing to report.
TEST_F(InputTest, ArrowKeysInTheListReportTheRowAlsoAtEitherEnd) {
    dialog.setFocus(kList);
    host.key(Key::Down);
    EXPECT_TRUE(dialog.log.empty());

    FillList({"a", "b", "c"});
    item<ListBox>(kList).setCurSel(1);
    for (Key key : {Key::Up, Key::Up, Key::Down, Key::Down, Key::Down}) {
        host.key(key);
    }
    Log selected;
    for (const std::string& line : dialog.log) {
        if (line.starts_with("select ")) {
            selected.push_back(line);
        }
    }
    EXPECT_EQ(selected, (Log{"select 0", "select 0", "select 1", "select 2", "select 2"}));
    EXPECT_EQ(dialog.log.size(), 2 * selected.size()) << "only selection changes were heard";
}

TEST_F(InputTest, FocusLeavingAnEditIsReportedWhateverMovesIt) {
    struct Move {
        const char* what;
        std::function<void()> away;
    };
    const Move moves[] = {
        {"Tab", [&] { host.key(Key::Tab); }},
        {"Shift+Tab", [&] { host.key(Key::ShiftTab); }},
        {"a click on a button", [&] { host.click(kButtonB); }},
        {"a click on a radio without a tab stop", [&] { host.click(kRadio3); }},
        {"the program", [&] { dialog.setFocus(kSpin); }},
        {"the program through the control", [&] { item<Button>(kButtonA).SetFocus(); }},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        dialog.setFocus(kTitle);
        dialog.log.clear();
        move.away();
        ASSERT_FALSE(dialog.log.empty());
        EXPECT_EQ(dialog.log.front(), Command(kTitle, EN_KILLFOCUS));
        EXPECT_NE(dialog.focus(), kTitle);
    }
    // Each edit speaks for itself; leaving anything else says nothing, and neither does staying.
    dialog.setFocus(kNumber);
    dialog.log.clear();
    dialog.setFocus(kNumber);
    host.focus(kList);
    host.focus(kButtonA);
    EXPECT_EQ(dialog.log, (Log{Command(kNumber, EN_KILLFOCUS)}));
}

TEST_F(InputTest, TabWalksTheTabStopsInTemplateOrderSkippingDisabledOnes) {
    ASSERT_EQ(dialog.focus(), kList);  // where opening put it
    item<Button>(kButtonB).EnableWindow(false);
    std::vector<int> forward;
    for (int i = 0; i < 6; ++i) {
        host.key(Key::Tab);
        forward.push_back(dialog.focus());
    }
    EXPECT_EQ(forward, (std::vector<int>{kButtonA, kCheck, kTitle, kNumber, kList, kButtonA}));
    std::vector<int> backward;
    for (int i = 0; i < 3; ++i) {
        host.key(Key::ShiftTab);
        backward.push_back(dialog.focus());
    }
    EXPECT_EQ(backward, (std::vector<int>{kList, kNumber, kTitle}));
    // From a control without a tab stop, Tab goes on from its place in the template.
    dialog.setFocus(kSpin);
    host.key(Key::Tab);
    EXPECT_EQ(dialog.focus(), kList);
}

TEST_F(InputTest, EnterPressesAFocusedPushButtonAndSendsTheOkCommandElsewhere) {
    host.click(kButtonB);
    dialog.log.clear();
    host.key(Key::Enter);
    EXPECT_EQ(dialog.log, (Log{Command(kButtonB, BN_CLICKED)}));

    for (int id : {kTitle, kNumber, kList, kCheck}) {
        dialog.setFocus(id);
        dialog.log.clear();
        host.key(Key::Enter);
        EXPECT_EQ(dialog.log, (Log{Command(IDOK, 0)})) << id;
    }
    EXPECT_FALSE(dialog.isEnded()) << "the dialog drops OK, so Enter must not end it";

    dialog.dropOk = false;  // a dialog that lets OK through ends with it
    host.key(Key::Enter);
    EXPECT_TRUE(dialog.isEnded());
    EXPECT_EQ(dialog.result(), IDOK);
}

TEST_F(InputTest, EscapeEndsTheDialogWithTheCancelCommandAndNoClose) {
    dialog.setFocus(kTitle);
    dialog.log.clear();
    host.key(Key::Escape);
    EXPECT_EQ(dialog.log, (Log{Command(IDCANCEL, 0)}));
    EXPECT_TRUE(dialog.isEnded());
    EXPECT_EQ(dialog.result(), IDCANCEL);
}

TEST_F(InputTest, TheCloseBoxBecomesCloseThenCancelThroughDefaultProcessing) {
    host.closeBox();
    EXPECT_EQ(dialog.log,
              (Log{"syscommand " + std::to_string(SC_CLOSE), "close", Command(IDCANCEL, 0)}));
    EXPECT_TRUE(dialog.isEnded());
    EXPECT_EQ(dialog.result(), IDCANCEL);
    // Once ended, the dialog takes nothing more.
    dialog.log.clear();
    host.click(kCheck);
    host.key(Key::Enter);
    EXPECT_TRUE(dialog.log.empty());
}

TEST_F(InputTest, APostedMessageRunsAfterTheHandlerThatPostedItHasReturned) {
    dialog.onButtonA = [&] {
        dialog.PostMessage(WM_CLOSE);
        dialog.deliverPostedMessages();  // from inside a handler: too early, nothing runs
        dialog.log.push_back("posted");
    };
    host.click(kButtonA);
    EXPECT_EQ(dialog.log, (Log{Command(kButtonA, BN_CLICKED), "posted", "button A done", "close",
                               Command(IDCANCEL, 0)}));
    EXPECT_TRUE(dialog.isEnded());

    // What is still posted to an ended dialog is dropped.
    dialog.PostMessage(WM_CLOSE);
    dialog.log.clear();
    dialog.deliverPostedMessages();
    EXPECT_TRUE(dialog.log.empty());
    EXPECT_FALSE(dialog.hasPostedMessages());
}

TEST_F(InputTest, NothingIsTakenWhileAMessageBoxIsOpenOrFromADisabledControl) {
    FillList({"a", "b"});
    Log duringBox;
    host.onMessageBox = [&](const MessageBoxRequest&) {
        host.click(kCheck);
        host.select(kList, 1);
        host.doubleClick(kList, 1);
        host.type(kTitle, "x");
        host.key(Key::Escape);
        host.closeBox();
        host.upDown(kSpin, true);
        host.drop(kList, {"/a.ngp"});
        duringBox = dialog.log;
    };
    dialog.onButtonA = [&] { dialog.MessageBox("busy", nullptr, MB_OK); };
    host.click(kButtonA);
    EXPECT_EQ(duringBox, (Log{Command(kButtonA, BN_CLICKED)}));
    EXPECT_EQ(item<CheckBox>(kCheck).getCheck(), 0);
    EXPECT_EQ(item<ListBox>(kList).getCurSel(), -1);
    EXPECT_EQ(item<Edit>(kTitle).GetWindowText(), "");
    EXPECT_FALSE(dialog.isEnded());
    EXPECT_FALSE(dialog.inModal());

    // Disabled controls take no click, selection, typing, arrow or drop.
    for (int id : {kCheck, kList, kTitle, kSpin, kRadio2, kButtonA}) {
        item<Control>(id).EnableWindow(false);
    }
    dialog.log.clear();
    const int focused = dialog.focus();
    host.click(kCheck);
    host.click(kRadio2);
    host.click(kButtonA);
    host.select(kList, 1);
    host.doubleClick(kList, 1);
    host.type(kTitle, "x");
    host.focus(kTitle);
    host.upDown(kSpin, true);
    host.drop(kList, {"/a.ngp"});
    EXPECT_TRUE(dialog.log.empty());
    EXPECT_EQ(item<RadioButton>(kRadio2).getCheck(), 0);
    EXPECT_EQ(item<Edit>(kTitle).GetWindowText(), "");
    EXPECT_EQ(dialog.focus(), focused) << "a disabled control took the focus";
}

TEST_F(InputTest, UpDownReportsTheArrowsSignAndMovesOnlyWhenTheHandlerLetsIt) {
    auto& spin = item<UpDown>(kSpin);
    host.upDown(kSpin, true);
    host.upDown(kSpin, false);
    dialog.setFocus(kSpin);
    host.key(Key::Down);
    EXPECT_EQ(dialog.log, (Log{"spin pos 0 delta -1", "spin pos 0 delta 1", "spin pos 0 delta 1"}));
    EXPECT_EQ(spin.position(), 0) << "the handler answered 1: the position must hold";

    dialog.upDownResult = 0;
    dialog.log.clear();
    host.upDown(kSpin, false);
    host.upDown(kSpin, true);
    host.upDown(kSpin, true);  // at the end of the range: still reported, no move
    EXPECT_EQ(dialog.log,
              (Log{"spin pos 0 delta 1", "spin pos 1 delta -1", "spin pos 0 delta -1"}));
    EXPECT_EQ(spin.position(), 0);
}

TEST_F(InputTest, OnlyAControlThatAcceptsFilesTakesADrop) {
    host.drop(kTitle, {"/x/a.ngp"});
    EXPECT_TRUE(dialog.log.empty());
    host.drop(kList, {"/x/a.ngp", "/y/b.ws"});
    EXPECT_EQ(dialog.log, (Log{"drop 2 /x/a.ngp /y/b.ws"}));

    DropFiles drop{{"/x/a.ngp"}};
    std::string path = "stale";
    EXPECT_EQ(DragQueryFile(drop, 0, &path), 8u);
    EXPECT_EQ(path, "/x/a.ngp");
    EXPECT_EQ(DragQueryFile(drop, 1, &path), 0u);
    EXPECT_EQ(path, "");
}

}  // namespace
}  // namespace platform_test
