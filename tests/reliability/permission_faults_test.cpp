// Permissions of the files a build or a settings write replaces: a replacement keeps the
// permission bits but never a set-id or sticky bit, and a file the user may not write, or one
// with no write bit at all, is never replaced, for root as for any other user.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "core/settings_file.h"
#include "reliability_fixture.h"

namespace {

using reliability_test::BuildPaths;
using reliability_test::Pattern;
using reliability_test::ReadBytes;
using reliability_test::ToBytes;
using reliability_test::WriteFile;

constexpr uid_t kNobody = 65534;
constexpr int kChildCannotStart = 77;

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class PermissionFaultsTest : public reliability_test::ReliabilityTest {
  protected:
    void SetUp() override {
        ReliabilityTest::SetUp();
        games_.push_back(AddGame("game.ngp", Pattern(1000, 1)));
    }

    bool BuildTo(const std::string& output, std::vector<std::string>* messages = nullptr) {
        BuildPaths paths;
        const auto run = Build(output, paths, games_, true);
        if (messages != nullptr) {
            *messages = run.messages;
        }
        return run.ok;
    }

    // Runs action in a child process as the user nobody, owner of this test's folder; its
    // result is whether action held. Nothing when no child can run as that user here.
    std::optional<bool> AsNobody(const std::function<bool()>& action) {
        if (geteuid() != 0) {
            return action();  // already a user without the rights of root
        }
        if (chown(dir().c_str(), kNobody, kNobody) != 0) {
            return std::nullopt;
        }
        const pid_t child = fork();
        if (child == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0 ||
                access(dir().c_str(), W_OK | X_OK) != 0) {
                _exit(kChildCannotStart);
            }
            _exit(action() ? 0 : 1);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) == kChildCannotStart) {
            return std::nullopt;
        }
        return WEXITSTATUS(status) == 0;
    }

    std::vector<core::RomEntry> games_;
};

TEST_F(PermissionFaultsTest, AReplacementKeepsThePermissionBitsButNoSetIdOrStickyBit) {
    WriteFile(Path("out.gba"), "old");
    WriteFile(Path("NGP.ini"), "[config]\nsavelist=1\n");
    ASSERT_EQ(chmod(Path("out.gba").c_str(), 07755), 0);
    ASSERT_EQ(chmod(Path("NGP.ini").c_str(), 06640), 0);
    ASSERT_TRUE(BuildTo(Path("out.gba")));  // records the list in NGP.ini too
    EXPECT_EQ(ModeOf(Path("out.gba")), 0755u);
    EXPECT_EQ(ModeOf(Path("NGP.ini")), 0640u);
    EXPECT_NE(reliability_test::ReadText(Path("NGP.ini")).find("count=1"), std::string::npos);
}

TEST_F(PermissionFaultsTest, AReadOnlyFileIsNeverReplaced) {
    struct Case {
        const char* what;
        mode_t mode;
        bool ownedByRoot;  // in the folder of nobody, a file nobody may not write
    };
    const Case cases[] = {
        {"no write bit", 0444, false},
        {"no bit at all", 0000, false},
        {"another user's file", 0644, true},
    };
    for (const bool asNobody : {false, true}) {
        for (const Case& c : cases) {
            if (!asNobody && c.ownedByRoot) {
                continue;  // root may write any file that has a write bit
            }
            SCOPED_TRACE(std::string(c.what) + (asNobody ? ", as nobody" : ", as this user"));
            const std::string output = Path("taken.gba");
            const std::string ini = Path("NGP.ini");
            const std::string iniText = "[config]\nsavelist=1\n";
            WriteFile(output, "keep me");
            WriteFile(ini, iniText);
            for (const std::string& file : {output, ini}) {
                ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
                if (asNobody && geteuid() == 0 && !c.ownedByRoot) {
                    ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
                }
            }
            const auto attempt = [&] {
                std::vector<std::string> messages;
                const bool built = BuildTo(output, &messages);
                core::SettingsFile(ini).writeString("config", "savelist", "0");
                return !built &&
                       messages == std::vector<std::string>{"Can't write to " + output + "."};
            };
            const std::optional<bool> refused = asNobody ? AsNobody(attempt) : attempt();
            if (!refused) {
                GTEST_SKIP() << "no child process can run as user " << kNobody << " here";
            }
            EXPECT_TRUE(*refused);
            EXPECT_TRUE(ReadBytes(output) == ToBytes("keep me"));
            EXPECT_EQ(reliability_test::ReadText(ini), iniText);
            EXPECT_EQ(ModeOf(output), c.mode);
            std::filesystem::remove(output);
            std::filesystem::remove(ini);
        }
    }
}

}  // namespace
