// Building 5,000 small games with "Remember list" against the same build without it.
// Counter time_ratio: the remembering build's time over the other's (<= 1.5).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "core/builder.h"
#include "core/settings_memory.h"
#include "core_bench_fixture.h"

namespace {

constexpr int kGames = 5000;
// All the games together are only 1,280,000 bytes, which keeps copying small beside the work done
// for each game.
constexpr std::size_t kGameSize = 256;

void RememberListAgainstNot(benchmark::State& state) {
    const core_bench::TempFolder folder;
    const auto formerDirectory = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    core_bench::WritePatternFile(folder.file("pellicor.gba"), 64 << 10, 99);
    std::filesystem::create_directory(folder.file("games"));
    const auto directory = std::make_shared<const std::string>(folder.file("games"));
    const core::SettingsMemory memory;
    std::vector<core::RomEntry> entries;
    entries.reserve(kGames);
    for (int i = 0; i < kGames; ++i) {
        const std::string name = "Some Game Title " + std::to_string(i) + " (Europe).ngp";
        core_bench::WritePatternFile(*directory + "/" + name, kGameSize, i);
        entries.push_back(*core::MakeRomEntry(directory, name, memory));
    }
    std::vector<const core::RomEntry*> list;
    // The loop must bind by reference: the address of a copy would dangle after each pass. The
    // vector no longer grows from here on.
    for (const core::RomEntry& entry : entries) {
        list.push_back(&entry);
    }
    const core::SettingsFile settings(folder.file("NGP.ini"));
    // Written before the loop, so its cost falls in neither time.
    settings.writeString("config", "savelist", "1");

    // Both variants go through this one function, so the remember flag is the only argument that
    // differs. It returns the seconds of the build call alone; the strings are made before the
    // clock starts.
    const auto build = [&](bool remember) {
        std::string splash;
        std::string bios1;
        std::string bios2;
        return core_bench::Seconds([&] {
            if (!core::BuildCompilation(core::kPellicorProfile, folder.file("out.gba"), splash,
                                        bios1, bios2, list, remember, false, settings,
                                        [](const core::BuildMessage&) {})) {
                state.SkipWithError("the build failed");
            }
        });
    };
    double rememberTime = 0;
    double plainTime = 0;
    for (auto _ : state) {
        // Each round runs both variants, the plain one first, so the two sums cover equally many
        // builds.
        plainTime += build(false);
        const double t = build(true);
        rememberTime += t;
        state.SetIterationTime(t);
    }
    // Leaves the temporary folder before folder's destructor removes it.
    std::filesystem::current_path(formerDirectory);
    // Sums of 3.0 s with remembering and 2.5 s without give 1.2, under the limit of 1.5.
    state.counters["time_ratio"] = rememberTime / plainTime;
}

BENCHMARK(RememberListAgainstNot)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
