// Making entries for 64 games of 4 MiB, against reading the same files in 1 MiB reads with
// zlib's crc32. Counter throughput_ratio: entries' throughput over the reference's (>= 0.9).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "core/rom_entry.h"
#include "core/settings_memory.h"
#include "core_bench_fixture.h"

namespace {

constexpr int kGames = 64;
constexpr std::size_t kGameSize = std::size_t{4} << 20;
constexpr std::size_t kReadSize = std::size_t{1} << 20;

std::uint32_t ReferenceCrc(const std::string& path, std::vector<unsigned char>& buffer) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // Gives zlib's starting value; passing each result into the next call yields the same checksum
    // as one pass over the whole file.
    uLong crc = crc32(0L, Z_NULL, 0);
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
        // The cast loses nothing, as got is at most the buffer's 1 MiB.
        crc = crc32(crc, buffer.data(), static_cast<uInt>(got));
    }
    std::fclose(file);
    return static_cast<std::uint32_t>(crc);
}

void MakeEntriesAgainstCrcReads(benchmark::State& state) {
    const core_bench::TempFolder folder;
    std::vector<std::string> names;
    for (int i = 0; i < kGames; ++i) {
        names.push_back("game" + std::to_string(i) + ".ngp");
        core_bench::WritePatternFile(folder.file(names.back()), kGameSize, i);
    }
    const auto directory = std::make_shared<const std::string>(folder.path());
    const core::SettingsMemory memory;
    // Allocated once outside the timed parts, so the reference does not pay for it.
    std::vector<unsigned char> buffer(kReadSize);
    double entriesTime = 0;
    double referenceTime = 0;
    for (auto _ : state) {
        referenceTime += core_bench::Seconds([&] {
            for (const std::string& name : names) {
                // Keeps the checksum in use, so the compiler cannot drop the work being timed.
                benchmark::DoNotOptimize(ReferenceCrc(folder.file(name), buffer));
            }
        });
        const double t = core_bench::Seconds([&] {
            for (const std::string& name : names) {
                benchmark::DoNotOptimize(core::MakeRomEntry(directory, name, memory));
            }
        });
        entriesTime += t;
        state.SetIterationTime(t);
    }
    // One iteration makes entries for 64 files of 4 MiB, which is 256 MiB.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kGames * kGameSize);
    // Both sides cover the same bytes, so the throughput ratio is the inverse of the time ratio:
    // 0.9 s for the reference and 1.0 s for the entries give 0.9.
    state.counters["throughput_ratio"] = referenceTime / entriesTime;
}

BENCHMARK(MakeEntriesAgainstCrcReads)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
