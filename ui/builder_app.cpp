// CBuilderApp: the start of the program.
#include "ui/builder_app.h"

#include "ui/builder_dlg.h"

namespace ui {

bool CBuilderApp::InitInstance(platform::Host& host) {
    CBuilderDlg dialog(profile_, context_);
    dialog.DoModal(host);  // how it ended does not matter: the program ends either way
    return false;
}

}  // namespace ui
