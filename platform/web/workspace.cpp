// The workspace folder on emscripten's IndexedDB file system, and the hand-over of an output.
#include "workspace.h"

#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace platform::web {
namespace {

// clang-format off
// A promise that failed would leave the program's stack put aside for ever: each call here
// answers, whatever happened, and says what went wrong on the console.
EM_ASYNC_JS(int, JsOpenWorkspace, (const char* folder), {
    try {
        return await Module.pellicorWorkspace.open(UTF8ToString(folder));
    } catch (e) {
        console.error(e);
        return 0;
    }
});
EM_ASYNC_JS(char*, JsStoreFiles, (int dropped), {
    var dom = Module.pellicorDom;
    var files = dropped ? dom.current.files : dom.picked;
    dom.picked = null;
    var paths = [];
    try {
        paths = await Module.pellicorWorkspace.store(files || []);
    } catch (e) {
        console.error(e);
    }
    // The paths, each ended by a NUL, then one more NUL.
    var size = 1;
    paths.forEach(function (path) { size += lengthBytesUTF8(path) + 1; });
    var bytes = _malloc(size);
    var at = bytes;
    paths.forEach(function (path) {
        stringToUTF8(path, at, lengthBytesUTF8(path) + 1);
        at += lengthBytesUTF8(path) + 1;
    });
    HEAPU8[at] = 0;
    return bytes;
});
EM_ASYNC_JS(void, JsHandOver, (const char* path), {
    try {
        await Module.pellicorWorkspace.handOver(UTF8ToString(path));
    } catch (e) {
        console.error(e);
    }
});
EM_ASYNC_JS(void, JsSync, (), {
    try {
        await Module.pellicorWorkspace.sync();
    } catch (e) {
        console.error(e);
    }
});
EM_JS(void, JsForgetOutput, (), {
    Module.pellicorWorkspace.saveHandle = null;
});
// clang-format on

}  // namespace

bool Workspace::open() {
    if (JsOpenWorkspace(folder_.c_str()) == 0) {
        return false;
    }
    return chdir(folder_.c_str()) == 0;
}

std::vector<std::string> Workspace::storeFiles(FileSource source) {
    char* bytes = JsStoreFiles(source == FileSource::Dropped ? 1 : 0);
    std::vector<std::string> paths;
    for (const char* at = bytes; *at != '\0'; at += std::string_view(at).size() + 1) {
        paths.emplace_back(at);
    }
    std::free(bytes);
    return paths;
}

Workspace::Expected Workspace::look(const std::string& path) {
    Expected look{path};
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        look.existed = true;
        look.inode = static_cast<unsigned long long>(status.st_ino);
        look.modified =
            static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
    }
    return look;
}

void Workspace::expectOutput(const std::string& path, const std::string& extension) {
    expected_.clear();
    expected_.push_back(look(path));
    if (!extension.empty()) {
        expected_.push_back(look(path + extension));
    }
}

// The build writes a new file and renames it over the old one: a file there now that was not
// there before, or is another file than before, is this build's. The chooser and the build
// are one action, the click on "Save ..."; after it the name is forgotten, built or not.
void Workspace::afterAction() {
    for (const Expected& before : expected_) {
        const Expected now = look(before.path);
        if (now.existed &&
            (!before.existed || now.inode != before.inode || now.modified != before.modified)) {
            JsHandOver(now.path.c_str());
            break;
        }
    }
    if (!expected_.empty()) {
        expected_.clear();
        JsForgetOutput();
    }
    sync();
}

void Workspace::sync() {
    JsSync();
}

}  // namespace platform::web
