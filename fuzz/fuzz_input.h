// Decoding a fuzz input into choices, names and values, and failing loudly when a check breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace fuzz {

// Reads choices from the front of the input; once it is used up every choice is zero.
class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

    bool empty() const { return bytes_.empty(); }
    std::size_t remaining() const { return bytes_.size(); }

    std::uint8_t byte() {
        if (bytes_.empty()) {
            return 0;
        }
        const std::uint8_t value = bytes_.front();
        bytes_ = bytes_.subspan(1);
        return value;
    }

    // A number from 0 to limit - 1 (0 when limit is 0).
    std::size_t below(std::size_t limit) {
        if (limit <= 1) {
            return 0;
        }
        std::size_t value = byte();
        if (limit > 256) {
            value = value << 8 | byte();
        }
        return value % limit;
    }

    // Up to count bytes as text.
    std::string text(std::size_t count) {
        count = count < bytes_.size() ? count : bytes_.size();
        std::string result(reinterpret_cast<const char*>(bytes_.data()), count);
        bytes_ = bytes_.subspan(count);
        return result;
    }

  private:
    std::span<const std::uint8_t> bytes_;
};

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzz

// Unlike assert, stays on in every build type: a broken check is the finding.
#define FUZZ_CHECK(condition)                             \
    do {                                                  \
        if (!(condition)) {                               \
            ::fuzz::Fail(#condition, __FILE__, __LINE__); \
        }                                                 \
    } while (false)
