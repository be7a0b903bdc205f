// A windowed program: the dialog with the profile of the deliverable this build of the file is
// for (PELLICOR_PROGRAM, an entry of the build's profile list).
#include "core/build_profile.h"
#include "window_program.h"

int main(int argc, char** argv) {
    constexpr const core::Deliverable& deliverable = core::DeliverableOf(PELLICOR_PROGRAM);
    return RunWindowProgram(deliverable.profile, argc, argv);
}
