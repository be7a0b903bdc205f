// Fuzzing the settings file's line reader: any bytes as the file, read through a buffer of a
// chosen size with chosen limits. Each line must read as the rules over the whole text read it:
// its kind, place and line end, its name unless longer than the limit, its value as cut to the
// capacity, and where the value starts.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "ini_reader.h"
#include "ini_text.h"
#include "scratch_folder.h"

#include "core/fs/file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const std::size_t bufferSize = 1 + in.below(24);
    const core::IniReadLimits limits{in.below(16), in.below(16)};
    const std::string content = in.text(in.remaining());
    const std::string path = fuzz::WriteScratchFile("NGP.ini", content);
    const core::fs::UniqueFile file = core::fs::OpenForReading(path);
    FUZZ_CHECK(file != nullptr);

    core::IniLineReader reader(file.get(), limits, bufferSize);
    core::ReadIniLine got;
    for (const core::IniLine& whole : core::SplitIniLines(content)) {
        FUZZ_CHECK(reader.next(got));
        const core::ParsedIniLine parsed = core::ParseIniLine(whole);
        const auto start = static_cast<std::int64_t>(whole.text.data() - content.data());
        const auto textEnd = start + static_cast<std::int64_t>(whole.text.size());
        FUZZ_CHECK(got.kind == parsed.kind);
        FUZZ_CHECK(got.start == start && got.textEnd == textEnd);
        FUZZ_CHECK(core::TextOf(got.end) == whole.end);
        FUZZ_CHECK(got.textEndsInCr == (!whole.text.empty() && whole.text.back() == '\r'));
        if (parsed.kind == core::IniLineKind::Other) {
            continue;
        }
        const bool longer = parsed.name.size() > limits.nameBytes;
        FUZZ_CHECK(got.nameCut == longer);
        FUZZ_CHECK(longer ? got.name.empty() : got.name == parsed.name);
        if (parsed.kind == core::IniLineKind::Key) {
            FUZZ_CHECK(got.value == core::CutIniValue(parsed.value, limits.valueCapacity));
            const std::string_view afterEquals = whole.text.substr(whole.text.find('=') + 1);
            const std::size_t blanks =
                std::min(afterEquals.find_first_not_of(" \t"), afterEquals.size());
            FUZZ_CHECK(got.valueStart ==
                       textEnd - static_cast<std::int64_t>(afterEquals.size() - blanks));
        }
    }
    FUZZ_CHECK(!reader.next(got));
    FUZZ_CHECK(!reader.failed());
    return 0;
}
