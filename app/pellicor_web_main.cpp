// Pellicor in the browser: the compilation builder with the first build profile.
#include "app/web_program.h"

int main() {
    return RunWebProgram(core::kPellicorProfile, "pellicor");
}
