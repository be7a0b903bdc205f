// Fixtures for the command-line tests: a fresh folder per test and a way to run the programs.
#pragma once

#include "core/build_profile.h"
#include "tests/support/files.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace cli_test {

using namespace test_support;

struct RunResult {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// A relative path written with '/' in a test, in the system's own separator.
std::string Native(std::string path);

// Runs a program with arguments in a folder and waits for it. inChild, when given, runs in the
// child just before the program starts, with its output already going to the captured files.
RunResult RunProgramIn(const std::string& program, const std::vector<std::string>& args,
                       const std::string& directory, const std::function<void()>& inChild = {});

#ifdef _WIN32
// Runs a program with the command line after its quoted name as it stands (arguments: " a b"),
// as a shell hands it over: only the program parts it into arguments.
RunResult RunCommandLineIn(const std::string& program, const std::wstring& arguments,
                           const std::string& directory);
#endif

// The built programs, as the build handed them to the tests.
const std::string& PellicorBuild();
const std::string& QuenmarkBuild();

// One profile's command-line program, as the build made it.
struct ProfileProgram {
    const core::BuildProfile* profile;
    std::string path;
};

// The command-line program of every profile of the table, in its order.
const std::vector<ProfileProgram>& EveryProfileProgram();

// A fresh folder per test, made the current directory, that can run the programs in it.
class ProgramTest : public TempDirTest {
  protected:
    // Runs a program in this test's folder.
    RunResult RunHere(const std::string& program, const std::vector<std::string>& args) const {
        return RunProgramIn(program, args, dir());
    }

    // Made-up stand-in files of these names and lengths in this test's folder, their bytes a
    // pattern seeded by their place in the list (the first 1, the next 2 ...), so that the
    // contents tell the files apart.
    struct StandIn {
        std::string name;
        std::size_t length;
    };
    void WriteStandIns(std::initializer_list<StandIn> files) const;

    // A stand-in emulator image for each profile past the two the tests write their own for,
    // as long as the first one's, before a test runs every profile's program.
    void WriteFurtherEmulatorImages() const;
};

}  // namespace cli_test
