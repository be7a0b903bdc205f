// Test fixtures for the core: a fresh temporary folder per test, made the current directory.
#pragma once

#include "tests/support/files.h"

#include <cstdio>
#include <string_view>

#include "core/fs/file_system.h"

namespace core_test {
using namespace test_support;

// A fresh folder per test, with NGP.ini written and held open for reading as the core reads it.
class OpenSettingsTest : public TempDirTest {
  protected:
    // The file with this content, open for reading; closed at the end of the test.
    std::FILE* Open(std::string_view content) {
        WriteFile(Path("NGP.ini"), content);
        file_ = core::fs::OpenForReading(Path("NGP.ini"));
        EXPECT_TRUE(file_);
        return file_.get();
    }
    void TearDown() override {
        file_.reset();
        TempDirTest::TearDown();
    }

  private:
    core::fs::UniqueFile file_;
};

}  // namespace core_test
