// The layer's state shown in the native controls: captions, check marks, list rows and the
// selection, button pictures, enabling, the title, the icon and the focus. Every change is made
// with notifications ignored: a program's change notifies nobody.
#include "dialog_window.h"

#include <algorithm>

#include "layer_view.h"
#include "text_utf16.h"

namespace platform::win32 {

void DialogWindow::mirrorControl(const Control& control, ControlChange change) {
    Child* child = find(control);
    if (child == nullptr) {
        return;
    }
    Mirroring mirroring(mirroring_);
    switch (change.kind) {
        case ControlChange::Text:
            showText(*child);
            break;
        case ControlChange::Enabled:
            EnableWindow(child->window, control.isEnabled() ? TRUE : FALSE);
            break;
        case ControlChange::Check:
            showCheck(*child);
            break;
        case ControlChange::Image:
            showImage(*child);
            break;
        case ControlChange::ListInserted:
        case ControlChange::ListDeleted:
        case ControlChange::ListReset:
            showList(*child, change);
            break;
        case ControlChange::Selection:
            showSelection(*child);
            break;
        case ControlChange::Position:
            break;  // the arrows show no position
    }
}

void DialogWindow::mirrorTitle() {
    if (dialog_ != nullptr) {
        SetWindowTextW(window_, Utf16(WindowTitle(*dialog_)).c_str());
    }
}

// The big icon only, as the dialog sets it; the system makes the small one from it.
void DialogWindow::mirrorIcon() {
    if (dialog_ == nullptr || dialog_->bigIcon() == 0) {
        return;
    }
    if (HICON icon = sizedIcon(dialog_->bigIcon(), 32)) {
        SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    }
}

void DialogWindow::mirrorFocus() {
    applyFocus();
}

std::optional<std::wstring> DialogWindow::shownCaption(const Control& control) {
    switch (control.kind()) {
        case ControlKind::ListBox:
        case ControlKind::UpDown:
            return std::nullopt;  // they show no caption
        case ControlKind::PushButton:
            if (LookOf(control).iconOnly) {
                return std::nullopt;
            }
            break;
        default:
            break;
    }
    return Utf16(ControlText(control));
}

void DialogWindow::showText(Child& child) {
    const Control& control = *child.control;
    const std::optional<std::wstring> shown = shownCaption(control);
    if (!shown) {
        return;
    }
    const std::wstring& text = *shown;
    if (control.kind() == ControlKind::Edit) {
        if (child.shownText == text) {
            return;
        }
        child.shownText = text;
    }
    SetWindowTextW(child.window, text.c_str());
}

void DialogWindow::showCheck(const Child& child) {
    const auto* box = dynamic_cast<const CheckBox*>(child.control);
    if (box == nullptr) {
        return;
    }
    const WPARAM state = box->getCheck() != 0 ? BST_CHECKED : BST_UNCHECKED;
    if (static_cast<WPARAM>(SendMessageW(child.window, BM_GETCHECK, 0, 0)) != state) {
        SendMessageW(child.window, BM_SETCHECK, state, 0);
    }
}

void DialogWindow::showList(const Child& child, ControlChange change) {
    const auto* box = dynamic_cast<const ListBox*>(child.control);
    if (box == nullptr) {
        return;
    }
    HWND list = child.window;
    const int count = box->getCount();
    const int shown = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    if (change.kind == ControlChange::ListInserted && change.index >= 0 && change.index < count &&
        shown == count - 1) {
        SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(change.index),
                     reinterpret_cast<LPARAM>(Utf16(box->getText(change.index)).c_str()));
    } else if (change.kind == ControlChange::ListDeleted && change.index >= 0 &&
               change.index <= count && shown == count + 1) {
        SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(change.index), 0);
    } else if (shown != 0 || count != 0) {
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        SendMessageW(list, LB_RESETCONTENT, 0, 0);
        for (int i = 0; i < count; ++i) {
            SendMessageW(list, LB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(Utf16(box->getText(i)).c_str()));
        }
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
    }
    showSelection(child);
}

void DialogWindow::showSelection(const Child& child) {
    const auto* box = dynamic_cast<const ListBox*>(child.control);
    if (box == nullptr) {
        return;
    }
    const int selection = box->getCurSel();
    const int shown = static_cast<int>(SendMessageW(child.window, LB_GETCOUNT, 0, 0));
    if (selection >= shown) {
        return;  // the layer reports the item's new place next
    }
    if (static_cast<int>(SendMessageW(child.window, LB_GETCURSEL, 0, 0)) != selection) {
        SendMessageW(child.window, LB_SETCURSEL, static_cast<WPARAM>(selection), 0);
    }
}

void DialogWindow::showImage(Child& child) {
    const auto* button = dynamic_cast<const Button*>(child.control);
    if (button == nullptr || button->image() == 0) {
        return;
    }
    const Picture* picture = buttonPicture(button->image());
    if (picture == nullptr) {
        return;
    }
    HICON icon = picture->icon;
    if (LookOf(*child.control).iconOnly) {
        SendMessageW(child.window, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
        return;
    }
    // A picture beside a text, given through an image list, whose margins place it: the
    // button draws an image set by BM_SETIMAGE against its text. Picture and text are centred
    // together, parted by the space a check box keeps between its box and its text (half the
    // width of a digit in the button's font), so that both grow with the font at every density.
    HIMAGELIST list =
        ImageList_Create(picture->width, picture->height, ILC_COLOR32 | ILC_MASK, 1, 0);
    if (list == nullptr || ImageList_AddIcon(list, icon) < 0) {
        if (list != nullptr) {
            ImageList_Destroy(list);
        }
        SendMessageW(child.window, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
        return;
    }
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(child.window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(child.window, text.data(), static_cast<int>(text.size()))));
    int digit = 0;
    SIZE textSize{};
    HDC context = GetDC(child.window);
    HGDIOBJ former = SelectObject(context, font_);
    if (!GetCharWidth32W(context, L'0', L'0', &digit)) {
        digit = scale(6);
    }
    GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &textSize);
    SelectObject(context, former);
    ReleaseDC(child.window, context);
    const int gap = std::max(1, digit / 2);
    // The label's room: the client area less the frame (2 pixels each side) and the text's own
    // margin of 1 pixel, as the button lays it out.
    RECT client{};
    GetClientRect(child.window, &client);
    const int room = client.right - client.left - 4 - 2;
    const int left = std::max(0, (room - picture->width - gap - static_cast<int>(textSize.cx)) / 2);
    // The text then follows the picture, left-aligned, rather than centred in what is left.
    const LONG_PTR style = GetWindowLongPtrW(child.window, GWL_STYLE);
    if ((style & BS_CENTER) != BS_LEFT) {
        SetWindowLongPtrW(child.window, GWL_STYLE, (style & ~BS_CENTER) | BS_LEFT);
    }
    BUTTON_IMAGELIST image{list, {left, 0, gap, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
    SendMessageW(child.window, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&image));
    InvalidateRect(child.window, nullptr, TRUE);
    if (child.image != nullptr) {
        ImageList_Destroy(child.image);
    }
    child.image = list;
}

// After each of a person's actions the native controls show the layer's state again, whether
// or not the layer took the action.
void DialogWindow::showVolatileState() {
    Mirroring mirroring(mirroring_);
    for (Child& child : children_) {
        switch (child.control->kind()) {
            case ControlKind::CheckBox:
            case ControlKind::RadioButton:
                showCheck(child);
                break;
            case ControlKind::ListBox:
                showSelection(child);
                break;
            case ControlKind::Edit:
                showText(child);
                break;
            default:
                break;
        }
    }
}

void DialogWindow::applyFocus() {
    if (dialog_ == nullptr) {
        return;
    }
    Child* child = findById(dialog_->focus());
    if (child == nullptr || GetFocus() == child->window) {
        return;
    }
    Mirroring mirroring(mirroring_);
    SetFocus(child->window);
}

}  // namespace platform::win32
