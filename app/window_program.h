// The windowed program of a build profile: its dialog on this system's host.
#pragma once

#include "core/build_profile.h"

// Runs the program with profile to its end and returns its exit status.
int RunWindowProgram(const core::BuildProfile& profile, int argc, char** argv);
