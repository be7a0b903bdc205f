// quenmark-build: the command-line builder and inspector with the Quenmark profile.
#include "cli/program.h"
#include "core/fs/file_system.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    core::fs::PrepareProcess();
    const std::vector<core::fs::ProgramArgument> arguments = core::fs::ProgramArguments(argc, argv);
    return cli::Main(core::kQuenmarkProfile, "quenmark-build", arguments);
}
