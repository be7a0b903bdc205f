// The program's arguments on Windows, from the wide command line. A file of its own: only the
// command-line programs call it, and its CommandLineToArgvW is the one SHELL32 call of the
// core, which the windowed programs then do not load at start.
#include "core/fs/file_system.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include "core/fs/win32_narrow.h"

namespace core::fs {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        for (int i = 1; i < argc; ++i) {
            arguments.emplace_back(argv[i]);
        }
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(Narrow(wide[i]));
    }
    LocalFree(wide);
    return arguments;
}

}  // namespace core::fs
