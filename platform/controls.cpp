// The controls' own state and the rules that keep it consistent (selection, limits, marks).
#include "platform/controls.h"

#include "base/utf8.h"
#include "platform/dialog.h"
#include "platform/host.h"

namespace platform {
namespace {

bool IsDigit(char byte) {
    return byte >= '0' && byte <= '9';
}

}  // namespace

Control::Control(Dialog& owner, const ControlSpec& spec)
    : owner_(owner), spec_(spec), text_(spec.text) {}

void Control::notifyHost(ControlChange change) const {
    // Callers change their state first, so the host sees the new value when it reads the control.
    // Without a host the change simply stands.
    if (owner_.host_ != nullptr) {
        owner_.host_->controlChanged(owner_, *this, change);
    }
}

void Control::EnableWindow(bool enable) {
    enabled_ = enable;
    notifyHost({ControlChange::Enabled});
}

void Control::SetWindowText(std::string_view text) {
    text_.assign(text);
    notifyHost({ControlChange::Text});
}

void Control::SetFocus() {
    owner_.setFocus(id());
}

void Button::setImage(IconHandle icon) {
    image_ = icon;
    notifyHost({ControlChange::Image});
}

void CheckBox::setCheck(int state) {
    // Any non-zero state counts as checked.
    checked_ = state != 0;
    notifyHost({ControlChange::Check});
}

void Edit::limitText(std::size_t maxBytes) {
    // Text already in the field is not cut; the limit acts on later insertions, and 0 means none.
    limit_ = maxBytes;
}

std::string Edit::acceptedInsertion(std::string_view kept, std::string_view inserted) const {
    if (digitsOnly()) {
        for (char byte : inserted) {
            // One byte that is not a digit refuses the whole insertion.
            if (!IsDigit(byte)) {
                return {};
            }
        }
    }
    if (limit_ == 0 || kept.size() + inserted.size() <= limit_) {
        return std::string(inserted);
    }
    // The comparison keeps the unsigned subtraction from wrapping when the kept text is already
    // over the limit.
    std::size_t fits = kept.size() < limit_ ? limit_ - kept.size() : 0;
    // A character that does not fit whole is left out whole.
    while (fits > 0 && base::IsUtf8Continuation(inserted[fits])) {
        --fits;
    }
    return std::string(inserted.substr(0, fits));
}

int ListBox::addString(std::string_view text) {
    return insertString(-1, text);
}

int ListBox::insertString(int index, std::string_view text) {
    const int count = getCount();
    if (index == -1) {
        index = count;
    }
    if (index < 0 || index > count) {
        return -1;
    }
    // The row is in place before the host hears of it, and the selection is corrected and
    // announced afterwards.
    items_.insert(items_.begin() + index, Item{std::string(text), 0});
    notifyHost({ControlChange::ListInserted, index});
    // Inserting at the selected row pushes that row down, so the selection follows it.
    if (selection_ >= index) {
        ++selection_;
        notifyHost({ControlChange::Selection});
    }
    return index;
}

int ListBox::deleteString(int index) {
    if (index < 0 || index >= getCount()) {
        return -1;
    }
    items_.erase(items_.begin() + index);
    notifyHost({ControlChange::ListDeleted, index});
    // Deleting the selected row leaves nothing selected; deleting one above it moves the index so
    // that the same row stays selected.
    if (selection_ == index) {
        selection_ = -1;
        notifyHost({ControlChange::Selection});
    } else if (selection_ > index) {
        --selection_;
        notifyHost({ControlChange::Selection});
    }
    return getCount();
}

void ListBox::resetContent() {
    items_.clear();
    // The selection goes without a notice of its own; ListReset is the only one sent.
    selection_ = -1;
    notifyHost({ControlChange::ListReset});
}

int ListBox::setCurSel(int index) {
    // -1 is accepted and clears the selection, so a return of -1 means either that or a refused
    // index.
    if (index < -1 || index >= getCount()) {
        return -1;
    }
    selection_ = index;
    notifyHost({ControlChange::Selection});
    return selection_;
}

std::uintptr_t ListBox::getItemData(int index) const {
    if (index < 0 || index >= getCount()) {
        // New rows also hold 0, so the result does not tell a bad index from unset data.
        return 0;
    }
    return items_[static_cast<std::size_t>(index)].data;
}

void ListBox::setItemData(int index, std::uintptr_t data) {
    if (index >= 0 && index < getCount()) {
        items_[static_cast<std::size_t>(index)].data = data;
    }
}

const std::string& ListBox::getText(int index) const {
    // Static, so that the returned reference stays valid. A real row's reference lasts only until
    // the list changes.
    static const std::string kNone;
    if (index < 0 || index >= getCount()) {
        return kNone;
    }
    return items_[static_cast<std::size_t>(index)].text;
}

}  // namespace platform
