// Running the command-line programs with their output captured.
#include "tests/cli/cli_fixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace cli_test {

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

const std::string& PellicorBuild() {
    static const std::string path = PELLICOR_BUILD_PROGRAM;
    return path;
}

const std::string& QuenmarkBuild() {
    static const std::string path = QUENMARK_BUILD_PROGRAM;
    return path;
}

}  // namespace cli_test
