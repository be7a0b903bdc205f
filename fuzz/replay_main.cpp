// Runs a fuzz target over saved inputs without libFuzzer, so that any compiler's build replays
// the seed corpus and every input that once broke a check.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// The fuzz target, defined elsewhere and linked in. main calls it through RunFile once for each
// file named as an argument or found directly in a named folder. A file that cannot be read is
// counted as a failure and the run goes on.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int RunFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int failures = 0;
    std::size_t inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path argument(argv[i]);
        if (std::filesystem::is_directory(argument)) {
            std::vector<std::filesystem::path> files;
            for (const auto& item : std::filesystem::directory_iterator(argument)) {
                if (item.is_regular_file()) {
                    files.push_back(item.path());
                }
            }
            // Directory order is unspecified; sorting makes each replay run in the same order.
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                failures += RunFile(file);
                ++inputs;
            }
        } else {
            failures += RunFile(argument);
            ++inputs;
        }
    }
    std::printf("%zu inputs replayed\n", inputs);
    // Only unreadable files lead to 1 here, since the target's return value is not looked at.
    return failures == 0 ? 0 : 1;
}
