// Test fixtures for the core: a fresh temporary folder per test, made the current directory.
#pragma once

#include "tests/support/files.h"

namespace core_test {
using namespace test_support;
}  // namespace core_test
