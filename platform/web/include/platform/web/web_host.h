// The host whose dialogs are elements of a web page, and the program's start on it.
#pragma once

#include <functional>
#include <string>

#include "platform/host.h"

namespace platform::web {

// Opens the workspace folder (IndexedDB storage named after the program) as the current
// directory, runs initInstance on a host of the page, and writes the folder back when it has
// returned. The page then says that the program has ended. Returns the exit status.
int RunWithWeb(const std::string& programName, const std::function<void(Host&)>& initInstance);

}  // namespace platform::web
