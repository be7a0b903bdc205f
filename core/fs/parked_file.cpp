// What a parked file is on every system: its two names, moved along; removing and renaming it
// are each system's own.
#include "core/fs/file_system.h"

#include <utility>

namespace core::fs {

ParkedFile::ParkedFile(std::string path, std::string target)
    : path_(std::move(path)), target_(std::move(target)) {}

ParkedFile::ParkedFile(ParkedFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), target_(std::move(other.target_)) {}

ParkedFile& ParkedFile::operator=(ParkedFile&& other) noexcept {
    if (this != &other) {
        Remove();
        path_ = std::exchange(other.path_, {});
        target_ = std::move(other.target_);
    }
    return *this;
}

ParkedFile::~ParkedFile() {
    Remove();
}

}  // namespace core::fs
