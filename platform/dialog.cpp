// The dialog's life, its message map dispatch, default processing, posted messages, the
// window services it forwards to its host, and message boxes.
#include "platform/dialog.h"

#include "platform/application.h"
#include "platform/host.h"

namespace platform {
namespace {

// Builds a control object for each template entry, then handles messages along one path: dispatch
// receives a message directly, from SendMessage or from the posted queue, and finds its handler in
// the message map or falls back on default processing. While a message is handled it stands on the
// current_ stack, which Default, OnCommand and DeliverPostedMessages consult. EndDialog only
// records the outcome; the window goes when the host's loop returns to DoModal. Window services
// need host_, which Open sets; before that they keep local state, do nothing or return empty
// values.
std::unique_ptr<Control> MakeControl(Dialog& dialog, const ControlSpec& spec) {
    switch (spec.kind) {
        case ControlKind::PushButton:
            return std::make_unique<Button>(dialog, spec);
        case ControlKind::CheckBox:
            return std::make_unique<CheckBox>(dialog, spec);
        case ControlKind::RadioButton:
            return std::make_unique<RadioButton>(dialog, spec);
        case ControlKind::Edit:
            return std::make_unique<Edit>(dialog, spec);
        case ControlKind::ListBox:
            return std::make_unique<ListBox>(dialog, spec);
        case ControlKind::Static:
            return std::make_unique<Static>(dialog, spec);
        case ControlKind::GroupBox:
            return std::make_unique<GroupBox>(dialog, spec);
        case ControlKind::UpDown:
            return std::make_unique<UpDown>(dialog, spec);
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return std::make_unique<Static>(dialog, spec);
}

// WM_COMMAND and WM_NOTIFY entries name a code and a control; every other message matches
// by itself.
const MessageMapEntry* FindEntry(std::span<const MessageMapEntry> map, MessageId message, int code,
                                 int controlId) {
    const bool keyed = message == WM_COMMAND || message == WM_NOTIFY;
    for (const MessageMapEntry& entry : map) {
        // The first match wins, so an earlier entry hides a later one with the same key.
        if (entry.message == message &&
            (!keyed || (entry.code == code && entry.controlId == controlId))) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

// Keeps the message being handled on the stack that Default() looks at.
class Dialog::Handling {
  public:
    // Stores the message's address, so the message must outlive this object; declare it first, as
    // OnCommand does. Handlers nest, and the destructor pops in reverse order, on an exception
    // too.
    Handling(Dialog& dialog, Message& message) : dialog_(dialog) {
        dialog_.current_.push_back(&message);
    }
    ~Handling() { dialog_.current_.pop_back(); }
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;

  private:
    Dialog& dialog_;
};

// The dialog and its controls keep references into the template, so the template and its array of
// specs must outlive the dialog.
Dialog::Dialog(const DialogTemplate& dialogTemplate, Dialog* parent)
    : template_(dialogTemplate), parent_(parent) {
    controls_.reserve(dialogTemplate.controls.size());
    for (const ControlSpec& spec : dialogTemplate.controls) {
        controls_.push_back(MakeControl(*this, spec));
    }
}

Dialog::~Dialog() {
    if (application_ != nullptr) {
        application_->setMainWindow(nullptr);
    }
}

int Dialog::DoModal(Host& host) {
    open(host);
    host.runModalLoop(*this);
    host.destroyWindow(*this);
    return result_;
}

void Dialog::open(Host& host) {
    host_ = &host;
    ended_ = false;
    result_ = 0;
    host.createWindow(*this);
    if (OnInitDialog()) {
        const int first = nextTabStop(0, 1);
        if (first != 0) {
            moveFocus(first);
        }
    }
    host.showWindow(*this);
}

// The running handler continues after this call, but isOpen() is false from here on, so further
// input is ignored.
void Dialog::EndDialog(int result) {
    ended_ = true;
    result_ = result;
}

bool Dialog::OnCommand(std::uintptr_t wParam, std::intptr_t lParam) {
    const int id = CommandId(wParam);
    const int code = CommandCode(wParam);
    if (const MessageMapEntry* entry = FindEntry(GetMessageMap(), WM_COMMAND, code, id)) {
        Message* current = current_.empty() ? nullptr : current_.back();
        // When dispatch made the call, its message is already on the stack; reusing it lets the
        // handler's result reach the sender.
        if (current != nullptr && current->id == WM_COMMAND && current->wParam == wParam) {
            entry->handler(*this, *current);
        } else {
            // Called directly rather than from dispatch: give the handler a message of its own.
            Message message{WM_COMMAND, wParam, lParam};
            Handling handling(*this, message);
            entry->handler(*this, message);
        }
        return true;
    }
    // The application comes before the built-in ending, so it can claim IDOK or IDCANCEL for
    // itself. A command with a nonzero code and no map entry gets neither and returns false.
    if (code == 0 && application_ != nullptr && application_->OnCmdMsg(id)) {
        return true;
    }
    if (code == 0 && (id == IDCANCEL || id == IDOK)) {
        EndDialog(id);
        return true;
    }
    return false;
}

// WM_COMMAND goes through the virtual OnCommand, so a derived dialog can step in before the map.
// Only the other messages reach Default() by themselves; an unmatched WM_NOTIFY leaves its result
// untouched, which personUpDown reads as consent when it is 0.
void Dialog::dispatch(Message& message) {
    Handling handling(*this, message);
    const std::span<const MessageMapEntry> map = GetMessageMap();
    switch (message.id) {
        case WM_COMMAND:
            OnCommand(message.wParam, message.lParam);
            return;
        case WM_NOTIFY:
            if (const MessageMapEntry* entry = FindEntry(
                    map, WM_NOTIFY, CommandCode(message.wParam), CommandId(message.wParam))) {
                entry->handler(*this, message);
            }
            return;
        default:
            if (const MessageMapEntry* entry = FindEntry(map, message.id, 0, 0)) {
                entry->handler(*this, message);
            } else {
                Default();
            }
            return;
    }
}

void Dialog::Default() {
    if (current_.empty()) {
        return;
    }
    const Message& message = *current_.back();
    switch (message.id) {
        case WM_CLOSE:
            // Closing goes through the cancel command, so an IDCANCEL entry in the map can keep
            // the dialog open. The close box thus runs WM_SYSCOMMAND, WM_CLOSE, WM_COMMAND and,
            // without an entry, EndDialog(IDCANCEL).
            SendMessage(Message{WM_COMMAND, MakeCommandParam(IDCANCEL, 0)});
            break;
        case WM_SYSCOMMAND:
            // The low four bits of a system command are the system's own.
            if ((message.wParam & 0xFFF0u) == static_cast<std::uintptr_t>(SC_CLOSE)) {
                SendMessage(Message{WM_CLOSE});
            }
            break;
        default:
            break;
    }
}

// Works on its own copy, so the result comes back only as the return value.
std::intptr_t Dialog::SendMessage(Message message) {
    dispatch(message);
    return message.result;
}

void Dialog::PostMessage(MessageId id, std::uintptr_t wParam, std::intptr_t lParam) {
    posted_.push_back(Message{id, wParam, lParam});
    // The host is told after the message is queued, so it finds it there if it looks at once.
    // Without a host the message simply waits.
    if (host_ != nullptr) {
        host_->messagePosted(*this);
    }
}

void Dialog::deliverPostedMessages() {
    // Posted messages wait for the handler that is running to return.
    if (!current_.empty()) {
        return;
    }
    while (!posted_.empty()) {
        if (ended_) {
            // The window is gone: what is still queued for it is lost.
            posted_.clear();
            return;
        }
        Message message = posted_.front();
        posted_.pop_front();
        dispatch(message);
    }
}

void Dialog::SetWindowText(std::string_view text) {
    title_.assign(text);
    if (host_ != nullptr) {
        host_->titleChanged(*this);
    }
}

void Dialog::SetIcon(IconHandle icon, bool big) {
    if (!big) {
        return;  // the window shows its big icon only
    }
    bigIcon_ = icon;
    if (host_ != nullptr) {
        host_->iconChanged(*this);
    }
}

IconHandle Dialog::LoadIcon(int resourceId) const {
    return resourceId;
}

Rect Dialog::GetWindowRect() const {
    return host_ != nullptr ? host_->windowRect(*this) : Rect{};
}

Rect Dialog::GetClientRect() const {
    return host_ != nullptr ? host_->clientRect(*this) : Rect{};
}

void Dialog::MoveWindow(int x, int y, int width, int height, bool repaint) {
    if (host_ != nullptr) {
        // Rect takes edges, not a size: x 10, y 20, width 300, height 200 becomes {10, 20, 310,
        // 220}.
        host_->moveWindow(*this, Rect{x, y, x + width, y + height}, repaint);
    }
}

bool Dialog::IsIconic() const {
    return host_ != nullptr && host_->isIconic(*this);
}

void Dialog::eraseIconBackground() {
    if (host_ != nullptr) {
        host_->eraseIconBackground(*this);
    }
}

void Dialog::DrawIcon(int x, int y, IconHandle icon) {
    if (host_ != nullptr) {
        host_->drawIcon(*this, x, y, icon);
    }
}

// Returns 0 when there is no host and so nothing was shown.
int Dialog::MessageBox(std::string_view text, const char* caption, unsigned type) {
    if (host_ == nullptr) {
        return 0;
    }
    MessageBoxRequest request{std::string(text),
                              caption != nullptr ? std::string(caption) : host_->applicationName(),
                              type};
    // Must stay in place across the host's call, so that input to the dialog is ignored while the
    // box is open.
    ModalScope scope(*this);
    host_->showMessageBox(*this, request);
    return IDOK;
}

// Returns the first match in template order, so among controls sharing an identifier, such as -1,
// only the first can be reached.
Control* Dialog::GetDlgItem(int id) const {
    for (const auto& control : controls_) {
        if (control->id() == id) {
            return control.get();
        }
    }
    return nullptr;
}

// A count rather than a flag: with two scopes open the depth is 2, and closing one leaves 1, so
// input stays blocked.
Dialog::ModalScope::ModalScope(Dialog& dialog) : dialog_(dialog) {
    ++dialog_.modalDepth_;
}

Dialog::ModalScope::~ModalScope() {
    --dialog_.modalDepth_;
}

}  // namespace platform
