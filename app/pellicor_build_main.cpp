// pellicor-build: the command-line builder and inspector with the Pellicor profile.
#include "cli/program.h"
#include "core/process_start.h"

int main(int argc, char** argv) {
    core::PrepareProcess();
    return cli::Main(core::kPellicorProfile, "pellicor-build", argc, argv);
}
