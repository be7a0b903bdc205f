// The profile table: every pair of its rows can be told apart where the programs rely on it.
#include "core/build_profile.h"

#include <gtest/gtest.h>

#include <string>

#include "base/ascii.h"

namespace {

TEST(ProfileTable, EveryRowIsADeliverableOfItsOwn) {
    for (const core::Deliverable& row : core::kDeliverables) {
        SCOPED_TRACE(std::string(row.windowProgram));
        // The build calls the command-line program after the window program.
        EXPECT_EQ(row.commandProgram, std::string(row.windowProgram) + "-build");
        EXPECT_EQ(core::FindDeliverable(row.windowProgram), &row);
        EXPECT_EQ(core::FindDeliverable(row.commandProgram), &row);
        // A save under the proposed name in the start folder never names the emulator image.
        EXPECT_FALSE(base::EqualIgnoringAsciiCase(row.profile.emulatorFile, "Corvane.GBA"));
        for (const core::Deliverable& other : core::kDeliverables) {
            if (&other == &row) {
                continue;
            }
            // The magic is what tells one deliverable's compilations from another's, and both
            // emulator images may lie in one folder of a file system that ignores case.
            EXPECT_NE(row.profile.entryMagic, other.profile.entryMagic);
            EXPECT_FALSE(
                base::EqualIgnoringAsciiCase(row.profile.emulatorFile, other.profile.emulatorFile));
            EXPECT_NE(row.profile.windowTitle, other.profile.windowTitle);
            EXPECT_NE(row.windowProgram, other.windowProgram);
        }
    }
    EXPECT_EQ(core::FindDeliverable("pellicor-builder"), nullptr);
}

}  // namespace
