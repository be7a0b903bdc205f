// Reading a remembered list of 5,000 games, against reading the same settings file once
// (looking up a key it does not hold, which reads and scans every line).
// Counter time_ratio: the list's time over the single read's (<= 2).
// Then reading and writing a key behind a line of 256 MiB (a hole of zero bytes): the file is
// read a buffer at a time, so the peak memory grows by nothing like the file.
// Counter peak_growth_mib: how much the process's peak memory grew in the run (<= 4).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/settings.h"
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

constexpr long kLargeLine = 256L << 20;

double PeakMemoryMib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;  // kibibytes on Linux
}

// NGP.ini with a line of notes that holds a hole of kLargeLine zero bytes before lastdir.
core::SettingsFile LargeSettingsFile(const core_bench::TempFolder& folder) {
    const core::SettingsFile settings(folder.file("NGP.ini"));
    const std::string head = "[config]\nsavelist=1\nnotes=";
    const std::string tail = "\nlastdir=/home/player/games\n[romlist]\ncount=0\n";
    std::FILE* file = std::fopen(settings.path().c_str(), "wb");
    std::fwrite(head.data(), 1, head.size(), file);
    std::fflush(file);
    if (ftruncate(fileno(file), static_cast<off_t>(head.size()) + kLargeLine) != 0 ||
        std::fseek(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        return core::SettingsFile("");
    }
    std::fwrite(tail.data(), 1, tail.size(), file);
    std::fclose(file);
    return settings;
}

void KeyBehindALargeLine(benchmark::State& state) {
    const core_bench::TempFolder folder;
    const core::SettingsFile settings = LargeSettingsFile(folder);
    const bool writing = state.range(0) != 0;
    const double peakBefore = PeakMemoryMib();
    for (auto _ : state) {
        if (writing) {
            settings.writeString("config", "lastdir", "/home/player/games");
        }
        if (settings.readString("config", "lastdir", "", 4096) != "/home/player/games") {
            state.SkipWithError("the key does not read back");
        }
    }
    state.counters["peak_growth_mib"] = PeakMemoryMib() - peakBefore;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLargeLine *
                            (writing ? 3 : 1));
}

BENCHMARK(KeyBehindALargeLine)->ArgName("write")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
