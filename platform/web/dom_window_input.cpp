// A person's actions on the page, taken from the queue one at a time and handed to the layer,
// and what follows each: the messages it posted delivered, the elements shown as the layer has
// them, the workspace written back. The loop waits on the page without blocking it.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dom_window.h"
#include "platform/window_host.h"
#include "workspace.h"

namespace platform::web {
namespace {

// The kinds of action dom_glue.js queues.
enum Action { kClick = 1, kListPress, kFocus, kEdit, kKey, kArrow, kClose, kDrop };
// The keys it passes on.
enum KeyCode {
    kEnter = 1,
    kEscape,
    kTab,
    kShiftTab,
    kUp,
    kDown,
    kHelp,
    kHome,
    kEnd,
    kPageUp,
    kPageDown,
    kSpace
};

// clang-format off
EM_ASYNC_JS(int, JsNextAction, (), {
    return await Module.pellicorDom.next();
});
EM_JS(int, JsActionNumber, (const char* field), {
    var value = Module.pellicorDom.current[UTF8ToString(field)];
    return value === true ? 1 : value === false || value === undefined ? 0 : value | 0;
});
EM_JS(char*, JsActionText, (const char* field), {
    var value = Module.pellicorDom.current[UTF8ToString(field)] || "";
    var size = lengthBytesUTF8(value) + 1;
    var bytes = _malloc(size);
    stringToUTF8(value, bytes, size);
    return bytes;
});
EM_JS(void, JsSetEditValue, (int index, const char* text, const char* caretText), {
    Module.pellicorDom.setEditValue(index, UTF8ToString(text), UTF8ToString(caretText));
});
EM_JS(void, JsRestoreEdit, (int index), {
    Module.pellicorDom.restoreEdit(index);
});
EM_JS(int, JsListRowsShown, (int index), {
    return Module.pellicorDom.listRowsShown(index);
});
// clang-format on

std::string ActionText(const char* field) {
    char* bytes = JsActionText(field);
    std::string text(bytes);
    std::free(bytes);
    return text;
}

bool ContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

void DomWindow::runModal() {
    while (dialog_ != nullptr && !dialog_->isEnded()) {
        handleNext(JsNextAction());
    }
}

void DomWindow::handleNext(int kind) {
    const int index = JsActionNumber("index");
    const auto& controls = dialog_->controls();
    const int id = index >= 0 && index < static_cast<int>(controls.size())
                       ? controls[static_cast<std::size_t>(index)]->id()
                       : 0;
    ++depth_;
    switch (kind) {
        case kClick:
            dialog_->personClick(id);
            break;
        case kListPress:
            OnListPress(index, JsActionNumber("row"), JsActionNumber("second") != 0);
            break;
        case kFocus:
            dialog_->personFocus(id);
            break;
        case kEdit:
            OnEditInput(index);
            break;
        case kKey:
            OnKey(JsActionNumber("key"), index);
            break;
        case kArrow:
            dialog_->personUpDown(id, JsActionNumber("up") != 0);
            break;
        case kClose:
            dialog_->personCloseBox();
            break;
        case kDrop:
            OnDrop(index);
            break;
        default:
            break;
    }
    --depth_;
    afterAction();
}

// As after a message loop's turn: what was posted runs, the page shows the layer's focus and
// selection again (the browser may have moved either), and the workspace is written back.
void DomWindow::afterAction() {
    DeliverPostedWhenIdle(dialog_, depth_);
    mirrorFocus();
    workspace_.afterAction();
}

// The second press of a double click is the double click's alone, as on the native list.
void DomWindow::OnListPress(int index, int row, bool second) {
    const int id = dialog_->controls()[static_cast<std::size_t>(index)]->id();
    if (second) {
        dialog_->personDoubleClick(id);
    } else {
        dialog_->personSelect(id, row);
    }
}

void DomWindow::OnKey(int key, int index) {
    switch (key) {
        case kEnter:
            dialog_->personKey(Key::Enter);
            return;
        case kEscape:
            dialog_->personKey(Key::Escape);
            return;
        case kTab:
            dialog_->personKey(Key::Tab);
            return;
        case kShiftTab:
            dialog_->personKey(Key::ShiftTab);
            return;
        case kHelp:
            dialog_->personKey(Key::Help);
            return;
        case kUp:
            dialog_->personKey(Key::Up);
            return;
        case kDown:
            dialog_->personKey(Key::Down);
            return;
        default:
            break;
    }
    const int focus = dialog_->focus();
    Control* focused = focus != 0 ? dialog_->GetDlgItem(focus) : nullptr;
    if (focused == nullptr) {
        return;
    }
    if (key == kSpace) {
        if (focused->kind() == ControlKind::CheckBox ||
            focused->kind() == ControlKind::RadioButton) {
            dialog_->personClick(focus);
        }
        return;
    }
    // Home, End and the page keys go where the native list takes them, a page less one row.
    auto* list = dynamic_cast<ListBox*>(focused);
    if (list == nullptr || list->getCount() == 0) {
        return;
    }
    const int count = list->getCount();
    const int current = std::max(list->getCurSel(), 0);
    const int page = std::max(JsListRowsShown(index), 1);
    int row = 0;
    switch (key) {
        case kHome:
            row = 0;
            break;
        case kEnd:
            row = count - 1;
            break;
        case kPageUp:
            row = std::max(current - page + 1, 0);
            break;
        case kPageDown:
            row = std::min(current + page - 1, count - 1);
            break;
        default:
            return;
    }
    dialog_->personSelect(focus, row);
}

// Every change of a person's, typed, pasted or dropped, arrives after the fact: what it
// inserted passes the same filter as a typed key, and what the filter refuses is taken out
// again, the text and its selection as they were.
void DomWindow::OnEditInput(int index) {
    const auto* edit =
        dynamic_cast<const Edit*>(dialog_->controls()[static_cast<std::size_t>(index)].get());
    if (edit == nullptr) {
        return;
    }
    const std::string old = ActionText("old");
    std::string value = ActionText("text");
    std::size_t prefix = 0;
    while (prefix < old.size() && prefix < value.size() && old[prefix] == value[prefix]) {
        ++prefix;
    }
    while (prefix > 0 && ((prefix < old.size() && ContinuationByte(old[prefix])) ||
                          (prefix < value.size() && ContinuationByte(value[prefix])))) {
        --prefix;
    }
    std::size_t suffix = 0;
    while (suffix < old.size() - prefix && suffix < value.size() - prefix &&
           old[old.size() - 1 - suffix] == value[value.size() - 1 - suffix]) {
        ++suffix;
    }
    while (suffix > 0 && ContinuationByte(old[old.size() - suffix])) {
        --suffix;
    }
    const std::string inserted = value.substr(prefix, value.size() - prefix - suffix);
    if (!inserted.empty()) {
        const std::string kept = old.substr(0, prefix) + old.substr(old.size() - suffix);
        const std::string accepted = edit->acceptedInsertion(kept, inserted);
        if (accepted.empty()) {
            JsRestoreEdit(index);
            return;
        }
        if (accepted != inserted) {
            const std::string before = old.substr(0, prefix) + accepted;
            value = before + old.substr(old.size() - suffix);
            JsSetEditValue(index, value.c_str(), before.c_str());
        }
    }
    dialog_->personSetText(edit->id(), value);
}

// The dropped files are copied into the workspace first, in the order they arrived, so that
// the list names files the program can open again on the next visit.
void DomWindow::OnDrop(int index) {
    const int id = dialog_->controls()[static_cast<std::size_t>(index)]->id();
    std::vector<std::string> paths = workspace_.storeFiles(FileSource::Dropped);
    if (!paths.empty()) {
        dialog_->personDrop(id, std::move(paths));
    }
}

}  // namespace platform::web
