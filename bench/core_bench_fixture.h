// What the core's benchmarks share: a temporary folder for their data and a stopwatch.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace core_bench {

// A fresh folder under TMPDIR (or /tmp), removed with everything in it when this goes.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Writes size bytes of varied content (seeded, so files differ) and returns the path.
std::string WritePatternFile(const std::string& path, std::size_t size, std::uint32_t seed);

// Seconds spent in f.
template <typename F>
double Seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace core_bench
