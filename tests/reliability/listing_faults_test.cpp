// The compilation reader behind --list, given files that are no compilation file at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "cli/listing.h"
#include "reliability_fixture.h"

namespace {

class ListingFaultsTest : public reliability_test::ReliabilityTest {};

TEST_F(ListingFaultsTest, APipeWithoutAWriterIsRefusedAtOnce) {
    const std::string pipe = Path("pipe.gba");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    auto listing = std::async(std::launch::async, [&] {
        return cli::ListCompilationFile(pipe, core::kPellicorProfile.entryMagic, std::nullopt);
    });
    if (listing.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "the reader waits for someone to write to the pipe";
        const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);  // lets it go on
        close(writer);
    }
    EXPECT_FALSE(listing.get().ok());
}

TEST_F(ListingFaultsTest, FoldersAndDevicesAreRefused) {
    ASSERT_EQ(mkdir(Path("folder.gba").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/dev/zero", Path("zero.gba").c_str()), 0);
    for (const char* name : {"folder.gba", "zero.gba", "missing.gba"}) {
        SCOPED_TRACE(name);
        const auto listing =
            cli::ListCompilationFile(Path(name), core::kPellicorProfile.entryMagic, std::nullopt);
        EXPECT_FALSE(listing.ok());
        EXPECT_TRUE(listing.blocks.empty());
    }
}

TEST_F(ListingFaultsTest, AFileOfTwoGibibytesIsRefusedUnread) {
    // Sparse: it takes no room, and reading it would take two gibibytes of memory.
    const std::string huge = Path("huge.gba");
    const int fd = open(huge.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, cli::kMaxListedSize + 1), 0);
    close(fd);
    const auto listing =
        cli::ListCompilationFile(huge, core::kPellicorProfile.entryMagic, std::nullopt);
    EXPECT_EQ(listing.error, huge + " is too large to be a compilation (2 GiB or more)");
}

}  // namespace
