// A dialog of two picture buttons on the Win32 host, moved to monitors of other densities as
// the system moves it (WM_DPICHANGED, which Wine never sends: the program sends it to its own
// window). At each density the buttons must show their pictures at that density's size and
// the pictures shown before must be destroyed. Prints what it finds; ends with status 0 when
// all holds. Needs a display: density_change_test.py runs it under Xvfb.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/dialog.h"
#include "platform/win32/win32_host.h"
#include "res/resource.h"

namespace {

using namespace platform;

constexpr int kAdd = 1;
constexpr int kSave = 2;
constexpr int kMoveAround = 100;  // a command the dialog posts itself, run once it shows

constexpr std::array<ControlSpec, 2> kControls{{
    {kAdd, ControlKind::PushButton, BS_ICON | BS_LEFT | BS_TOP | WS_TABSTOP, "", 4, 4, 17, 15},
    {kSave, ControlKind::PushButton, WS_TABSTOP, "Save ...", 24, 4, 66, 15},
}};
constexpr DialogTemplate kTemplate{1, 94, 23, "MS Sans Serif", 8, kControls};

// Moves the shown dialog through the densities and checks its pictures; true when all held.
// Below, with the system's headers.
bool MoveAround();

// Written before windows.h, whose macros would rename the layer's SetWindowText, LoadIcon and
// PostMessage.
class PictureDialog : public Dialog {
  public:
    PictureDialog() : Dialog(kTemplate) {}

    bool OnInitDialog() override {
        SetWindowText("Pictures at each density");
        item<Button>(kAdd)->setImage(LoadIcon(res::IDI_ADD));
        item<Button>(kSave)->setImage(LoadIcon(res::IDI_SAVE));
        PostMessage(WM_COMMAND, kMoveAround);
        return true;
    }

    bool OnCommand(std::uintptr_t wParam, std::intptr_t lParam) override {
        if (wParam == kMoveAround) {
            EndDialog(MoveAround() ? 0 : 1);
            return true;
        }
        return Dialog::OnCommand(wParam, lParam);
    }
};

}  // namespace

// After the layer's headers, whose names its macros would rename.
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

namespace {

class Checks {
  public:
    void check(bool holds, const std::string& what) {
        std::printf("%s: %s\n", holds ? "ok" : "FAILED", what.c_str());
        std::fflush(stdout);
        failures_ += holds ? 0 : 1;
    }
    bool allHeld() const { return failures_ == 0; }

  private:
    int failures_ = 0;
};

// The icon's width and height, or 0 x 0 for a handle that is no icon (any more).
SIZE IconSize(HICON icon) {
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info)) {
        return SIZE{0, 0};
    }
    BITMAP bitmap{};
    GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return SIZE{bitmap.bmWidth, bitmap.bmHeight};
}

HWND FindDialog() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (std::wstring(name) == L"PellicorDialog") {
                *reinterpret_cast<HWND*>(out) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

bool MoveAround() {
    Checks checks;
    HWND window = FindDialog();
    checks.check(window != nullptr, "the dialog's window is there");
    if (window == nullptr) {
        return false;
    }
    HWND add = GetDlgItem(window, kAdd);
    HWND save = GetDlgItem(window, kSave);
    auto shown = [add] {
        return reinterpret_cast<HICON>(SendMessageW(add, BM_GETIMAGE, IMAGE_ICON, 0));
    };
    HICON before = shown();
    checks.check(IconSize(before).cx == 16, "at 96 DPI the add button's picture is " +
                                                std::to_string(IconSize(before).cx) +
                                                " pixels wide, expected 16");
    for (const UINT dpi : {192u, 144u, 120u, 96u}) {
        RECT place{};
        GetWindowRect(window, &place);
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&place));
        const int expected = static_cast<int>(16 * dpi / 96);
        const std::string at = " at " + std::to_string(dpi) + " DPI";
        HICON now = shown();
        const SIZE size = IconSize(now);
        checks.check(size.cx == expected && size.cy == expected,
                     "the add button's picture is " + std::to_string(size.cx) + " x " +
                         std::to_string(size.cy) + at + ", expected " + std::to_string(expected));
        checks.check(now != before && IconSize(before).cx == 0,
                     "the picture the add button showed before is destroyed" + at);
        BUTTON_IMAGELIST list{};
        int width = 0;
        int height = 0;
        if (SendMessageW(save, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list)) &&
            list.himl != nullptr) {
            ImageList_GetIconSize(list.himl, &width, &height);
        }
        checks.check(width == expected && height == expected,
                     "the picture beside \"Save ...\" is " + std::to_string(width) + " x " +
                         std::to_string(height) + at);
        before = now;
    }
    return checks.allHeld();
}

}  // namespace

int main() {
    int result = 1;
    platform::win32::RunWithWin32([&result](platform::Host& host) {
        PictureDialog dialog;
        result = dialog.DoModal(host);
    });
    std::printf("%s\n", result == 0 ? "all held" : "failures");
    return result;
}
