// The compilation reader given files that are no compilation file at all, or that take no
// memory to hold however large they are.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "core/compilation_reader.h"
#include "reliability_fixture.h"

namespace {

using reliability_test::Bytes;

class ListingFaultsTest : public reliability_test::ReliabilityTest {
  protected:
    static core::ReadResult Read(const std::string& path,
                                 std::optional<std::int64_t> emulatorLength = {}) {
        // The callback keeps nothing and answers true for every block, so the tests judge the
        // reader by its own result.
        return core::ReadCompilationFile(path, {core::kPellicorProfile.entryMagic, emulatorLength},
                                         [](const core::Block&) { return true; });
    }
};

TEST_F(ListingFaultsTest, APipeWithoutAWriterIsRefusedAtOnce) {
    const std::string pipe = Path("pipe.gba");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    // Opening a pipe for reading normally waits until someone opens it for writing. On a thread of
    // its own, such a wait becomes a failure after ten seconds instead of a test that hangs.
    auto listing = std::async(std::launch::async, [&] { return Read(pipe); });
    if (listing.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "the reader waits for someone to write to the pipe";
        // Without this, get() below would wait forever. O_NONBLOCK keeps this open from waiting in
        // turn if no reader is there.
        const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);  // lets it go on
        close(writer);
    }
    const core::ReadResult result = listing.get();
    EXPECT_EQ(result.problem, core::ReadProblem::CannotOpen);
    EXPECT_EQ(result.reason.message(), "Not a regular file");
}

TEST_F(ListingFaultsTest, FoldersAndDevicesAreRefused) {
    ASSERT_EQ(mkdir(Path("folder.gba").c_str(), 0755), 0);
    // /dev/zero never comes to an end, so a reader that accepted it could go on without limit.
    ASSERT_EQ(symlink("/dev/zero", Path("zero.gba").c_str()), 0);
    for (const char* name : {"folder.gba", "zero.gba", "missing.gba"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Read(Path(name)).problem, core::ReadProblem::CannotOpen);
    }
}

TEST_F(ListingFaultsTest, AFileOfTwoGibibytesIsReadByItsHeaders) {
    // Sparse: it takes no room. Earlier versions read it whole into memory, or refused it.
    const std::string huge = Path("huge.gba");
    // The whole emulator part is a hole, and the only entry header starts at offset 2^31, beyond
    // signed 32-bit offsets.
    const std::int64_t emulator = std::int64_t{1} << 31;
    const Bytes entry = [] {
        core::EntryHeader header;
        header.magic = core::kPellicorProfile.entryMagic;
        header.imageLength = 4;
        header.title = "Last";
        const auto bytes = core::EncodeEntryHeader(header);
        return Bytes(bytes.begin(), bytes.end());
    }();
    const int fd = open(huge.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, entry.data(), entry.size(), emulator), 64);
    // Adds the four image bytes after the 64 of the header as a hole: 64 + 4 = 68.
    ASSERT_EQ(ftruncate(fd, emulator + 68), 0);
    close(fd);
    // The given length tells the reader where the first header lies.
    const core::ReadResult known = Read(huge, emulator);
    ASSERT_TRUE(known.ok());
    EXPECT_EQ(known.entries, 1u);
    // Less than 1 MiB read out of more than 2 GiB shows that the emulator part was skipped.
    EXPECT_LT(known.bytesRead, 1 << 20);
}

}  // namespace
