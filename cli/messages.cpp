// Writing the command line's messages to standard error.
#include "messages.h"

#include <algorithm>

#include "base/path.h"
#include "listing.h"

namespace cli {

void Reporter::line(std::string_view level, std::string_view text) {
    if (level == "error: ") {
        ++errors_;
    }
    // A message the core wrote for a window may hold a line break; here it is one line.
    std::string oneLine(text);
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    err_ << programName_ << ": " << level << oneLine << '\n';
}

std::string Quoted(std::string_view name) {
    // Where '\' separates folders it stands for itself; elsewhere it starts an escape.
    return "'" + Escape(name, base::kPathSeparator == '\\' ? "'" : "'\\") + "'";
}

std::string Unquoted(std::string_view name) {
    return Escape(name, base::kPathSeparator == '\\' ? "" : "\\");
}

std::string Because(const std::error_code& reason) {
    return reason ? ": " + reason.message() : std::string();
}

}  // namespace cli
