// pellicor-build: the command-line builder and inspector with the Pellicor profile.
#include "cli/program.h"

int main(int argc, char** argv) {
    return cli::Main(core::kPellicorProfile, "pellicor-build", argc, argv);
}
