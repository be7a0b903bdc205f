// Fuzzing the remembered list: any bytes as NGP.ini. The one-pass reader must give what
// reading keys 0 to count - 1 one by one gives, in key order, each path under 4096 bytes.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/settings.h"
#include "fuzz_input.h"
#include "scratch_folder.h"

namespace {

// Beyond this many numbers in the file the key-by-key reading is left out: it reads the file
// once per number.
constexpr std::size_t kMaxCrossChecked = 256;

// Every number written in decimal anywhere in the bytes: a superset of the list's keys.
std::set<std::int32_t> NumbersIn(const std::string& bytes) {
    std::set<std::int32_t> numbers;
    for (std::size_t at = 0; at < bytes.size();) {
        if (bytes[at] < '0' || bytes[at] > '9') {
            ++at;
            continue;
        }
        std::size_t end = at;
        std::int64_t value = 0;
        while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') {
            if (value <= std::numeric_limits<std::int32_t>::max()) {
                value = value * 10 + (bytes[end] - '0');
            }
            ++end;
        }
        if (value <= std::numeric_limits<std::int32_t>::max()) {
            numbers.insert(static_cast<std::int32_t>(value));
        }
        at = end;
    }
    return numbers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const core::SettingsFile settings(fuzz::WriteScratchFile("NGP.ini", bytes));

    const std::vector<std::string> paths = core::ReadRememberedList(settings);
    for (const std::string& path : paths) {
        FUZZ_CHECK(path.size() < core::kPathCapacity);
        FUZZ_CHECK(path.find('\0') == std::string::npos);
    }

    const std::set<std::int32_t> numbers = NumbersIn(bytes);
    if (numbers.size() > kMaxCrossChecked) {
        return 0;
    }
    const std::int32_t count = settings.readInt("romlist", "count", 0);
    std::vector<std::string> oneByOne;
    for (const std::int32_t number : numbers) {
        if (number >= count) {
            break;
        }
        // A line break cannot be part of a value, so this default means "missing".
        std::string value =
            settings.readString("romlist", std::to_string(number), "\n", core::kPathCapacity);
        if (value != "\n") {
            oneByOne.push_back(std::move(value));
        }
    }
    FUZZ_CHECK(paths == oneByOne);
    return 0;
}
