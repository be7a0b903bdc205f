// quenmark-build: the command-line builder and inspector with the Quenmark profile.
#include "cli/program.h"

int main(int argc, char** argv) {
    return cli::Main(core::kQuenmarkProfile, "quenmark-build", argc, argv);
}
