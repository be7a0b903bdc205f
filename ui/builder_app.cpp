// CBuilderApp: the start of the program.
#include "ui/builder_app.h"

#include "builder_dlg.h"
#include "platform/messages.h"

namespace ui {

std::span<const platform::Application::CommandEntry> CBuilderApp::GetMessageMap() const {
    static constexpr CommandEntry kMessageMap[] = {
        {platform::ID_HELP, [](Application& app) { app.OnHelp(); }},
    };
    return kMessageMap;
}

bool CBuilderApp::InitInstance(platform::Host& host) {
    CBuilderDlg dialog(profile_, context_);
    setMainWindow(&dialog);
    dialog.DoModal(host);  // how it ended does not matter: the program ends either way
    setMainWindow(nullptr);
    return false;
}

}  // namespace ui
