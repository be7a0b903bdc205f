// Reading a remembered list of 5,000 games, against reading the same settings file once
// (looking up a key it does not hold, which reads and scans every line).
// Counter time_ratio: the list's time over the single read's (<= 2).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/settings_file.h"
#include "core_bench_fixture.h"

namespace {

constexpr int kGames = 5000;

void RememberedListAgainstOneRead(benchmark::State& state) {
    const core_bench::TempFolder folder;
    std::string content =
        "[config]\nsavelist=1\nbiosgames=0\nsplashfile=\nsmsbios=\nggbios=\n"
        "lastdir=/home/player/games\n[romlist]\ncount=5000\n";
    for (int i = 0; i < kGames; ++i) {
        content += std::to_string(i) + "=/home/player/games/collection/Some Game Title " +
                   std::to_string(i) + " (Europe).ngp\n";
    }
    const core::SettingsFile settings(folder.file("NGP.ini"));
    std::FILE* file = std::fopen(settings.path().c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);

    double listTime = 0;
    double readTime = 0;
    for (auto _ : state) {
        readTime += core_bench::Seconds(
            [&] { benchmark::DoNotOptimize(settings.readString("romlist", "absent", "", 4096)); });
        const double t = core_bench::Seconds([&] {
            const auto paths = core::ReadRememberedList(settings);
            if (paths.size() != kGames) {
                state.SkipWithError("the list is not complete");
            }
            benchmark::DoNotOptimize(paths);
        });
        listTime += t;
        state.SetIterationTime(t);
    }
    state.counters["time_ratio"] = listTime / readTime;
    state.counters["file_bytes"] = static_cast<double>(content.size());
}

BENCHMARK(RememberedListAgainstOneRead)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
