// The host of the page: a DomWindow for each dialog, the page's modal windows, the workspace.
#include "platform/web/web_host.h"

#include <emscripten.h>

#include <cstdio>
#include <memory>

#include "dom_window.h"
#include "modal_windows.h"
#include "platform/window_host.h"
#include "workspace.h"

namespace platform::web {
namespace {

// clang-format off
EM_JS(void, JsEnded, (), {
    Module.pellicorDom.ended();
});
// clang-format on

class WebHost : public WindowHost<DomWindow> {
  public:
    WebHost(std::string name, Workspace& workspace)
        : WindowHost(std::move(name)), workspace_(workspace) {}

    void createWindow(Dialog& dialog) override {
        keep(dialog, std::make_unique<DomWindow>(dialog, workspace_));
    }
    void destroyWindow(Dialog& dialog) override { forget(dialog); }

    void moveWindow(Dialog& dialog, const Rect& outer, bool) override {
        with(dialog, [&](DomWindow& window) { window.moveOuter(outer); });
    }
    // A page is never minimized: its window is an element of the page.
    bool isIconic(const Dialog&) const override { return false; }
    void eraseIconBackground(Dialog&) override {}
    void drawIcon(Dialog&, int, int, IconHandle) override {}

    ChooserOutcome runChooser(Dialog&, const ChooserRequest& request) override {
        return RunChooser(workspace_, request);
    }
    void showMessageBox(Dialog&, const MessageBoxRequest& request) override {
        RunMessageBox(request);
    }

  private:
    Workspace& workspace_;
};

}  // namespace

int RunWithWeb(const std::string& programName, const std::function<void(Host&)>& initInstance) {
    Workspace workspace("/" + programName);
    if (!workspace.open()) {
        std::fprintf(stderr, "%s: the browser's storage for this page cannot be opened\n",
                     programName.c_str());
        return 1;
    }
    {
        WebHost host(programName, workspace);
        initInstance(host);
    }
    workspace.sync();
    JsEnded();
    return 0;
}

}  // namespace platform::web
