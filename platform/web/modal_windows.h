// The page's own modal windows: the message box, the browser's file picker for the open
// choosers, and the name of "Save ...".
#pragma once

#include "platform/host.h"

namespace platform::web {

class Workspace;

void RunMessageBox(const MessageBoxRequest& request);
ChooserOutcome RunChooser(Workspace& workspace, const ChooserRequest& request);

}  // namespace platform::web
