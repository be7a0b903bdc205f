// The start of the web edition: the one dialog on the page's host, for one build profile.
#pragma once

#include <string>

#include "core/build_profile.h"

int RunWebProgram(const core::BuildProfile& profile, const std::string& programName);
