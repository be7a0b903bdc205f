// The test dialog's template and its recording handlers.
#include "tests/platform/test_dialog.h"

#include <array>

namespace platform_test {

using namespace platform;

namespace {

// Builds a small fixed dialog and records what reaches it. The table here becomes kTestTemplate,
// and kMap, handed out by GetMessageMap, ties notifications to handlers that each append one line
// to the shared log. Hooks and result fields set by a test run or are read inside those handlers,
// so the order of log lines shows the order of events.
constexpr std::array<ControlSpec, 12> kControls{{
    {kList, ControlKind::ListBox,
     WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_EX_ACCEPTFILES, "", 3, 4, 100, 80},
    {kButtonA, ControlKind::PushButton, WS_TABSTOP, "A", 4, 90, 20, 14},
    {kButtonB, ControlKind::PushButton, WS_TABSTOP, "B", 30, 90, 20, 14},
    {kCheck, ControlKind::CheckBox, WS_TABSTOP, "Check", 4, 110, 50, 10},
    {kRadio1, ControlKind::RadioButton, WS_GROUP, "one", 110, 10, 40, 10},
    {kRadio2, ControlKind::RadioButton, 0, "two", 110, 22, 40, 10},
    {kRadio3, ControlKind::RadioButton, 0, "three", 110, 34, 40, 10},
    // Next to the group above in the order of controls, and a group of its own: only its WS_GROUP
    // ends the group above.
    {kLoneRadio, ControlKind::RadioButton, WS_GROUP, "lone", 110, 82, 40, 10},
    {kTitle, ControlKind::Edit, WS_GROUP | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, "", 110, 50, 80,
     12},
    {kNumber, ControlKind::Edit, WS_TABSTOP | WS_BORDER | ES_NUMBER, "", 110, 66, 30, 12},
    {kSpin, ControlKind::UpDown, UDS_ARROWKEYS, "Spin", 60, 90, 11, 16},
    {kLabel, ControlKind::Static, SS_RIGHT, "label", 110, 96, 40, 8},
}};

// Button B, the number edit and radios 1 and 3 have no entry, so a command from them leaves just
// the line written by OnCommand. Radio 2 stands for its group: OnRadio reads all three buttons
// when it runs.
constexpr std::array<MessageMapEntry, 10> kMap{{
    {WM_COMMAND, BN_CLICKED, kButtonA, &Invoke<&TestDialog::OnButtonA>},
    {WM_COMMAND, BN_CLICKED, kCheck, &Invoke<&TestDialog::OnCheck>},
    {WM_COMMAND, BN_CLICKED, kRadio2, &Invoke<&TestDialog::OnRadio>},
    {WM_COMMAND, LBN_SELCHANGE, kList, &Invoke<&TestDialog::OnSelChange>},
    {WM_COMMAND, LBN_DBLCLK, kList, &Invoke<&TestDialog::OnDoubleClick>},
    {WM_COMMAND, EN_KILLFOCUS, kTitle, &Invoke<&TestDialog::OnKillFocus>},
    {WM_CLOSE, 0, 0, &Invoke<&TestDialog::OnClose>},
    {WM_SYSCOMMAND, 0, 0, &Invoke<&TestDialog::OnSysCommand>},
    {WM_NOTIFY, UDN_DELTAPOS, kSpin, &Invoke<&TestDialog::OnSpin>},
    {WM_DROPFILES, 0, 0, &Invoke<&TestDialog::OnDropFiles>},
}};

}  // namespace

const DialogTemplate kTestTemplate{900, 200, 130, "Sans", 8, kControls};

// The returned span views kMap, which has static storage, so it stays valid for any dialog's
// lifetime.
std::span<const MessageMapEntry> TestDialog::GetMessageMap() const {
    return kMap;
}

bool TestDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    log.push_back("init");
    // The hook runs after "init" is logged and before initResult is read, so it may log after that
    // line and may still change the result.
    if (onInit) {
        onInit();
    }
    return initResult;
}

bool TestDialog::OnCommand(std::uintptr_t wParam, std::intptr_t lParam) {
    log.push_back("command " + std::to_string(CommandId(wParam)) + " " +
                  std::to_string(CommandCode(wParam)));
    // The whole wParam is compared, not just the id, so a command with id IDOK and a nonzero
    // notification code still goes to the base class. The drop comes after the logging, so a
    // dropped OK is still visible.
    if (dropOk && wParam == IDOK) {
        return true;
    }
    return Dialog::OnCommand(wParam, lParam);
}

void TestDialog::OnButtonA() {
    // The hook comes first, so whatever it sets off is logged ahead of "button A done".
    if (onButtonA) {
        onButtonA();
    }
    log.push_back("button A done");
}

void TestDialog::OnCheck() {
    log.push_back("check " + std::to_string(item<CheckBox>(kCheck)->getCheck()));
}

// Joins the three states as digits: with just the second button checked the line is "radios 010".
// The lone radio is not part of it.
void TestDialog::OnRadio() {
    log.push_back("radios " + std::to_string(item<RadioButton>(kRadio1)->getCheck()) +
                  std::to_string(item<RadioButton>(kRadio2)->getCheck()) +
                  std::to_string(item<RadioButton>(kRadio3)->getCheck()));
}

void TestDialog::OnSelChange() {
    log.push_back("select " + std::to_string(item<ListBox>(kList)->getCurSel()));
}

void TestDialog::OnDoubleClick() {
    log.push_back("double " + std::to_string(item<ListBox>(kList)->getCurSel()));
}

void TestDialog::OnKillFocus() {
    log.push_back("kill focus, focus now " + std::to_string(focus()));
}

void TestDialog::OnClose() {
    log.push_back("close");
    // Logging comes before Default(), so lines caused by the default handling follow "close".
    Default();
}

void TestDialog::OnSysCommand(Message& message) {
    log.push_back("syscommand " + std::to_string(message.wParam));
    Default();
}

void TestDialog::OnSpin(Message& message) {
    log.push_back("spin pos " + std::to_string(message.upDown->iPos) + " delta " +
                  std::to_string(message.upDown->iDelta));
    // In Win32 a nonzero answer to UDN_DELTAPOS refuses the change of position, so the default of
    // 1 asks for the spin to stay where it is.
    message.result = upDownResult;
}

void TestDialog::OnDropFiles(Message& message) {
    // The index 0xFFFFFFFF asks for the number of files instead of a path. A drop of a and b logs
    // "drop 2 a b", an empty one "drop 0".
    const std::size_t count = DragQueryFile(*message.drop, 0xFFFFFFFFu, nullptr);
    std::string line = "drop " + std::to_string(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string path;
        DragQueryFile(*message.drop, i, &path);
        line += " " + path;
    }
    log.push_back(line);
}

void DialogTest::SetUp() {
    dialog.open(host);
    // The dialog is already open when a test body starts, so onInit or initResult set there
    // matters only for a later opening.
    dialog.log.clear();
}

ListBox& DialogTest::FillList(std::initializer_list<const char*> rows) {
    ListBox& list = item<ListBox>(kList);
    for (const char* row : rows) {
        list.addString(row);
    }
    return list;
}

}  // namespace platform_test
