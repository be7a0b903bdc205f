// Writing the command line's messages to standard error.
#include "messages.h"

#include <algorithm>
#include <utility>

#include "base/path.h"
#include "listing.h"

namespace cli {

void Reporter::setFlow(Flow flow) {
    flow_ = Flow::Through;
    if (flow == Flow::Through) {
        for (const auto& [level, text] : std::exchange(held_, {})) {
            line(level, text);
        }
    }
    held_.clear();
    flow_ = flow;
}

void Reporter::line(std::string_view level, std::string_view text) {
    if (flow_ == Flow::HoldBack) {
        held_.emplace_back(level, text);
        return;
    }
    if (flow_ == Flow::Silent) {
        return;
    }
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
