// The program's arguments on Windows, from the wide command line. A file of its own: only the
// command-line programs call it, and its CommandLineToArgvW is the one SHELL32 call of the
// core, which the windowed programs then do not load at start.
#include "core/fs/file_system.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include "win32_command_line.h"
#include "win32_narrow.h"

namespace core::fs {
namespace {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

}  // namespace

std::vector<CommandLineArgument> SplitCommandLine(std::wstring_view line) {
    std::vector<CommandLineArgument> arguments;
    std::size_t at = 0;
    // The program's name: quotes only group, backslashes are part of the name.
    {
        CommandLineArgument name;
        bool inQuotes = false;
        for (; at < line.size() && (inQuotes || !IsBlank(line[at])); ++at) {
            if (line[at] == L'"') {
                inQuotes = !inQuotes;
                name.quoted = true;
            } else {
                name.text += line[at];
            }
        }
        arguments.push_back(std::move(name));
    }
    for (;;) {
        while (at < line.size() && IsBlank(line[at])) {
            ++at;
        }
        if (at >= line.size()) {
            break;
        }
        CommandLineArgument argument;
        bool inQuotes = false;
        while (at < line.size() && (inQuotes || !IsBlank(line[at]))) {
            if (line[at] == L'\\') {
                std::size_t count = 0;
                while (at < line.size() && line[at] == L'\\') {
                    ++count;
                    ++at;
                }
                if (at < line.size() && line[at] == L'"') {
                    argument.text.append(count / 2, L'\\');
                    if (count % 2 == 1) {
                        argument.text += L'"';
                        ++at;
                    }
                } else {
                    argument.text.append(count, L'\\');
                }
            } else if (line[at] == L'"') {
                argument.quoted = true;
                if (inQuotes && at + 1 < line.size() && line[at + 1] == L'"') {
                    // As CommandLineToArgvW reads it: a quote, and the quotes end.
                    argument.text += L'"';
                    inQuotes = false;
                    at += 2;
                } else {
                    inQuotes = !inQuotes;
                    ++at;
                }
            } else {
                argument.text += line[at++];
            }
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

std::vector<ProgramArgument> ProgramArguments(int argc, char** argv) {
    std::vector<ProgramArgument> arguments;
    const wchar_t* line = GetCommandLineW();
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(line, &count);
    if (wide == nullptr) {
        for (int i = 1; i < argc; ++i) {
            arguments.push_back({argv[i], true});
        }
        return arguments;
    }
    // The texts are the system's; whether each was quoted is ours to find, as the system drops
    // the quotes. Should the two splits ever disagree, every argument stands for itself.
    const std::vector<CommandLineArgument> split = SplitCommandLine(line);
    bool agree = split.size() == static_cast<std::size_t>(count);
    for (int i = 1; agree && i < count; ++i) {
        agree = split[i].text == wide[i];
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back({Narrow(wide[i]), !agree || split[i].quoted});
    }
    LocalFree(wide);
    return arguments;
}

}  // namespace core::fs
