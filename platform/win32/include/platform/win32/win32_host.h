// Runs a program's dialogs in native Win32 windows. The only header of the Win32 host that
// others include; it names no system type.
#pragma once

#include <functional>

#include "platform/host.h"

namespace platform::win32 {

// Starts the common controls, calls initInstance with a host whose dialogs are native
// windows, and returns the program's exit status (0). Reads no command line.
int RunWithWin32(const std::function<void(Host&)>& initInstance);

}  // namespace platform::win32
