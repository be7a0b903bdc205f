// What the tests share: byte strings, small files, and a fresh folder per test.
#include "tests/support/files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "base/path.h"

namespace test_support {

// Turns text into bytes, writes small files and reads them back, and gives each test a temporary
// folder of its own. Text travels as bytes both ways: the text form of WriteFile converts and
// calls the byte form, and ReadText converts what ReadBytes returns. TempDirTest holds the folder
// and the former current directory from SetUp to TearDown, so a relative name used in between
// lands in the test's folder.
Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes Pattern(std::size_t count, std::uint8_t seed) {
    Bytes bytes(count);
    // Adding 1 keeps the start state from being zero for seed 0. The arithmetic wraps at 32 bits,
    // and the top byte is used because the low bits of such a generator repeat after short cycles.
    std::uint32_t state = 0x9E3779B9u * (seed + 1u);
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

std::string WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(base::ToFsPath(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << path;
    return path;
}

std::string WriteFile(const std::string& path, std::string_view text) {
    return WriteFile(path, ToBytes(text));
}

Bytes ReadBytes(const std::string& path) {
    // A file that cannot be opened gives an empty result and no failure, just as an empty file
    // does.
    std::ifstream in(base::ToFsPath(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path) {
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(base::ToFsPath(path), error));
}

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(base::ToFsPath(folder))) {
        names.push_back(base::FromFsPath(item.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string NewFileLines(std::string_view text) {
#ifdef _WIN32
    std::string lines;
    for (const char c : text) {
        // The input must have bare LF ends: "a\r\n" would come out with two CRs.
        if (c == '\n') {
            lines += '\r';
        }
        lines += c;
    }
    return lines;
#else
    return std::string(text);
#endif
}

std::string MakeTempFolder(std::string_view stem) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    for (int attempt = 0; !error && attempt < 100; ++attempt) {
        const std::filesystem::path folder =
            base / (std::string(stem) + "." + std::to_string(random() % 1000000000));
        // Returns false without an error when the folder already exists, so a taken name leads to
        // another try, while a real error ends the loop.
        if (std::filesystem::create_directory(folder, error)) {
            // Resolves links in the temporary path, so that it compares equal to what current_path
            // reports.
            return std::filesystem::canonical(folder).string();
        }
    }
    return {};
}

void TempDirTest::SetUp() {
    dir_ = MakeTempFolder("pellicor_test");
    ASSERT_FALSE(dir_.empty());
    formerDirectory_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
}

void TempDirTest::TearDown() {
    // Leave first: Windows refuses to remove a folder that is a current directory.
    std::filesystem::current_path(formerDirectory_);
    std::error_code error;
    // A test may have taken the write permission away to play an unwritable folder.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(dir_, error);
}

std::string TempDirTest::Path(std::string_view name) const {
    // Names are written with '/' in the tests; the program joins with the system's separator.
    std::string joined = base::JoinPath(dir_, name);
    std::replace(joined.begin(), joined.end(), '/', base::kPathSeparator);
    return joined;
}

}  // namespace test_support
