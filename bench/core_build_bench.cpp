// Building a 32 MiB compilation (emulator image and eight games of 4 MiB), against
// concatenating the same files with 1 MiB reads into a temporary file that is fsync'ed and
// renamed the same way. Counter time_ratio: build time over the reference's (<= 1.25).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/builder.h"
#include "core/settings_memory.h"
#include "core_bench_fixture.h"

namespace {

constexpr int kGames = 8;
constexpr std::size_t kGameSize = std::size_t{4} << 20;
constexpr std::size_t kEmulatorSize = std::size_t{256} << 10;
constexpr std::size_t kReadSize = std::size_t{1} << 20;

void Concatenate(const std::vector<std::string>& inputs, const std::string& folder,
                 std::vector<unsigned char>& buffer) {
    const std::string temp = folder + "/.reference.tmp";
    const int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    for (const std::string& input : inputs) {
        std::FILE* file = std::fopen(input.c_str(), "rb");
        std::size_t got = 0;
        // Each read fills at most the buffer, so a 4 MiB game takes four reads of 1 MiB and a last
        // one that returns 0.
        while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
            benchmark::DoNotOptimize(write(out, buffer.data(), got));
        }
        std::fclose(file);
    }
    // The contents are synced before the rename, so the final name does not appear ahead of its
    // data; syncing the folder afterwards makes the rename itself durable.
    fsync(out);
    close(out);
    std::rename(temp.c_str(), (folder + "/reference.gba").c_str());
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    fsync(dir);
    close(dir);
}

void BuildAgainstConcatenation(benchmark::State& state) {
    const core_bench::TempFolder folder;
    // Kept so that the process can leave the temporary folder again before folder's destructor
    // removes it.
    const auto formerDirectory = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    std::vector<std::string> inputs{
        core_bench::WritePatternFile(folder.file("pellicor.gba"), kEmulatorSize, 99)};
    const auto directory = std::make_shared<const std::string>(folder.path());
    const core::SettingsMemory memory;
    std::vector<core::RomEntry> entries;
    for (int i = 0; i < kGames; ++i) {
        const std::string name = "game" + std::to_string(i) + ".ngp";
        // The index doubles as the seed: games use 0 to 7 and the emulator image 99, so no two
        // inputs are generated from the same seed.
        inputs.push_back(core_bench::WritePatternFile(folder.file(name), kGameSize, i));
        entries.push_back(*core::MakeRomEntry(directory, name, memory));
    }
    // Pointers are taken only once entries is complete, because a push_back that reallocates the
    // vector would leave earlier ones dangling.
    std::vector<const core::RomEntry*> list;
    for (const core::RomEntry& entry : entries) {
        list.push_back(&entry);
    }
    const core::SettingsFile settings(folder.file("NGP.ini"));
    std::vector<unsigned char> buffer(kReadSize);
    double buildTime = 0;
    double referenceTime = 0;
    for (auto _ : state) {
        // Both sides run once in every iteration, so the two sums cover the same number of rounds
        // and can be divided directly.
        referenceTime += core_bench::Seconds([&] { Concatenate(inputs, folder.path(), buffer); });
        std::string splash;
        std::string bios1;
        std::string bios2;
        const double t = core_bench::Seconds([&] {
            const bool built =
                core::BuildCompilation(core::kPellicorProfile, folder.file("out.gba"), splash,
                                       bios1, bios2, list, false, false, settings,
                                       [](const core::BuildMessage&) {})
                    .written;
            if (!built) {
                state.SkipWithError("the build failed");
            }
        });
        buildTime += t;
        // Only the build's time is reported to the library; the reference's counts in the ratio
        // alone.
        state.SetIterationTime(t);
    }
    std::filesystem::current_path(formerDirectory);
    // Builds totalling 3.0 s against 2.5 s for the reference give 1.2, inside the limit of 1.25.
    state.counters["time_ratio"] = buildTime / referenceTime;
}

// Manual time makes the 3 seconds apply to the reported build times, so the whole run takes longer
// than that.
BENCHMARK(BuildAgainstConcatenation)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
