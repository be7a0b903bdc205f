// Running the command-line programs with their output captured.
#include "tests/cli/cli_fixture.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "base/path.h"

namespace cli_test {

#ifdef _WIN32
namespace {

// Arguments that are not paths come through here too, so the whole command line is converted in
// the same way as the file names.
std::wstring Wide(const std::string& text) {
    const auto path = base::ToFsPath(text);
    return path.wstring();
}

// One argument quoted as the C runtime splits a command line back into arguments.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    // Backslashes are held back until the next character shows what they mean: only a run that
    // ends at a quote has to be doubled.
    std::size_t slashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++slashes;
        } else if (c == L'"') {
            // A run of n backslashes before a quote becomes 2n + 1: the pairs read back as n
            // backslashes and the odd one escapes the quote. One backslash and a quote become
            // three backslashes and a quote.
            quoted.append(slashes * 2 + 1, L'\\');
            slashes = 0;
        } else {
            quoted.append(slashes, L'\\');
            slashes = 0;
        }
        if (c != L'\\') {
            quoted += c;
        }
    }
    // A run at the end stands before the closing quote, so it is doubled; otherwise its last
    // backslash could escape that quote and join the next argument to this one.
    quoted.append(slashes * 2, L'\\');
    return quoted + L"\"";
}

HANDLE OutputFile(const std::string& path) {
    // TRUE makes the handle inheritable, which the child needs to write to the file.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

RunResult RunProgramIn(const std::string& program, const std::vector<std::string>& args,
                       const std::string& directory, const std::function<void()>& inChild) {
    if (inChild) {
        ADD_FAILURE() << "a child process cannot be prepared by a callback on Windows";
        return {};
    }
    std::wstring arguments;
    for (const std::string& arg : args) {
        arguments += L" " + Quoted(Wide(arg));
    }
    return RunCommandLineIn(program, arguments, directory);
}

RunResult RunCommandLineIn(const std::string& program, const std::wstring& arguments,
                           const std::string& directory) {
    RunResult result;
    std::wstring commandLine = Quoted(Wide(program)) + arguments;
    // A child inherits every inheritable handle open at its start: two runs started at once
    // from two threads would each hold the other's output files open. One start at a time, from
    // opening its files to closing them here.
    static std::mutex starting;
    // Each run writes its output to files of its own: under Wine a removed file can linger,
    // pending deletion, while a process that had it open is still going away, and a new file of
    // that name cannot be made until it is gone.
    static unsigned runs = 0;
    std::unique_lock<std::mutex> oneStart(starting);
    const std::string run = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++runs);
    const std::string outPath = directory + "." + run + ".stdout";
    const std::string errPath = directory + "." + run + ".stderr";
    const HANDLE out = OutputFile(outPath);
    const HANDLE err = OutputFile(errPath);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    bool started = false;
    DWORD failure = 0;
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
        failure = GetLastError();
    } else {
        // Under Wine a start fails now and then with ERROR_INTERNAL_ERROR: the new process ends
        // before it runs when Linux has put the heap of Wine's loader where Wine maps the
        // system's shared page (scripts/wine-run.sh turns address randomization off where the
        // system allows it). Each start places the heap anew, so a few tries tell that from a
        // program that cannot start at all.
        for (int attempt = 0; attempt < 5 && !started; ++attempt) {
            started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                     nullptr, Wide(directory).c_str(), &startup, &process);
            failure = started ? 0 : GetLastError();
        }
    }
    CloseHandle(out);
    CloseHandle(err);
    oneStart.unlock();
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        result.status = static_cast<int>(status);
    }
    result.out = ReadText(outPath);
    result.err = ReadText(errPath);
    if (!started) {
        ADD_FAILURE() << "could not start " << program << " in " << directory << " (Windows error "
                      << failure << ")";
    }
    std::error_code ignored;
    std::filesystem::remove(base::ToFsPath(outPath), ignored);
    std::filesystem::remove(base::ToFsPath(errPath), ignored);
    return result;
}
#elif defined(__EMSCRIPTEN__)
namespace {

// The programs of the WebAssembly build are scripts: each runs under this test's own Node, in
// the folder, with its output in files. The tests run on the real disk (NODERAWFS), so those are
// the files they read back. (The script is C++ tokens until it is text: no "===".)
EM_JS(int, RunUnderNode,
      (const char* program, const char* const* argv, int argc, const char* directory,
       const char* outPath, const char* errPath),
      {
          var fs = require("fs");
          var args = [UTF8ToString(program)];
          for (var i = 0; i < argc; ++i) {
              args.push(UTF8ToString(HEAP32[(argv >> 2) + i]));
          }
          var out = fs.openSync(UTF8ToString(outPath), "w");
          var err = fs.openSync(UTF8ToString(errPath), "w");
          try {
              var run = require("child_process").spawnSync(process.execPath, args, {
                  cwd : UTF8ToString(directory),
                  stdio : [ "inherit", out, err ]
              });
              return run.status == null ? -1 : run.status;
          } finally {
              fs.closeSync(out);
              fs.closeSync(err);
          }
      });

}  // namespace

RunResult RunProgramIn(const std::string& program, const std::vector<std::string>& args,
                       const std::string& directory, const std::function<void()>& inChild) {
    RunResult result;
    if (inChild) {
        ADD_FAILURE() << "a program under Node cannot be prepared by a callback";
        return result;
    }
    const std::string outPath = directory + ".stdout";
    const std::string errPath = directory + ".stderr";
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    result.status = RunUnderNode(program.c_str(), argv.data(), static_cast<int>(argv.size()),
                                 directory.c_str(), outPath.c_str(), errPath.c_str());
    result.out = ReadText(outPath);
    result.err = ReadText(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}
#else
RunResult RunProgramIn(const std::string& program, const std::vector<std::string>& args,
                       const std::string& directory, const std::function<void()>& inChild) {
    // The output goes to files beside the test's folder, so a full pipe can never stall a run.
    const std::string outPath = directory + ".stdout";
    const std::string errPath = directory + ".stderr";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(directory.c_str()) != 0) {
            _exit(127);
        }
        if (inChild) {
            inChild();
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    RunResult result;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        return result;
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadText(outPath);
    result.err = ReadText(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}
#endif

std::string Native(std::string path) {
    std::replace(path.begin(), path.end(), '/', base::kPathSeparator);
    return path;
}

// The static string lives as long as the program, so callers may keep a pointer to it, as the
// extraction tests do.
const std::string& PellicorBuild() {
    static const std::string path = PELLICOR_BUILD_PROGRAM;
    return path;
}

const std::string& QuenmarkBuild() {
    static const std::string path = QUENMARK_BUILD_PROGRAM;
    return path;
}

const std::vector<ProfileProgram>& EveryProfileProgram() {
    static const std::vector<ProfileProgram> programs = [] {
        std::vector<ProfileProgram> all;
        for (const core::Deliverable& row : core::kDeliverables) {
            all.push_back({&row.profile, std::string(PELLICOR_PROGRAM_DIR) + "/" +
                                             std::string(row.commandProgram) +
                                             PELLICOR_PROGRAM_SUFFIX});
        }
        return all;
    }();
    return programs;
}

void ProgramTest::WriteStandIns(std::initializer_list<StandIn> files) const {
    std::uint8_t seed = 0;
    for (const StandIn& file : files) {
        WriteFile(Path(file.name), Pattern(file.length, ++seed));
    }
}

void ProgramTest::WriteFurtherEmulatorImages() const {
    // As long as the first profile's, which the sizes of a test's compilations are made for.
    const std::string first = Path(std::string(core::kDeliverables[0].profile.emulatorFile));
    const auto length = static_cast<std::size_t>(std::filesystem::file_size(first));
    for (std::size_t i = 2; i < std::size(core::kDeliverables); ++i) {
        WriteFile(Path(std::string(core::kDeliverables[i].profile.emulatorFile)),
                  Pattern(length, static_cast<std::uint8_t>(20 + i)));
    }
}

}  // namespace cli_test
