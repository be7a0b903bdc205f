// Runs a program's dialogs in real wxWidgets windows. The only header of the wx binding that
// others include; it names no toolkit type.
#pragma once

#include <functional>

#include "platform/host.h"

namespace platform::wx {

// Starts the toolkit without reading the command line, calls initInstance with a host whose
// dialogs are real windows, and returns the program's exit status (0). Without a display it
// prints why to standard error and returns 1.
int RunWithWx(int argc, char** argv, const std::function<void(Host&)>& initInstance);

}  // namespace platform::wx
