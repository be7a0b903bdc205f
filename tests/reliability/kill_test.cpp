// A process killed with SIGKILL in the middle of a large build or of a settings write: the
// output name holds the former file or the whole new one, NGP.ini is whole, and no temporary
// file is left behind where the file system makes unnamed ones.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "core/settings_file.h"
#include "reliability_fixture.h"

namespace {

using reliability_test::BuildPaths;
using reliability_test::Pattern;
using reliability_test::ReadText;
using reliability_test::WriteFile;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(60);

// The temporary files a build or a settings write leaves when it is killed: ".name.*.tmp".
std::vector<std::string> LeftOvers(const std::string& folder, const std::string& name) {
    std::vector<std::string> found;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) {
        return found;
    }
    const std::string prefix = "." + name + ".";
    while (const dirent* item = readdir(listing)) {
        const std::string entry = item->d_name;
        if (entry.starts_with(prefix) && entry.ends_with(".tmp")) {
            found.push_back(folder + "/" + entry);
        }
    }
    closedir(listing);
    return found;
}

std::int64_t SizeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

bool SameContent(const std::string& a, const std::string& b) {
    if (SizeOf(a) != SizeOf(b)) {
        return false;
    }
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    std::vector<char> x(1 << 20);
    std::vector<char> y(1 << 20);
    while (first && second) {
        first.read(x.data(), static_cast<std::streamsize>(x.size()));
        second.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (first.gcount() != second.gcount() ||
            !std::equal(x.begin(), x.begin() + first.gcount(), y.begin())) {
            return false;
        }
    }
    return true;
}

// The bytes a process has written so far, as the system counts them; -1 when it is gone.
std::int64_t WrittenBy(pid_t process) {
    std::ifstream io("/proc/" + std::to_string(process) + "/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value) {
        if (key == "wchar:") {
            return value;
        }
    }
    return -1;
}

// Whether the stopped process holds open a file of folder that is being written: one without a
// name yet, or a hidden temporary one.
bool WritingIn(pid_t process, const std::string& folder) {
    const std::string fds = "/proc/" + std::to_string(process) + "/fd";
    DIR* listing = opendir(fds.c_str());
    if (listing == nullptr) {
        return false;
    }
    bool writing = false;
    while (const dirent* item = readdir(listing)) {
        char target[4096];
        const std::string link = fds + "/" + item->d_name;
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0) {
            continue;
        }
        const std::string name(target, static_cast<std::size_t>(length));
        if (name.starts_with(folder + "/") &&
            (name.ends_with(" (deleted)") || name.ends_with(".tmp"))) {
            writing = true;
        }
    }
    closedir(listing);
    return writing;
}

// Whether the folder's file system makes unnamed files, which a killed process cannot leave.
bool MakesUnnamedFiles(const std::string& folder) {
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

struct KillOutcome {
    bool endedByItself = false;
    bool midWrite = false;  // stopped while writing a file of the folder
};

// Runs work in a child process and, once ready(child) holds and a further delay has passed,
// stops it, looks whether it is writing a file of folder, and kills it.
KillOutcome RunAndKill(const std::function<void()>& work, const std::function<bool(pid_t)>& ready,
                       std::chrono::microseconds delay, const std::string& folder) {
    KillOutcome outcome;
    const pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    EXPECT_GT(child, 0);
    const auto start = Clock::now();
    int status = 0;
    while (!ready(child)) {
        if (waitpid(child, &status, WNOHANG) == child) {
            outcome.endedByItself = true;
            return outcome;
        }
        if (Clock::now() - start > kPatience) {
            ADD_FAILURE() << "the child never got ready";
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    std::this_thread::sleep_for(delay);
    kill(child, SIGSTOP);
    if (waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status)) {
        outcome.midWrite = WritingIn(child, folder);
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    outcome.endedByItself = WIFEXITED(status);
    return outcome;
}

class KillTest : public reliability_test::ReliabilityTest {};

TEST_F(KillTest, AKilledBuildLeavesTheFormerOutputOrTheWholeNewOne) {
    // Large games that take no room: the build still writes every byte of them.
    std::vector<core::RomEntry> games;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "big" + std::to_string(i) + ".ngp";
        WriteFile(Path(name), Pattern(4096, static_cast<std::uint8_t>(i)));
        ASSERT_EQ(truncate(Path(name).c_str(), off_t{24} << 20), 0);
        games.push_back(*core::MakeRomEntry(folder_, name, memory_));
    }
    const std::string formerSettings = "[config]\nsavelist=1\n[romlist]\ncount=1\n0=/old.ngp\n";
    WriteFile(Path("NGP.ini"), formerSettings);
    BuildPaths paths;
    ASSERT_TRUE(Build(Path("reference.gba"), paths, games, true).ok);
    const std::string newSettings = ReadText(Path("NGP.ini"));
    const std::int64_t total = SizeOf(Path("reference.gba"));
    ASSERT_GT(total, std::int64_t{96} << 20);

    const std::string output = Path("out.gba");
    const std::string former = "the compilation of an earlier day";
    // Killed as the temporary file appears, as it grows, near its end and at random later.
    const std::int64_t thresholds[] = {0, 1 << 20, total / 2, total - (1 << 20), total, total};
    const int delays[] = {0, 0, 0, 0, 2000, 20000};
    int whole = 0;
    int untouched = 0;
    for (std::size_t i = 0; i < std::size(thresholds); ++i) {
        SCOPED_TRACE("killed once the temporary file holds " + std::to_string(thresholds[i]) +
                     " bytes, after " + std::to_string(delays[i]) + " us more");
        WriteFile(output, former);
        WriteFile(Path("NGP.ini"), formerSettings);
        const auto ready = [&](pid_t child) { return WrittenBy(child) >= thresholds[i]; };
        const KillOutcome outcome = RunAndKill(
            [&] {
                BuildPaths childPaths;
                Build(output, childPaths, games, true);
            },
            ready, std::chrono::microseconds(delays[i]), dir());

        if (ReadText(output) == former) {
            ++untouched;
        } else {
            EXPECT_TRUE(SameContent(output, Path("reference.gba")))
                << "the output name holds a partial compilation";
            ++whole;
        }
        const std::string settings = ReadText(Path("NGP.ini"));
        EXPECT_TRUE(settings == formerSettings || settings == newSettings) << settings;
        // Killed well before the output was complete, the unnamed file went with the process.
        // The portable file layer makes named temporary files, which a kill leaves behind.
        const auto left = LeftOvers(dir(), "out.gba");
        if (i < 3 && !outcome.endedByItself && PELLICOR_LINUX_FAST_PATHS &&
            MakesUnnamedFiles(dir())) {
            EXPECT_TRUE(left.empty()) << "a temporary file left over: " << left.front();
        }
        for (const std::string& temp : left) {
            unlink(temp.c_str());
        }
        for (const std::string& temp : LeftOvers(dir(), "NGP.ini")) {
            unlink(temp.c_str());
        }
    }
    // The first kills come before the rename; whether the later ones do depends on the disk.
    EXPECT_GE(untouched, 3);
    EXPECT_EQ(untouched + whole, static_cast<int>(std::size(thresholds)));
}

TEST_F(KillTest, AKilledSettingsWriteLeavesTheFormerOrTheNewFileWhole) {
    // A large file, so that each rewrite takes a while.
    std::string content = "[config]\nsavelist=1\nlastdir=/start\n[notes]\n";
    for (int i = 0; content.size() < (std::size_t{1} << 20); ++i) {
        content += "note" + std::to_string(i) + "=" + std::string(100, 'n') + "\n";
    }
    const std::string first = "/" + std::string(3000, 'a');
    const std::string second = "/" + std::string(10, 'b');
    // The two contents the loop below writes, taken from a write that is not killed.
    const core::SettingsFile model(Path("model.ini"));
    WriteFile(model.path(), content);
    model.writeString("config", "lastdir", first);
    const std::string withFirst = ReadText(model.path());
    model.writeString("config", "lastdir", second);
    const std::string withSecond = ReadText(model.path());

    const core::SettingsFile settings(Path("NGP.ini"));
    int midWrite = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        WriteFile(settings.path(), content);
        const KillOutcome outcome = RunAndKill(
            [&] {
                for (;;) {
                    settings.writeString("config", "lastdir", first);
                    settings.writeString("config", "lastdir", second);
                }
            },
            // Once the first rewrite is under way, so that the kills land among the writes.
            [&](pid_t child) { return WrittenBy(child) > 0; },
            std::chrono::microseconds(500 * round), dir());
        const std::string now = ReadText(settings.path());
        EXPECT_TRUE(now == content || now == withFirst || now == withSecond)
            << "a settings file of " << now.size() << " bytes that no write made";
        midWrite += outcome.midWrite ? 1 : 0;
        for (const std::string& temp : LeftOvers(dir(), "NGP.ini")) {
            unlink(temp.c_str());
        }
    }
    // Some kills must have come while a rewrite was under way, or nothing was tested.
    EXPECT_GE(midWrite, 1);
}

}  // namespace
