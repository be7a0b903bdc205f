// What the hosts with real windows (wx, Win32) do alike: the window each shows a dialog in
// (HostWindow), finding it and handing it the layer's changes, and finding the part of it that
// stands for a control. Window is the host's own window type; Holder is how the host holds one
// (a std::unique_ptr, or a plain pointer to a window its toolkit owns). The host makes and
// takes down its windows itself. No toolkit type in here.
#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dialog.h"
#include "platform/host.h"

namespace platform {

// Posted messages run from the host's loop once the handler that posted them has returned; a
// chooser or message box opened by that handler runs a loop of its own, which must not run
// them. depth: the window's count of actions under way, raised while they run, so that what
// they do is one action.
inline void DeliverPostedWhenIdle(Dialog* dialog, int& depth) {
    if (dialog == nullptr || depth > 0 || dialog->inModal()) {
        return;
    }
    while (dialog->hasPostedMessages() && !dialog->isEnded()) {
        ++depth;
        dialog->deliverPostedMessages();
        --depth;
    }
}

// One dialog shown in a real window: what every host's window does for WindowHost. The layer's
// changes are mirrored; the rectangles are in the layer's pixels (those of a 96-DPI screen).
template <class Window>
concept HostWindow = requires(Window& window, const Window& shown, const Control& control,
                              ControlChange change) {
    window.mirrorControl(control, change);
    window.mirrorTitle();
    window.mirrorIcon();
    window.mirrorFocus();
    window.messagePosted();
    window.showFirstTime();
    window.runModal();
    { shown.outerRect() } -> std::same_as<Rect>;
    { shown.innerRect() } -> std::same_as<Rect>;
};

// The part of a window that stands for the control with identifier id: none for 0 and -1, which
// name no control (no focus, any control). Part has a member control, the layer's control.
template <class Part>
Part* FindPartById(std::vector<Part>& parts, int id) {
    if (id == 0 || id == -1) {
        return nullptr;
    }
    for (Part& part : parts) {
        if (part.control->id() == id) {
            return &part;
        }
    }
    return nullptr;
}

template <HostWindow Window, class Holder = std::unique_ptr<Window>>
class WindowHost : public Host {
  public:
    explicit WindowHost(std::string applicationName)
        : applicationName_(std::move(applicationName)) {}

    std::string applicationName() const override { return applicationName_; }

    void showWindow(Dialog& dialog) override {
        with(dialog, [](Window& window) { window.showFirstTime(); });
    }
    void runModalLoop(Dialog& dialog) override {
        with(dialog, [](Window& window) { window.runModal(); });
    }

    void controlChanged(Dialog& dialog, const Control& control, ControlChange change) override {
        with(dialog, [&](Window& window) { window.mirrorControl(control, change); });
    }
    void titleChanged(Dialog& dialog) override {
        with(dialog, [](Window& window) { window.mirrorTitle(); });
    }
    void iconChanged(Dialog& dialog) override {
        with(dialog, [](Window& window) { window.mirrorIcon(); });
    }
    void focusChanged(Dialog& dialog) override {
        with(dialog, [](Window& window) { window.mirrorFocus(); });
    }
    void messagePosted(Dialog& dialog) override {
        with(dialog, [](Window& window) { window.messagePosted(); });
    }

    Rect windowRect(const Dialog& dialog) const override {
        const Window* window = find(dialog);
        return window != nullptr ? window->outerRect() : Rect{};
    }
    Rect clientRect(const Dialog& dialog) const override {
        const Window* window = find(dialog);
        return window != nullptr ? window->innerRect() : Rect{};
    }

  protected:
    // The dialog's window; nullptr before it is made and after it is taken down.
    Window* find(const Dialog& dialog) const {
        const auto found = windows_.find(&dialog);
        return found == windows_.end() ? nullptr : std::to_address(found->second);
    }
    template <class Call>
    void with(const Dialog& dialog, Call&& call) const {
        if (Window* window = find(dialog)) {
            call(*window);
        }
    }
    void keep(const Dialog& dialog, Holder window) { windows_[&dialog] = std::move(window); }
    // The window no longer found, for the host to take down; empty when there was none.
    Holder forget(const Dialog& dialog) {
        const auto found = windows_.find(&dialog);
        if (found == windows_.end()) {
            return Holder{};
        }
        Holder window = std::move(found->second);
        windows_.erase(found);
        return window;
    }

  private:
    std::string applicationName_;
    std::unordered_map<const Dialog*, Holder> windows_;
};

}  // namespace platform
