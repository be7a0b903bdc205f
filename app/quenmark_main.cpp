// Quenmark: the compilation builder with the second build profile.
#include "app/window_program.h"

int main(int argc, char** argv) {
    return RunWindowProgram(core::kQuenmarkProfile, argc, argv);
}
