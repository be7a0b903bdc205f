// The application's main window and its command map.
#include "platform/application.h"

#include "platform/dialog.h"
#include "platform/messages.h"

namespace platform {

Application::~Application() {
    setMainWindow(nullptr);
}

void Application::setMainWindow(Dialog* window) {
    if (mainWindow_ != nullptr) {
        mainWindow_->application_ = nullptr;
    }
    mainWindow_ = window;
    if (mainWindow_ != nullptr) {
        mainWindow_->application_ = this;
    }
}

bool Application::OnCmdMsg(int commandId) {
    for (const CommandEntry& entry : GetMessageMap()) {
        if (entry.commandId == commandId) {
            entry.handler(*this);
            return true;
        }
    }
    return false;
}

void Application::OnHelp() {
    if (mainWindow_ != nullptr) {
        mainWindow_->MessageBox(kNoHelpText, nullptr, MB_OK);
    }
}

}  // namespace platform
