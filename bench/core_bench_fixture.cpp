// What the core's benchmarks share.
#include "core_bench_fixture.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace core_bench {

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/core_bench.XXXXXX";
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code error;
    // The error_code overload reports a failed removal instead of throwing out of the destructor;
    // the result is ignored.
    std::filesystem::remove_all(path_, error);
}

std::string WritePatternFile(const std::string& path, std::size_t size, std::uint32_t seed) {
    std::vector<unsigned char> bytes(size);
    std::uint32_t state = seed * 2654435761u + 1;
    for (unsigned char& b : bytes) {
        // Unsigned arithmetic wraps at 32 bits by design. The top byte is taken below because the
        // low bits of such a generator repeat after short periods.
        state = state * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(state >> 24);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, size, file) != size) {
        throw std::runtime_error("cannot write " + path);
    }
    std::fclose(file);
    return path;
}

}  // namespace core_bench
