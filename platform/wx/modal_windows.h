// The file chooser and the message box, as GTK's own windows, modal to a dialog.
#pragma once

#include "platform/host.h"

class wxWindow;

namespace platform::wx {

ChooserOutcome RunFileDialog(wxWindow* owner, const ChooserRequest& request);
void RunMessageDialog(wxWindow* owner, const MessageBoxRequest& request);

}  // namespace platform::wx
