// The parts of the file-system seam that are the same on every system: the ways to make a
// replacement file, a parked file's two names moved along and its two ways of being put in
// place (removing and naming it are each system's own), and a held file told apart from a name.
#include "core/fs/file_system.h"

#include <utility>

#include "base/path.h"
#include "temp_name.h"

namespace core::fs {

std::optional<ReplacementFile> ReplacementFile::create(const std::string& target) {
    std::error_code reason;
    return create(target, reason);
}

std::optional<ReplacementFile> ReplacementFile::create(const std::string& target,
                                                       std::error_code& reason) {
    return createBeside(target, false, reason);
}

std::optional<ReplacementFile> ReplacementFile::createForName(const std::string& name,
                                                              std::error_code& reason) {
    return createBeside(name, true, reason);
}

std::string NameLock::nameFor(const std::string& path) {
    const std::size_t nameStart = base::FileNameStart(path);
    return path.substr(0, nameStart) + "." +
           std::string(StemOf(std::string_view(path).substr(nameStart))) + ".lock";
}

ParkedFile::ParkedFile(std::string path, std::string target, std::intptr_t handle)
    : path_(std::move(path)), target_(std::move(target)), handle_(handle) {}

ParkedFile::ParkedFile(ParkedFile&& other) noexcept
    : path_(std::exchange(other.path_, {})),
      target_(std::move(other.target_)),
      handle_(std::exchange(other.handle_, -1)),
      deferSync_(other.deferSync_) {}

ParkedFile& ParkedFile::operator=(ParkedFile&& other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::exchange(other.path_, {});
        target_ = std::move(other.target_);
        handle_ = std::exchange(other.handle_, -1);
        deferSync_ = other.deferSync_;
    }
    return *this;
}

ParkedFile::~ParkedFile() {
    remove();
}

bool ParkedFile::commit(std::error_code& reason) {
    return takeTargetName(Naming::Replace, reason);
}

bool ParkedFile::commitNew(std::error_code& reason) {
    return takeTargetName(Naming::OnlyWhereFree, reason);
}

bool NamesHeldFile(const std::string& path, const FileFacts& pathFacts, const InputFile& file,
                   const std::function<std::string()>& filePath) {
    const FileFacts& facts = file.facts();
    return facts.identity == pathFacts.identity ||
           (facts.identity.volume == pathFacts.identity.volume &&
            facts.length == pathFacts.length && NamesSameFile(path, filePath()));
}

}  // namespace core::fs
