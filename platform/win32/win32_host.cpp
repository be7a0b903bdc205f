// The host whose dialogs are native Win32 windows, and the program's start.
#include "platform/win32/win32_host.h"

#include "platform/dialog.h"
#include "platform/win32/dialog_window.h"
#include "platform/win32/modal_windows.h"
#include "platform/win32/text_utf16.h"

#include <commctrl.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace platform::win32 {
namespace {

// The program file's name without its folder and extension.
std::string ProgramName() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    const std::size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (const std::size_t dot = name.find_last_of(L'.'); dot != std::wstring::npos && dot > 0) {
        name.erase(dot);
    }
    return Utf8(name);
}

class Win32Host : public Host {
  public:
    explicit Win32Host(std::string applicationName)
        : applicationName_(std::move(applicationName)) {}

    std::string applicationName() const override { return applicationName_; }

    void createWindow(Dialog& dialog) override {
        windows_[&dialog] = std::make_unique<DialogWindow>(dialog);
    }
    void showWindow(Dialog& dialog) override {
        if (DialogWindow* window = Find(dialog)) {
            window->ShowFirstTime();
        }
    }
    void runModalLoop(Dialog& dialog) override {
        if (DialogWindow* window = Find(dialog)) {
            window->RunModal();
        }
    }
    void destroyWindow(Dialog& dialog) override { windows_.erase(&dialog); }

    void controlChanged(Dialog& dialog, const Control& control, ControlChange change) override {
        if (DialogWindow* window = Find(dialog)) {
            window->MirrorControl(control, change);
        }
    }
    void titleChanged(Dialog& dialog) override {
        if (DialogWindow* window = Find(dialog)) {
            window->MirrorTitle();
        }
    }
    void iconChanged(Dialog& dialog) override {
        if (DialogWindow* window = Find(dialog)) {
            window->MirrorIcon();
        }
    }
    void focusChanged(Dialog& dialog) override {
        if (DialogWindow* window = Find(dialog)) {
            window->MirrorFocus();
        }
    }
    void messagePosted(Dialog& dialog) override {
        if (DialogWindow* window = Find(dialog)) {
            window->MessagePosted();
        }
    }

    Rect windowRect(const Dialog& dialog) const override {
        const DialogWindow* window = Find(dialog);
        return window != nullptr ? window->OuterRect() : Rect{};
    }
    Rect clientRect(const Dialog& dialog) const override {
        const DialogWindow* window = Find(dialog);
        return window != nullptr ? window->InnerRect() : Rect{};
    }
    void moveWindow(Dialog& dialog, const Rect& outer, bool repaint) override {
        if (DialogWindow* window = Find(dialog)) {
            window->MoveOuter(outer, repaint);
        }
    }
    bool isIconic(const Dialog& dialog) const override {
        const DialogWindow* window = Find(dialog);
        return window != nullptr && IsIconic(window->handle()) != FALSE;
    }
    void eraseIconBackground(Dialog& dialog) override {
        if (DialogWindow* window = Find(dialog)) {
            window->EraseIconBackground();
        }
    }
    void drawIcon(Dialog& dialog, int x, int y, IconHandle icon) override {
        if (DialogWindow* window = Find(dialog)) {
            window->DrawIcon(x, y, icon);
        }
    }

    ChooserOutcome runChooser(Dialog& owner, const ChooserRequest& request) override {
        const DialogWindow* window = Find(owner);
        return RunFileDialog(window != nullptr ? window->handle() : nullptr, request);
    }
    void showMessageBox(Dialog& owner, const MessageBoxRequest& request) override {
        const DialogWindow* window = Find(owner);
        RunMessageBox(window != nullptr ? window->handle() : nullptr, request);
    }

  private:
    DialogWindow* Find(const Dialog& dialog) const {
        const auto found = windows_.find(&dialog);
        return found == windows_.end() ? nullptr : found->second.get();
    }

    std::string applicationName_;
    std::unordered_map<const Dialog*, std::unique_ptr<DialogWindow>> windows_;
};

}  // namespace

int RunWithWin32(const std::function<void(Host&)>& initInstance) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    Win32Host host(ProgramName());
    initInstance(host);
    return 0;
}

}  // namespace platform::win32
