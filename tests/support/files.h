// What the tests share: byte strings, small files, and a fresh folder per test as the current
// directory (the builder opens the emulator image there).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(std::string_view text);
Bytes Concat(std::initializer_list<Bytes> parts);
// count bytes that differ from file to file, so that a misplaced block shows.
Bytes Pattern(std::size_t count, std::uint8_t seed);

// Writes a file (creating or replacing it) and returns its path.
std::string WriteFile(const std::string& path, const Bytes& bytes);
std::string WriteFile(const std::string& path, std::string_view text);
Bytes ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);
// Whether the name exists, also as a link to nothing.
bool Exists(const std::string& path);
// Names in a folder, sorted.
std::vector<std::string> ListFolder(const std::string& folder);

// Text written with LF line ends as the program writes a new settings file: LF on POSIX
// systems, CR LF on Windows.
std::string NewFileLines(std::string_view text);

// Makes a new, empty folder in the system's temporary folder, named from stem and a random
// tail, and returns its canonical path; empty when none could be made.
std::string MakeTempFolder(std::string_view stem);

// What the file system under a test cannot hold, for the cases that skip by it: the reason, or
// nullptr where it can. The WebAssembly build's tests run in memory (MEMFS, as in a browser) or
// on the real disk through Node (NODERAWFS).
#ifdef __EMSCRIPTEN__
inline constexpr const char* kNoHardLinks = "emscripten's file systems make no hard links";
inline constexpr const char* kNoFifos = "emscripten's file systems make no FIFOs";
inline constexpr const char* kNoUmask =
    "emscripten has no umask of its own: new files take Node's, or none in memory";
#else
inline constexpr const char* kNoHardLinks = nullptr;
inline constexpr const char* kNoFifos = nullptr;
inline constexpr const char* kNoUmask = nullptr;
#endif
#if PELLICOR_TEST_MEMFS
inline constexpr const char* kNoHugeFiles =
    "a file system in memory holds no sparse file: 2 GiB would be 2 GiB of memory";
#else
inline constexpr const char* kNoHugeFiles = nullptr;
#endif

// Each test gets its own folder as the current directory, and the former current directory
// back when it ends. Tests may run in parallel.
class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // dir/name, an absolute path inside this test's folder.
    std::string Path(std::string_view name) const;
    const std::string& dir() const { return dir_; }

  private:
    std::string dir_;
    std::filesystem::path formerDirectory_;
};

}  // namespace test_support
