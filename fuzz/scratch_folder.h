// A folder of the fuzzing process's own for targets that read and write real files.
#pragma once

#include <string>
#include <string_view>

namespace fuzz {

// Made once per process, in memory-backed /dev/shm when there is one, so that the files cost
// no disk writes; removed when the process exits normally.
const std::string& ScratchFolder();

// Writes bytes as the whole content of a file in the scratch folder and returns its path.
std::string WriteScratchFile(std::string_view name, std::string_view bytes);

// The whole content of a file, or empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

}  // namespace fuzz
