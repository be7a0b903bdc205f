// A program in the browser: the dialog on the page's host, with the profile of the deliverable
// this build of the file is for (PELLICOR_PROGRAM, an entry of the build's profile list).
#include "core/build_profile.h"
#include "web_program.h"

#include <string>

int main() {
    constexpr const core::Deliverable& deliverable = core::DeliverableOf(PELLICOR_PROGRAM);
    return RunWebProgram(deliverable.profile, std::string(deliverable.windowProgram));
}
