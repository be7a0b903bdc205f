// Quenmark in the browser: the compilation builder with the second build profile.
#include "app/web_program.h"

int main() {
    return RunWebProgram(core::kQuenmarkProfile, "quenmark");
}
