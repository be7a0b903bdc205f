// The Windows command line split into arguments, each with whether it was written in quotes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core::fs {

struct CommandLineArgument {
    std::wstring text;
    bool quoted = false;  // some of it stood between double quotes that were not escaped
};

// Splits a command line by the rules CommandLineToArgvW and the C runtime follow: the program's
// name first (up to a blank, or between quotes, backslashes as they are), then arguments parted
// by blanks outside quotes, where 2n backslashes before a quote give n and the quote opens or
// closes, 2n + 1 give n and a quote, other backslashes stand, and "" inside quotes gives a quote
// and ends them (CommandLineToArgvW's reading; the C runtime's of 2008 on stays inside).
std::vector<CommandLineArgument> SplitCommandLine(std::wstring_view line);

}  // namespace core::fs
