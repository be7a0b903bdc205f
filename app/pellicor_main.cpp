// Pellicor: the compilation builder with the first build profile.
#include "app/window_program.h"

int main(int argc, char** argv) {
    return RunWindowProgram(core::kPellicorProfile, argc, argv);
}
