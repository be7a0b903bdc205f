// The project's own CRC-32 (the one the WebAssembly build has) over 32 MiB, timed inside the
// process so that Node's start does not count: built natively and in WebAssembly from the same
// code, compared by bench/web_bench.py. Prints the median and fastest of its rounds in ms.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "crc32_table.h"

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::vector<std::uint8_t> bytes(std::size_t{32} << 20);
    std::mt19937 random(32);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    std::vector<double> times;
    std::uint32_t crc = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        crc = core::TableCrc32(bytes, 0);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        times.push_back(took.count());
    }
    std::sort(times.begin(), times.end());
    std::printf("crc32 of 32 MiB: median %.2f ms, fastest %.2f ms, crc %08x\n",
                times[times.size() / 2], times.front(), static_cast<unsigned>(crc));
    return 0;
}
