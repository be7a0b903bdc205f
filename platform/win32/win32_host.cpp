// The host whose dialogs are native Win32 windows, and the program's start.
#include "platform/win32/win32_host.h"

#include "dialog_window.h"
#include "modal_windows.h"
#include "platform/dialog.h"
#include "platform/window_host.h"
#include "text_utf16.h"

#include <commctrl.h>

#include <memory>
#include <string>

namespace platform::win32 {
namespace {

// The program file's name without its folder and extension.
std::string ProgramName() {
    // Room for the longest path Windows allows. The returned length leaves out the terminator, and
    // is 0 on failure, which ends in an empty name.
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    const std::size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // Only the last extension goes: "app.v2.exe" gives "app.v2". A dot in first place is kept, so
    // ".tool" does not become empty.
    if (const std::size_t dot = name.find_last_of(L'.'); dot != std::wstring::npos && dot > 0) {
        name.erase(dot);
    }
    return Utf8(name);
}

class Win32Host : public WindowHost<DialogWindow> {
  public:
    using WindowHost::WindowHost;

    void createWindow(Dialog& dialog) override {
        keep(dialog, std::make_unique<DialogWindow>(dialog));
    }
    void destroyWindow(Dialog& dialog) override { forget(dialog); }

    void moveWindow(Dialog& dialog, const Rect& outer, bool repaint) override {
        with(dialog, [&](DialogWindow& window) { window.moveOuter(outer, repaint); });
    }
    bool isIconic(const Dialog& dialog) const override {
        const DialogWindow* window = find(dialog);
        return window != nullptr && IsIconic(window->handle()) != FALSE;
    }
    void eraseIconBackground(Dialog& dialog) override {
        with(dialog, [](DialogWindow& window) { window.eraseIconBackground(); });
    }
    void drawIcon(Dialog& dialog, int x, int y, IconHandle icon) override {
        with(dialog, [&](DialogWindow& window) { window.drawIcon(x, y, icon); });
    }

    ChooserOutcome runChooser(Dialog& owner, const ChooserRequest& request) override {
        const DialogWindow* window = find(owner);
        return RunFileDialog(window != nullptr ? window->handle() : nullptr, request);
    }
    void showMessageBox(Dialog& owner, const MessageBoxRequest& request) override {
        const DialogWindow* window = find(owner);
        RunMessageBox(window != nullptr ? window->handle() : nullptr, request);
    }
};

}  // namespace

int RunWithWin32(const std::function<void(Host&)>& initInstance) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    Win32Host host(ProgramName());
    initInstance(host);
    return 0;
}

}  // namespace platform::win32
