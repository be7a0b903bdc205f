// Message boxes and choosers as the page shows them. Each waits for the person without
// blocking the page: the program's stack is put aside meanwhile and taken up again after.
#include "modal_windows.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "base/path.h"
#include "platform/chooser.h"
#include "platform/messages.h"
#include "workspace.h"

namespace platform::web {
namespace {

// clang-format off
EM_ASYNC_JS(void, JsMessageBox, (const char* caption, const char* text, const char* icon), {
    try {
        await Module.pellicorDom.messageBox(UTF8ToString(caption), UTF8ToString(text),
                                            UTF8ToString(icon));
    } catch (e) {
        console.error(e);
    }
});
EM_ASYNC_JS(int, JsPickFiles, (const char* accept, int multiple), {
    var dom = Module.pellicorDom;
    try {
        dom.picked = await dom.pickFiles(UTF8ToString(accept), multiple !== 0);
    } catch (e) {
        console.error(e);
        dom.picked = null;
    }
    return dom.picked ? dom.picked.length : 0;
});
EM_ASYNC_JS(char*, JsAskSaveName, (const char* proposal, const char* extension), {
    var name = null;
    try {
        name = await Module.pellicorWorkspace.askSaveName(UTF8ToString(proposal),
                                                         UTF8ToString(extension));
    } catch (e) {
        console.error(e);
    }
    if (name === null || name === undefined) return 0;
    var size = lengthBytesUTF8(name) + 1;
    var bytes = _malloc(size);
    stringToUTF8(name, bytes, size);
    return bytes;
});
// clang-format on

const char* IconName(unsigned type) {
    switch (type & 0xF0u) {
        case MB_ICONERROR:
            return "error";
        case MB_ICONWARNING:
            return "warning";
        default:
            return "";
    }
}

// The picker's accept list: the extensions of "*.EXT" patterns; any other pattern ("*.*")
// accepts every file, so the list is then empty. Browsers match extensions regardless of
// letter case, as the choosers do.
std::string AcceptList(const ChooserRequest& request) {
    if (request.filterIndex >= request.filters.size()) {
        return {};
    }
    std::string accept;
    for (const std::string& pattern : request.filters[request.filterIndex].patterns) {
        const bool extensionOnly = pattern.size() > 2 && pattern.compare(0, 2, "*.") == 0 &&
                                   pattern.find_first_of("*?[", 2) == std::string::npos;
        if (!extensionOnly) {
            return {};
        }
        if (!accept.empty()) {
            accept += ',';
        }
        accept += pattern.substr(1);
    }
    return accept;
}

ChooserOutcome RunOpen(Workspace& workspace, const ChooserRequest& request) {
    ChooserOutcome outcome;
    if (JsPickFiles(AcceptList(request).c_str(), request.multiple ? 1 : 0) == 0) {
        return outcome;
    }
    outcome.paths = workspace.storeFiles(FileSource::Picked);
    if (!request.multiple && outcome.paths.size() > 1) {
        outcome.paths.resize(1);
    }
    outcome.confirmed = !outcome.paths.empty();
    // The browser's picker tells no filter: the one it was opened with stays.
    outcome.filterIndex = request.filterIndex;
    return outcome;
}

// The output goes into the workspace under the name the person gave; the workspace hands
// it over once the build has written it.
ChooserOutcome RunSave(Workspace& workspace, const ChooserRequest& request) {
    ChooserOutcome outcome;
    const std::string accept = AcceptList(request);
    const std::string extension = accept.substr(0, accept.find(','));
    char* answer = JsAskSaveName(request.initialName.c_str(), extension.c_str());
    if (answer == nullptr) {
        return outcome;
    }
    std::string name(answer);
    std::free(answer);
    name.erase(0, base::FileNameStart(name));
    if (name.empty()) {
        return outcome;
    }
    const std::string folder =
        request.initialDirectory.empty() ? workspace.folder() : request.initialDirectory;
    const std::string path = base::JoinPath(folder, name);
    workspace.expectOutput(path, extension);
    outcome.confirmed = true;
    outcome.paths.push_back(path);
    outcome.filterIndex = request.filterIndex;
    return outcome;
}

}  // namespace

void RunMessageBox(const MessageBoxRequest& request) {
    JsMessageBox(request.caption.c_str(), request.text.c_str(), IconName(request.type));
}

ChooserOutcome RunChooser(Workspace& workspace, const ChooserRequest& request) {
    return request.mode == ChooserRequest::Mode::Save ? RunSave(workspace, request)
                                                      : RunOpen(workspace, request);
}

}  // namespace platform::web
