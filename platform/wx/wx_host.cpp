// The toolkit's start and end, and the host whose dialogs are real wx windows.
#include "platform/wx/wx_host.h"

#include <cstdio>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "base/path.h"
#include "dialog_window.h"
#include "gtk_tweaks.h"
#include "modal_windows.h"
#include "platform/dialog.h"
#include "platform/window_host.h"

namespace platform::wx {
namespace {

// The program file's name without its folder and extension.
std::string ProgramName(const char* argv0) {
    std::string name = argv0 != nullptr ? argv0 : "";
    name.erase(0, base::FileNameStart(name));
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

// The windows are owned by wx: taken down with Destroy().
class WxHost : public WindowHost<DialogWindow, DialogWindow*> {
  public:
    using WindowHost::WindowHost;

    void createWindow(Dialog& dialog) override { keep(dialog, new DialogWindow(dialog)); }
    void destroyWindow(Dialog& dialog) override {
        if (DialogWindow* window = forget(dialog)) {
            window->detach();
            window->Destroy();
        }
    }

    void moveWindow(Dialog& dialog, const Rect& outer, bool repaint) override {
        with(dialog, [&](DialogWindow& window) {
            window.moveOuter(outer);
            if (repaint) {
                window.Refresh();
            }
        });
    }
    bool isIconic(const Dialog& dialog) const override {
        const DialogWindow* window = find(dialog);
        return window != nullptr && window->IsIconized();
    }
    // GTK never asks a minimized window to paint: the window manager shows its icon.
    void eraseIconBackground(Dialog&) override {}
    void drawIcon(Dialog&, int, int, IconHandle) override {}

    ChooserOutcome runChooser(Dialog& owner, const ChooserRequest& request) override {
        return RunFileDialog(find(owner), request);
    }
    void showMessageBox(Dialog& owner, const MessageBoxRequest& request) override {
        RunMessageDialog(find(owner), request);
    }
};

// The application object. It reads no command line: the base's OnInit, which would parse it,
// is never called, and the toolkit is started with the program's name only.
class App : public wxApp {
  public:
    App(const std::function<void(Host&)>& initInstance, std::string name)
        : initInstance_(initInstance), name_(std::move(name)) {}

    bool OnInit() override {
        SetAppName(name_);
        InstallCompactStyle();
        return true;
    }

    // The program's dialogs run their own loops; when initInstance returns the program ends,
    // with no loop of the application's.
    int OnRun() override {
        WxHost host(name_);
        initInstance_(host);
        return 0;
    }

    // A failed check inside wx is a fault of ours to report, not a question to ask a person
    // in a modal window of wx's own.
    void OnAssertFailure(const wxChar* file, int line, const wxChar* function,
                         const wxChar* condition, const wxChar* message) override {
        std::fprintf(stderr, "%s: wx check failed at %s:%d in %s: %s %s\n", name_.c_str(),
                     wxString(file).utf8_str().data(), line, wxString(function).utf8_str().data(),
                     wxString(condition).utf8_str().data(), wxString(message).utf8_str().data());
    }

  private:
    const std::function<void(Host&)>& initInstance_;
    std::string name_;
};

}  // namespace

int RunWithWx(int argc, char** argv, const std::function<void(Host&)>& initInstance) {
    const std::string name = ProgramName(argc > 0 ? argv[0] : nullptr);
    std::string argv0 = argc > 0 && argv[0] != nullptr ? argv[0] : name;
    std::vector<char*> toolkitArgv = {argv0.data(), nullptr};
    int toolkitArgc = 1;

    wxApp::SetInstance(new App(initInstance, name));
    bool started = false;
    {
        wxLogNull quiet;  // our own message below says it
        started = wxEntryStart(toolkitArgc, toolkitArgv.data());
    }
    if (!started) {
        std::fprintf(stderr, "%s: cannot open a display (is DISPLAY set?)\n", name.c_str());
        return 1;
    }
    int status = 1;
    if (wxTheApp->CallOnInit()) {
        status = wxTheApp->OnRun();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return status;
}

}  // namespace platform::wx
