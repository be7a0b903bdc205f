// The dialog's life on a host: controls made from the template, opening and the first focus,
// the modal run, the window's rectangle, message boxes, and the services forwarded to the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/test_dialog.h"

namespace platform_test {
namespace {

using namespace platform;

TEST(DialogHostTest, ControlsAreMadeFromTheTemplateWithTheirKindsAndTexts) {
    TestDialog dialog;
    ASSERT_EQ(dialog.controls().size(), kTestTemplate.controls.size());
    EXPECT_NE(dialog.item<ListBox>(kList), nullptr);
    EXPECT_NE(dialog.item<Button>(kButtonA), nullptr);
    EXPECT_NE(dialog.item<CheckBox>(kCheck), nullptr);
    EXPECT_NE(dialog.item<RadioButton>(kRadio1), nullptr);
    EXPECT_NE(dialog.item<Edit>(kNumber), nullptr);
    EXPECT_NE(dialog.item<UpDown>(kSpin), nullptr);
    EXPECT_NE(dialog.item<Static>(kLabel), nullptr);
    EXPECT_EQ(dialog.item<RadioButton>(kCheck), nullptr) << "a check box is not a radio";
    EXPECT_EQ(dialog.item<Edit>(kList), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(4242), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(kButtonA)->GetWindowText(), "A");
    EXPECT_EQ(dialog.GetDlgItem(kLabel)->GetWindowText(), "label");
    EXPECT_TRUE(dialog.item<Edit>(kNumber)->digitsOnly());
    EXPECT_FALSE(dialog.item<Edit>(kTitle)->digitsOnly());
}

TEST(DialogHostTest, OpeningShowsTheWindowAfterInitAndFocusesTheFirstEnabledTabStop) {
    ScriptedHost host;
    TestDialog dialog;
    bool shownDuringInit = true;
    dialog.onInit = [&] {
        shownDuringInit = host.isShown();
        dialog.item<ListBox>(kList)->EnableWindow(false);
    };
    dialog.open(host);
    EXPECT_FALSE(shownDuringInit);
    EXPECT_TRUE(host.isShown());
    EXPECT_TRUE(dialog.isOpen());
    EXPECT_EQ(dialog.focus(), kButtonA);

    ScriptedHost otherHost;
    TestDialog keepsFocus;
    keepsFocus.initResult = false;
    keepsFocus.open(otherHost);
    EXPECT_EQ(keepsFocus.focus(), 0);
}

TEST(DialogHostTest, TheWindowIsTheTemplatesSizeInsideTheFrameAndMovesAsAsked) {
    ScriptedHost host;
    TestDialog dialog;
    dialog.open(host);
    const int clientWidth = DialogUnitsToPixelsX(200);   // 300
    const int clientHeight = DialogUnitsToPixelsY(130);  // 211
    const Rect outer = dialog.GetWindowRect();
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(outer.top, 80);
    EXPECT_EQ(outer.width(), clientWidth + ScriptedHost::kFrameLeft + ScriptedHost::kFrameRight);
    EXPECT_EQ(outer.height(), clientHeight + ScriptedHost::kFrameTop + ScriptedHost::kFrameBottom);
    EXPECT_EQ(dialog.GetClientRect(), (Rect{0, 0, clientWidth, clientHeight}));

    dialog.MoveWindow(outer.left, outer.top, outer.width() - 248, outer.height(), true);
    EXPECT_EQ(dialog.GetWindowRect(),
              (Rect{outer.left, outer.top, outer.right - 248, outer.bottom}));
    EXPECT_EQ(dialog.GetClientRect().width(), clientWidth - 248);
}

TEST(DialogHostTest, DoModalRunsWhatInitPostedAndReturnsTheEndingResult) {
    ScriptedHost host;
    TestDialog dialog;
    // Posted before the modal run has begun; the message must wait in the queue, as nothing else
    // here would end the dialog.
    dialog.onInit = [&] { dialog.PostMessage(WM_CLOSE); };
    // The posted close gets default processing, which sends the cancel command (id 2, code 0), and
    // that ends the run with IDCANCEL.
    EXPECT_EQ(dialog.DoModal(host), IDCANCEL);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"init", "close", "command 2 0"}));
    EXPECT_FALSE(host.isShown());
}

TEST(DialogHostTest, MessageBoxesAreModalAndANullCaptionIsTheApplicationsName) {
    ScriptedHost host("quenmark");
    TestDialog dialog;
    dialog.open(host);
    bool modalWhileShown = false;
    host.onMessageBox = [&](const MessageBoxRequest&) { modalWhileShown = dialog.inModal(); };
    dialog.MessageBox("Can't write to x.", nullptr, MB_ICONERROR);
    dialog.MessageBox("Skipping splash screen.\n(wrong format)", "Oh no!", MB_ICONWARNING);
    dialog.MessageBox("Done!", "", MB_OK);
    ASSERT_EQ(host.messageBoxes().size(), 3u);
    EXPECT_EQ(host.messageBoxes()[0].caption, "quenmark");
    EXPECT_EQ(host.messageBoxes()[0].type, MB_ICONERROR);
    EXPECT_EQ(host.messageBoxes()[1].text, "Skipping splash screen.\n(wrong format)");
    EXPECT_EQ(host.messageBoxes()[1].caption, "Oh no!");
    EXPECT_EQ(host.messageBoxes()[2].caption, "") << "an empty caption is a caption";
    EXPECT_TRUE(modalWhileShown);
    EXPECT_FALSE(dialog.inModal());
}

TEST(DialogHostTest, MessagesWithoutAnEntryGetDefaultProcessing) {
    ScriptedHost host;
    TestDialog dialog;
    dialog.open(host);
    dialog.log.clear();
    // Painting and unmapped commands do nothing; a system command other than close neither.
    dialog.SendMessage(Message{WM_PAINT});
    dialog.SendMessage(Message{WM_QUERYDRAGICON});
    dialog.SendMessage(Message{WM_COMMAND, MakeCommandParam(kButtonB, BN_CLICKED)});
    dialog.SendMessage(Message{WM_SYSCOMMAND, 0xF020});
    EXPECT_EQ(dialog.log,
              (std::vector<std::string>{"command 102 0", "syscommand " + std::to_string(0xF020)}));
    EXPECT_FALSE(dialog.isEnded());
    EXPECT_EQ(dialog.LoadIcon(128), 128);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
}

TEST(DialogHostTest, TitleIconAndIconPaintingReachTheHost) {
    ScriptedHost host;
    TestDialog dialog;
    dialog.open(host);
    dialog.SetWindowText("Pellicor");
    dialog.SetIcon(128, true);
    dialog.SetIcon(129, false);  // the small icon is not used
    EXPECT_EQ(dialog.GetWindowText(), "Pellicor");
    EXPECT_EQ(dialog.bigIcon(), 128);

    EXPECT_FALSE(dialog.IsIconic());
    host.setIconic(true);
    EXPECT_TRUE(dialog.IsIconic());
    dialog.eraseIconBackground();
    dialog.DrawIcon(3, 4, 128);
    EXPECT_EQ(host.iconBackgroundErasures(), 1);
    EXPECT_EQ(host.drawnIcons(), (std::vector<DrawnIcon>{{3, 4, 128}}));
}

}  // namespace
}  // namespace platform_test
