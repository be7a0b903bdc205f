// pellicor-build: the command-line builder and inspector with the Pellicor profile.
#include "cli/program.h"
#include "core/fs/file_system.h"

int main(int argc, char** argv) {
    core::fs::PrepareProcess();
    return cli::Main(core::kPellicorProfile, "pellicor-build", argc, argv);
}
