// The reasons of the file-system seam's own, with texts written as the system writes its own.
#include "core/fs/file_system.h"

#include <string>

namespace core::fs {
namespace {

class FileProblemCategory : public std::error_category {
  public:
    const char* name() const noexcept override { return "file"; }
    std::string message(int value) const override {
        switch (static_cast<FileProblem>(value)) {
            case FileProblem::NotRegularFile:
                return "Not a regular file";
        }
        return "Unknown file problem";
    }
};

}  // namespace

std::error_code MakeErrorCode(FileProblem problem) {
    // One category for the whole program, made on first use and never changed.
    static const FileProblemCategory category;
    return {static_cast<int>(problem), category};
}

}  // namespace core::fs
