// A command-line builder and inspector, with the profile of the deliverable this build of the
// file is for (PELLICOR_PROGRAM, an entry of the build's profile list).
#include "cli/program.h"
#include "core/build_profile.h"
#include "core/fs/file_system.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    constexpr const core::Deliverable& deliverable = core::DeliverableOf(PELLICOR_PROGRAM);
    static_assert(deliverable.commandProgram == PELLICOR_PROGRAM "-build",
                  "the build calls a command-line program after its deliverable's row");
    core::fs::PrepareProcess();
    const std::vector<core::fs::ProgramArgument> arguments = core::fs::ProgramArguments(argc, argv);
    return cli::Main(deliverable.profile, deliverable.commandProgram, arguments);
}
