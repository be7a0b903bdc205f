// The program's folder in the browser: a folder of the page's own storage (IndexedDB), the
// start folder of the program, written back after every action. Files a person picks or drops
// are copied into it; the output "Save ..." built is handed to the person from it.
#pragma once

#include <string>
#include <vector>

namespace platform::web {

enum class FileSource { Picked, Dropped };

class Workspace {
  public:
    explicit Workspace(std::string folder) : folder_(std::move(folder)) {}

    // Makes the folder, loads what the storage holds and makes it the current directory.
    bool open();
    const std::string& folder() const { return folder_; }

    // Copies the files of the last picker or drop into the folder, in their order; returns
    // their paths. A file that does not fit the storage is not copied, and the person is told.
    std::vector<std::string> storeFiles(FileSource source);

    // "Save ..." named its output: `path`, or `path` with `extension` appended when the
    // program appends one. Once a build has replaced that file, it goes to the person.
    void expectOutput(const std::string& path, const std::string& extension);

    // After each of a person's actions: the output handed over, then the folder written back.
    void afterAction();
    // Writes the folder back to the storage; a full storage is told, and what did not fit
    // is taken out again, so the folder holds what the storage holds.
    void sync();

  private:
    struct Expected {
        std::string path;
        bool existed = false;
        unsigned long long inode = 0;
        long long modified = 0;
    };
    static Expected look(const std::string& path);

    std::string folder_;
    std::vector<Expected> expected_;
};

}  // namespace platform::web
