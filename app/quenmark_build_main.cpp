// quenmark-build: the command-line builder and inspector with the Quenmark profile.
#include "cli/program.h"
#include "core/process_start.h"

int main(int argc, char** argv) {
    core::PrepareProcess();
    return cli::Main(core::kQuenmarkProfile, "quenmark-build", argc, argv);
}
