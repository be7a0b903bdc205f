// A small dialog for the layer's tests: a template with one control of each kind that matters
// and a dialog class whose message map writes down what it receives, in order.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/scripted/scripted_host.h"

namespace platform_test {

// Template order, which is also the tab order:
// list, button A, button B, check box, radio 1..3 (a group), title edit (starts the next
// group), number edit, up-down, and a lone radio in a group of its own.
inline constexpr int kList = 100;
inline constexpr int kButtonA = 101;
inline constexpr int kButtonB = 102;
inline constexpr int kCheck = 103;
inline constexpr int kRadio1 = 104;
inline constexpr int kRadio2 = 105;
inline constexpr int kRadio3 = 106;
inline constexpr int kTitle = 107;
inline constexpr int kNumber = 108;
inline constexpr int kSpin = 109;
inline constexpr int kLoneRadio = 110;
inline constexpr int kLabel = 111;

extern const platform::DialogTemplate kTestTemplate;

class TestDialog : public platform::Dialog {
  public:
    TestDialog() : Dialog(kTestTemplate) {}

    std::span<const platform::MessageMapEntry> GetMessageMap() const override;
    bool OnInitDialog() override;
    bool OnCommand(std::uintptr_t wParam, std::intptr_t lParam) override;

    // What the handlers saw, one line each ("command 101 0", "check 1", "select 2", ...).
    std::vector<std::string> log;
    bool dropOk = true;              // OnCommand drops the OK command, as the main dialog does
    bool initResult = true;          // OnInitDialog's result
    std::intptr_t upDownResult = 1;  // what the UDN_DELTAPOS handler answers
    std::function<void()> onButtonA;
    std::function<void()> onInit;

    void OnButtonA();
    void OnCheck();
    void OnSelChange();
    void OnDoubleClick();
    void OnKillFocus();
    void OnClose();
    void OnSysCommand(platform::Message& message);
    void OnSpin(platform::Message& message);
    void OnDropFiles(platform::Message& message);
    void OnRadio();
};

// A test dialog opened on a scripted host, with the log of the opening cleared.
class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override;

    template <class T>
    T& item(int id) {
        T* found = dialog.item<T>(id);
        EXPECT_NE(found, nullptr) << "no control " << id;
        return *found;
    }
    // The list filled with the given rows.
    platform::ListBox& FillList(std::initializer_list<const char*> rows);

    platform::ScriptedHost host;
    TestDialog dialog;
};

}  // namespace platform_test
