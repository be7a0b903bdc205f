// The controls' own rules: list selection through inserts and deletes, edit limits and the
// digits-only filter, check marks, and that the program's changes notify nobody.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/platform/test_dialog.h"

namespace platform_test {
namespace {

using namespace platform;

// GoogleTest builds a new fixture object for each test, but the cases of one table share it, so
// the table-driven tests set up their control again on each pass.
class ControlsTest : public DialogTest {};

// One change to a freshly filled list and what must be selected after it.
struct SelectionCase {
    const char* what;
    // Runs once per case. Cases for refused calls also check the returned -1 in here, before the
    // loop looks at the selection.
    std::function<void(ListBox&)> change;
    int selection;  // -1: none
    const char* selectedText;
};

// Four rows with "c" (index 2) selected, then one change.
TEST_F(ControlsTest, ListSelectionFollowsItsRowThroughInsertsAndDeletes) {
    // The selection belongs to the row, not to the index: deleting row 0 moves "c" from 2 to 1,
    // while inserting at 1 or at 2 pushes it to 3. setCurSel answers -1 both for 4 and for -1, yet
    // only -1 clears the selection, so the two cases differ in the expected selection and not in
    // the return value.
    const SelectionCase cases[] = {
        {"delete the selected row", [](ListBox& l) { l.deleteString(2); }, -1, ""},
        {"delete a row before it", [](ListBox& l) { l.deleteString(0); }, 1, "c"},
        {"delete a row after it", [](ListBox& l) { l.deleteString(3); }, 2, "c"},
        {"insert before it", [](ListBox& l) { l.insertString(1, "x"); }, 3, "c"},
        {"insert at its index", [](ListBox& l) { l.insertString(2, "x"); }, 3, "c"},
        {"insert after it", [](ListBox& l) { l.insertString(3, "x"); }, 2, "c"},
        {"append", [](ListBox& l) { l.addString("x"); }, 2, "c"},
        {"empty the list", [](ListBox& l) { l.resetContent(); }, -1, ""},
        {"delete past the end", [](ListBox& l) { EXPECT_EQ(l.deleteString(4), -1); }, 2, "c"},
        {"insert past the end", [](ListBox& l) { EXPECT_EQ(l.insertString(5, "x"), -1); }, 2, "c"},
        {"select out of range", [](ListBox& l) { EXPECT_EQ(l.setCurSel(4), -1); }, 2, "c"},
        {"clear the selection", [](ListBox& l) { EXPECT_EQ(l.setCurSel(-1), -1); }, -1, ""},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        ListBox& list = item<ListBox>(kList);
        // Drops the rows and the selection that the case before left in the shared list.
        list.resetContent();
        for (const char* row : {"a", "b", "c", "d"}) {
            list.addString(row);
        }
        // Stops the whole test on failure, since no expectation below means anything unless "c" is
        // selected first.
        ASSERT_EQ(list.setCurSel(2), 2);
        c.change(list);
        EXPECT_EQ(list.getCurSel(), c.selection);
        // With nothing selected this asks for the text of row -1, which must be an empty string
        // rather than an error.
        EXPECT_EQ(list.getText(list.getCurSel()), c.selectedText);
    }
    // The message is only evaluated when the check fails, so front() is not called on an empty
    // log.
    EXPECT_TRUE(dialog.log.empty()) << "the program's changes notified " << dialog.log.front();
}

TEST_F(ControlsTest, ListRowsKeepTheirOrderAndDataMovesWithItsRow) {
    ListBox& list = FillList({"a", "c"});
    // The return value is the index where the row landed.
    EXPECT_EQ(list.insertString(1, "b"), 1);
    // Index -1 appends: with a, b and c present the new row becomes 3.
    EXPECT_EQ(list.insertString(-1, "d"), 3);
    EXPECT_EQ(list.addString(""), 4);  // an empty title is an empty row
    // Values 100 to 104 name each row by its first index, so they show later which row the data
    // went with.
    for (int i = 0; i < list.getCount(); ++i) {
        list.setItemData(i, 100u + static_cast<unsigned>(i));
    }
    // Returns the number of rows left, 5 - 1 = 4, not the index deleted.
    EXPECT_EQ(list.deleteString(0), 4);
    // The new row takes index 0 but must start with data 0, not inherit the 100 of the deleted
    // "a"; "b" is back at index 1 and still holds 101.
    EXPECT_EQ(list.insertString(0, "z"), 0);
    const std::string texts[] = {"z", "b", "c", "d", ""};
    const std::uintptr_t data[] = {0, 101, 102, 103, 104};
    ASSERT_EQ(list.getCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list.getText(i), texts[i]) << i;
        EXPECT_EQ(list.getItemData(i), data[i]) << i;
    }
    // One past the last row reads as 0, the same answer as a row whose data was never set.
    EXPECT_EQ(list.getItemData(5), 0u);
    EXPECT_EQ(list.getText(-1), "");
}

struct InsertionCase {
    // Counted in bytes of UTF-8, not in characters; 0 means no limit.
    std::size_t limit;
    bool digits;  // into the ES_NUMBER edit
    const char* kept;
    const char* inserted;
    const char* accepted;
};

TEST_F(ControlsTest, EditsTakeWhatFitsTheLimitInWholeCharactersAndOnlyDigitsWhereAsked) {
    // The room is the limit less the bytes kept. Limit 5 with "ab" leaves 3 bytes, so one of two
    // three-byte characters goes in; with "abcd" 1 byte is left and the two-byte é is refused
    // whole. Seven bytes kept under a limit of 5 must count as no room, not as a negative amount.
    const InsertionCase cases[] = {
        {0, false, "abc", "anything at all", "anything at all"},
        {5, false, "abc", "de", "de"},
        {5, false, "abc", "def", "de"},
        {5, false, "abcde", "f", ""},
        {5, false, "abc", "\xc3\xa9", "\xc3\xa9"},                     // é fits exactly
        {5, false, "abcd", "\xc3\xa9", ""},                            // é would be split
        {5, false, "ab", "\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5"},  // 日本: only 日 fits
        {5, false, "abcdefg", "x", ""},                                // already over the limit
        {4, true, "12", "34", "34"},
        {4, true, "123", "45", "4"},
        {4, true, "12", "3a", ""},  // one non-digit refuses the whole insertion
        {4, true, "", "-1", ""},
        {0, false, "", "", ""},
    };
    for (const InsertionCase& c : cases) {
        SCOPED_TRACE(std::string(c.kept) + " + " + c.inserted);
        Edit& edit = item<Edit>(c.digits ? kNumber : kTitle);
        // Set in every case because the limit of the case before stays on the shared edit.
        edit.limitText(c.limit);
        EXPECT_EQ(edit.acceptedInsertion(c.kept, c.inserted), c.accepted);
    }
}

TEST_F(ControlsTest, TypingPassesTheFilterButTheProgramsTextIsKeptAsSet) {
    Edit& title = item<Edit>(kTitle);
    Edit& number = item<Edit>(kNumber);
    title.limitText(4);
    number.limitText(4);

    host.type(kTitle, "ab\xc3\xa9\xc3\xa9");  // a, b, é fits, the second é does not
    EXPECT_EQ(title.GetWindowText(), "ab\xc3\xa9");
    host.type(kNumber, "12");
    host.type(kNumber, "x");
    host.type(kNumber, "345");
    EXPECT_EQ(number.GetWindowText(), "1234");

    // The program's bytes are not cut, filtered or mended, not even invalid UTF-8.
    title.SetWindowText("far too long \xff\xfe");
    EXPECT_EQ(title.GetWindowText(), "far too long \xff\xfe");
    number.SetWindowText("x9");
    EXPECT_EQ(number.GetWindowText(), "x9");
    // A person's whole new text (the host already filtered it) is stored as given.
    dialog.personSetText(kTitle, "new");
    EXPECT_EQ(title.GetWindowText(), "new");
}

TEST_F(ControlsTest, CheckMarksReadBackExactlyZeroOrOneAndDisabledBoxesStillAnswer) {
    CheckBox& box = item<CheckBox>(kCheck);
    const std::pair<int, int> sets[] = {{1, 1}, {0, 0}, {2, 1}, {-1, 1}, {0, 0}};
    for (auto [set, read] : sets) {
        box.setCheck(set);
        EXPECT_EQ(box.getCheck(), read) << set;
    }
    box.EnableWindow(false);
    host.click(kCheck);
    EXPECT_EQ(box.getCheck(), 0);
    box.setCheck(1);
    EXPECT_EQ(box.getCheck(), 1);
    EXPECT_FALSE(box.isEnabled());
    EXPECT_TRUE(dialog.log.empty());
}

// A host that writes down what it is told to mirror.
class MirroringHost : public ScriptedHost {
  public:
    // Written as id:kind:index, the format that the test's line helper must match for the
    // comparison to hold.
    void controlChanged(Dialog&, const Control& control, ControlChange change) override {
        changes.push_back(std::to_string(control.id()) + ":" + std::to_string(change.kind) + ":" +
                          std::to_string(change.index));
    }
    std::vector<std::string> changes;
};

TEST(ControlMirrorTest, EveryStateChangeIsHandedToTheHost) {
    MirroringHost host;
    TestDialog dialog;
    dialog.open(host);
    host.changes.clear();
    auto& list = *dialog.item<ListBox>(kList);
    list.addString("a");
    list.addString("b");
    list.setCurSel(1);
    list.deleteString(0);  // the row goes, and the selection moves up with "b"
    list.resetContent();
    dialog.item<CheckBox>(kCheck)->setCheck(1);
    dialog.item<Edit>(kTitle)->SetWindowText("t");
    dialog.item<Button>(kButtonB)->EnableWindow(false);
    dialog.item<Button>(kButtonA)->setImage(7);
    dialog.upDownResult = 0;
    host.upDown(kSpin, false);

    using C = ControlChange;
    auto line = [](int id, C::Kind kind, int index = -1) {
        return std::to_string(id) + ":" + std::to_string(kind) + ":" + std::to_string(index);
    };
    const std::vector<std::string> expected = {
        line(kList, C::ListInserted, 0), line(kList, C::ListInserted, 1),
        line(kList, C::Selection),       line(kList, C::ListDeleted, 0),
        line(kList, C::Selection),       line(kList, C::ListReset),
        line(kCheck, C::Check),          line(kTitle, C::Text),
        line(kButtonB, C::Enabled),      line(kButtonA, C::Image),
        line(kSpin, C::Position),
    };
    EXPECT_EQ(host.changes, expected);
}

}  // namespace
}  // namespace platform_test
