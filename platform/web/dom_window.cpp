// The dialog's elements made from the template, in the template's order, and the layer's
// changes shown on them.
#include "dom_window.h"

#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "accessible_names.h"
#include "res/icon_pixels.h"

namespace platform::web {
namespace {

// clang-format off
EM_JS(void, JsCreateWindow, (int left, int top, int right, int bottom), {
    Module.pellicorDom.createWindow(left, top, right, bottom);
});
// The index is the control's place in the dialog's control list. Later calls name the element by
// it alone, so it must stay the same for the window's lifetime.
EM_JS(void, JsAddControl, (int index, int id, const char* kind, int x, int y, int w, int h,
                           const char* text, int tabStop, int flags), {
    Module.pellicorDom.addControl(index, id, UTF8ToString(kind), x, y, w, h, UTF8ToString(text),
                                  tabStop !== 0, flags);
});
EM_JS(void, JsSetName, (int index, const char* name), {
    Module.pellicorDom.setName(index, UTF8ToString(name));
});
EM_JS(void, JsSetText, (int index, const char* text), {
    Module.pellicorDom.setText(index, UTF8ToString(text));
});
EM_JS(void, JsSetEnabled, (int index, int on), {
    Module.pellicorDom.setEnabled(index, on !== 0);
});
EM_JS(void, JsSetChecked, (int index, int on), {
    Module.pellicorDom.setChecked(index, on !== 0);
});
// The pixels are passed as a view into the program's memory, not as a copy, and the caller's
// buffer is freed soon after. The page has to use them before this call returns. A 16 x 16 picture
// spans 1024 bytes.
EM_JS(void, JsSetImage, (int index, const std::uint8_t* rgba, int width, int height), {
    Module.pellicorDom.setImage(index, HEAPU8.subarray(rgba, rgba + width * height * 4), width,
                                height);
});
EM_JS(void, JsSetWindowIcon, (const std::uint8_t* rgba, int width, int height), {
    Module.pellicorDom.setWindowIcon(HEAPU8.subarray(rgba, rgba + width * height * 4), width,
                                     height);
});
EM_JS(void, JsListInsert, (int index, int row, const char* text), {
    Module.pellicorDom.listInsert(index, row, UTF8ToString(text));
});
EM_JS(void, JsListDelete, (int index, int row), {
    Module.pellicorDom.listDelete(index, row);
});
EM_JS(void, JsListReset, (int index), {
    Module.pellicorDom.listReset(index);
});
EM_JS(void, JsListSelect, (int index, int row, int scroll), {
    Module.pellicorDom.listSelect(index, row, scroll !== 0);
});
EM_JS(void, JsFocus, (int index), {
    Module.pellicorDom.focus(index);
});
EM_JS(void, JsSetClientSize, (int width, int height), {
    Module.pellicorDom.setClientSize(width, height);
});
EM_JS(void, JsSetTitle, (const char* text), {
    Module.pellicorDom.setTitle(UTF8ToString(text));
});
EM_JS(void, JsShow, (int on), {
    Module.pellicorDom.show(on !== 0);
});
// clang-format on

const char* KindName(ControlKind kind) {
    // There is no default case, so a compiler can warn when a new kind is left out. At run time
    // such a kind would be shown as static.
    switch (kind) {
        case ControlKind::ListBox:
            return "list";
        case ControlKind::PushButton:
            return "button";
        case ControlKind::CheckBox:
            return "check";
        case ControlKind::RadioButton:
            return "radio";
        case ControlKind::Edit:
            return "edit";
        case ControlKind::GroupBox:
            return "group";
        case ControlKind::UpDown:
            return "updown";
        case ControlKind::Static:
            break;
    }
    return "static";
}

// The XPM colours as the canvas takes them: red, green, blue, alpha.
std::vector<std::uint8_t> Rgba(const res::IconPixels& image) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(image.argb.size() * 4);
    // Each pixel holds alpha in its top byte, then red, green and blue. 0xFF102030 becomes the
    // bytes 10 20 30 FF, whatever the machine's byte order.
    for (const std::uint32_t argb : image.argb) {
        bytes.push_back(static_cast<std::uint8_t>(argb >> 16));
        bytes.push_back(static_cast<std::uint8_t>(argb >> 8));
        bytes.push_back(static_cast<std::uint8_t>(argb));
        bytes.push_back(static_cast<std::uint8_t>(argb >> 24));
    }
    return bytes;
}

Rect PixelRect(const ControlSpec& spec) {
    // The right and bottom edges are converted from the sums, not from width and height alone. A
    // control ending at unit 50 and a neighbour starting at 50 then get the same pixel edge, with
    // no gap or overlap from rounding.
    return Rect{DialogUnitsToPixelsX(spec.x), DialogUnitsToPixelsY(spec.y),
                DialogUnitsToPixelsX(spec.x + spec.width),
                DialogUnitsToPixelsY(spec.y + spec.height)};
}

constexpr int kWindowLeft = 0;
constexpr int kWindowTop = 0;

}  // namespace

DomWindow::DomWindow(Dialog& dialog, Workspace& workspace)
    : dialog_(&dialog), workspace_(workspace) {
    JsCreateWindow(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom);
    const DialogTemplate& dialogTemplate = dialog.dialogTemplate();
    const int width = DialogUnitsToPixelsX(dialogTemplate.width);
    const int height = DialogUnitsToPixelsY(dialogTemplate.height);
    // A client area of 300 x 200 gives an outer rectangle of 306 x 229: 3 pixels on the left,
    // right and bottom, and 26 on top.
    outer_ = Rect{kWindowLeft, kWindowTop, kWindowLeft + kFrameLeft + width + kFrameRight,
                  kWindowTop + kFrameTop + height + kFrameBottom};
    JsSetClientSize(width, height);
    const auto& controls = dialog.controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Control& control = *controls[i];
        const Rect place = PixelRect(control.spec());
        int flags = 0;
        if (control.hasStyle(ES_NUMBER)) {
            flags |= 1;
        }
        if (control.hasStyle(SS_RIGHT)) {
            flags |= 2;
        }
        // The arrows have no text to show. The copy into a string also supplies the closing null
        // that c_str needs and a string_view does not promise.
        const std::string text(control.kind() == ControlKind::UpDown ? std::string_view{}
                                                                     : control.spec().text);
        JsAddControl(static_cast<int>(i), control.id(), KindName(control.kind()), place.left,
                     place.top, place.width(), place.height(), text.c_str(),
                     control.hasStyle(WS_TABSTOP) ? 1 : 0, flags);
        const std::string name(AccessibleName(control.id()));
        if (!name.empty()) {
            JsSetName(static_cast<int>(i), name.c_str());
        }
        // The element was made from the template. This brings it to the control's present state,
        // which may have changed before the window existed.
        showAll(static_cast<int>(i));
    }
    mirrorTitle();
    mirrorIcon();
}

DomWindow::~DomWindow() {
    JsShow(0);
}

// Finds the control by address, not by identifier, so controls sharing an identifier stay apart.
// The result is -1 for a control that is not in this dialog.
int DomWindow::indexOf(const Control& control) const {
    const auto& controls = dialog_->controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].get() == &control) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void DomWindow::showAll(int index) {
    const Control& control = *dialog_->controls()[static_cast<std::size_t>(index)];
    if (control.kind() != ControlKind::ListBox && control.kind() != ControlKind::UpDown) {
        JsSetText(index, control.GetWindowText().c_str());
    }
    JsSetEnabled(index, control.isEnabled() ? 1 : 0);
    if (const auto* box = dynamic_cast<const CheckBox*>(&control)) {
        JsSetChecked(index, box->getCheck());
    }
    if (const auto* button = dynamic_cast<const Button*>(&control)) {
        showImage(index, button->image());
    }
    if (const auto* list = dynamic_cast<const ListBox*>(&control)) {
        // The rows are cleared first, so a repeated call does not double them. They go in from the
        // top down, and the selection comes last because it names a row that must exist by then.
        JsListReset(index);
        for (int row = 0; row < list->getCount(); ++row) {
            JsListInsert(index, row, list->getText(row).c_str());
        }
        showSelection(index, false);
    }
}

void DomWindow::showSelection(int index, bool scroll) {
    // The cast to a reference throws if the control is not a list, so callers check the kind
    // first.
    const auto& list =
        dynamic_cast<const ListBox&>(*dialog_->controls()[static_cast<std::size_t>(index)]);
    JsListSelect(index, list.getCurSel(), scroll ? 1 : 0);
}

// The button icons carry their picture in the top-left 16 x 16 of a 32 x 32 image, which is
// what a button of the template's size shows of it.
void DomWindow::showImage(int index, IconHandle icon) {
    // No icon is shown as an empty picture, which also takes away the one set before.
    if (icon == 0) {
        JsSetImage(index, nullptr, 0, 0);
        return;
    }
    const res::IconPixels image = res::TopLeft(res::LoadIconPixels(icon, false), 16);
    const std::vector<std::uint8_t> rgba = Rgba(image);
    JsSetImage(index, rgba.data(), image.width, image.height);
}

void DomWindow::mirrorControl(const Control& control, ControlChange change) {
    const int index = indexOf(control);
    if (index < 0) {
        return;
    }
    // Null for a control that is not a list. The cases that read rows or the selection depend on
    // this check.
    const auto* list = dynamic_cast<const ListBox*>(&control);
    switch (change.kind) {
        case ControlChange::Text:
            if (control.kind() != ControlKind::UpDown) {
                JsSetText(index, control.GetWindowText().c_str());
            }
            break;
        case ControlChange::Enabled:
            JsSetEnabled(index, control.isEnabled() ? 1 : 0);
            break;
        case ControlChange::Check:
            if (const auto* box = dynamic_cast<const CheckBox*>(&control)) {
                JsSetChecked(index, box->getCheck());
            }
            break;
        case ControlChange::Image:
            if (const auto* button = dynamic_cast<const Button*>(&control)) {
                showImage(index, button->image());
            }
            break;
        case ControlChange::ListInserted:
            if (list != nullptr) {
                // The text is read back from the layer, so this must run after the row is in the
                // list and before another change moves it. The selection is sent again because its
                // row number may have shifted, without scrolling the list under the person.
                JsListInsert(index, change.index, list->getText(change.index).c_str());
                showSelection(index, false);
            }
            break;
        case ControlChange::ListDeleted:
            if (list != nullptr) {
                JsListDelete(index, change.index);
                showSelection(index, false);
            }
            break;
        case ControlChange::ListReset:
            JsListReset(index);
            break;
        case ControlChange::Selection:
            if (list != nullptr) {
                // Here the selection itself changed, so the list may scroll to bring the row into
                // view.
                showSelection(index, true);
            }
            break;
        case ControlChange::Position:
            break;  // the arrows show no position
    }
}

void DomWindow::mirrorTitle() {
    JsSetTitle(dialog_->GetWindowText().c_str());
}

void DomWindow::mirrorIcon() {
    const IconHandle icon = dialog_->bigIcon();
    if (icon == 0) {
        return;
    }
    // The title bar shows the small picture, as a desktop's title bar does.
    res::IconPixels image = res::LoadIconPixels(icon, true);
    // An icon without a small picture falls back to its large one.
    if (image.argb.empty()) {
        image = res::LoadIconPixels(icon, false);
    }
    const std::vector<std::uint8_t> rgba = Rgba(image);
    JsSetWindowIcon(rgba.data(), image.width, image.height);
}

void DomWindow::mirrorFocus() {
    // A focus of 0 means that no control has it, and the page is then given -1.
    const int focus = dialog_->focus();
    const Control* control = focus != 0 ? dialog_->GetDlgItem(focus) : nullptr;
    JsFocus(control != nullptr ? indexOf(*control) : -1);
}

void DomWindow::showFirstTime() {
    // The window is shown before the focus is set, because a browser ignores focus on an element
    // that is not displayed.
    JsShow(1);
    mirrorFocus();
}

Rect DomWindow::outerRect() const {
    return outer_;
}

Rect DomWindow::innerRect() const {
    return Rect{0, 0, outer_.width() - kFrameLeft - kFrameRight,
                outer_.height() - kFrameTop - kFrameBottom};
}

// The page places the window itself; only its size follows the layer.
void DomWindow::moveOuter(const Rect& outer) {
    // Stored first, because innerRect works from outer_. An outer size of 400 x 300 gives the page
    // a client area of 394 x 271.
    outer_ = outer;
    const Rect inner = innerRect();
    JsSetClientSize(inner.width(), inner.height());
}

}  // namespace platform::web
