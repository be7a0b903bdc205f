// The dialog host: a modal dialog made from a template, its message map, focus, keys, close,
// posted messages, message boxes and the entry points for a person's actions. The same code
// runs under the real window and in tests; a Host only shows and asks.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog_template.h"
#include "platform/messages.h"

namespace platform {

class Application;
class Dialog;
class Host;

// One entry of a message map: a message, for WM_COMMAND and WM_NOTIFY also a notification
// code and a control identifier, and its handler.
struct MessageMapEntry {
    MessageId message;
    int code = 0;
    int controlId = 0;
    void (*handler)(Dialog&, Message&) = nullptr;
};

// Adapts a member handler of a dialog class, taking nothing or the Message, to an entry.
template <auto Member>
void Invoke(Dialog& dialog, Message& message);

enum class Key { Enter, Escape, Tab, ShiftTab, Up, Down, Help };

class Dialog {
  public:
    explicit Dialog(const DialogTemplate& dialogTemplate, Dialog* parent = nullptr);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Opens the dialog on the host, runs it until it ends and returns the ending result.
    int DoModal(Host& host);
    // The first half of DoModal, for hosts that drive the dialog step by step (tests):
    // makes the window, runs OnInitDialog and shows it.
    void open(Host& host);
    bool isEnded() const { return ended_; }
    int result() const { return result_; }
    void EndDialog(int result);

    // Overridables.
    virtual std::span<const MessageMapEntry> GetMessageMap() const { return {}; }
    virtual bool OnInitDialog() { return true; }
    // WM_COMMAND: looks the command up in the map, then in the application's; IDCANCEL (and
    // IDOK) without an entry end the dialog with that result.
    virtual bool OnCommand(std::uintptr_t wParam, std::intptr_t lParam);

    // Default processing of the message being handled: WM_CLOSE becomes the cancel command,
    // WM_SYSCOMMAND SC_CLOSE becomes WM_CLOSE, painting is the host's.
    void Default();

    // Sends a message to the dialog now; posts one to run after the current handler returns.
    std::intptr_t SendMessage(Message message);
    void PostMessage(MessageId id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    // Runs what was posted, first posted first; a host calls it from its loop. Called while a
    // handler runs it does nothing; once the dialog has ended, what is left is dropped.
    void deliverPostedMessages();
    bool hasPostedMessages() const { return !posted_.empty(); }

    // The window.
    void SetWindowText(std::string_view text);
    const std::string& GetWindowText() const { return title_; }
    void SetIcon(IconHandle icon, bool big);
    IconHandle bigIcon() const { return bigIcon_; }
    IconHandle LoadIcon(int resourceId) const;
    Rect GetWindowRect() const;  // outer rectangle, frame included, screen coordinates
    Rect GetClientRect() const;
    void MoveWindow(int x, int y, int width, int height, bool repaint);
    bool IsIconic() const;
    void eraseIconBackground();                    // WM_ICONERASEBKGND on a paint context
    void DrawIcon(int x, int y, IconHandle icon);  // draws on the minimized window

    // A modal message box; returns when it is closed. A null caption shows the
    // application's name.
    int MessageBox(std::string_view text, const char* caption, unsigned type);

    // Controls by identifier (nullptr when there is none, or when the kind differs).
    Control* GetDlgItem(int id) const;
    template <class T>
    T* item(int id) const {
        return dynamic_cast<T*>(GetDlgItem(id));
    }
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    const DialogTemplate& dialogTemplate() const { return template_; }

    // The keyboard focus: a control identifier, or 0 for none.
    int focus() const { return focus_; }
    void setFocus(int controlId);

    Host& host() const { return *host_; }
    bool isOpen() const { return host_ != nullptr && !ended_; }

    // A person's actions. Hosts call these; each runs the dialog's reaction to its end.
    // Input is ignored while a message box or chooser of this dialog is open, while the
    // dialog is not open, and on disabled controls. Every action on a control first gives it
    // the focus (an edit that loses it reports EN_KILLFOCUS), except an up-down arrow press,
    // which leaves the focus where it was; statics and frames never take it.
    void personClick(int controlId);  // button, check box, radio
    // A click into a list at row `index` (or an arrow key); an index past the rows, or -1,
    // is a click below the last row.
    void personSelect(int listId, int index);
    // The second press of a double click, after its first one was a personSelect.
    void personDoubleClick(int listId);
    void personFocus(int controlId);                        // a click into a control (edits)
    void personType(int editId, std::string_view text);     // types at the end of the text
    void personSetText(int editId, std::string_view text);  // the widget's text after an edit
    void personKey(Key key);
    void personUpDown(int upDownId, bool up);
    void personCloseBox();
    void personDrop(int controlId, std::vector<std::string> paths);

    // Marks a modal child (message box, chooser) open or closed; input is ignored meanwhile.
    class ModalScope {
      public:
        explicit ModalScope(Dialog& dialog);
        ~ModalScope();
        ModalScope(const ModalScope&) = delete;
        ModalScope& operator=(const ModalScope&) = delete;

      private:
        Dialog& dialog_;
    };
    bool inModal() const { return modalDepth_ > 0; }

    Dialog* parent() const { return parent_; }
    // The application whose main window this is, which takes the commands the map does not.
    Application* application() const { return application_; }

  private:
    friend class Application;
    friend class Control;
    class Handling;
    bool acceptsInput(int controlId) const;
    void dispatch(Message& message);
    void command(int controlId, int code);
    void moveFocus(int controlId);
    int nextTabStop(int from, int step) const;

    const DialogTemplate& template_;
    Dialog* parent_;
    Application* application_ = nullptr;
    Host* host_ = nullptr;
    std::vector<std::unique_ptr<Control>> controls_;
    std::string title_;
    IconHandle bigIcon_ = 0;
    int focus_ = 0;
    bool ended_ = false;
    int result_ = 0;
    int modalDepth_ = 0;
    std::vector<Message*> current_;  // messages being handled, innermost last
    std::deque<Message> posted_;
};

template <auto Member>
void Invoke(Dialog& dialog, Message& message) {
    auto call = [&]<class D, class R, class... A>(R (D::*)(A...)) {
        D& self = static_cast<D&>(dialog);
        if constexpr (sizeof...(A) == 0) {
            if constexpr (std::is_void_v<R>) {
                (self.*Member)();
            } else {
                message.result = static_cast<std::intptr_t>((self.*Member)());
            }
        } else {
            (self.*Member)(message);
        }
    };
    call(Member);
}

}  // namespace platform
