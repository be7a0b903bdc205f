// A host without a screen, for tests: it plays a person's actions on an open dialog, answers
// choosers and message boxes from queues and records what they were asked.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/host.h"

namespace platform {

// One DrawIcon call on the minimized window.
struct DrawnIcon {
    int x = 0;
    int y = 0;
    IconHandle icon = 0;
    bool operator==(const DrawnIcon&) const = default;
};

class ScriptedHost : public Host {
  public:
    explicit ScriptedHost(std::string applicationName = "pellicor");

    // Answers for the next choosers, in order. A chooser with no answer queued is cancelled.
    void queueChooser(ChooserOutcome outcome);
    void queueChooserCancel();
    // Called while a message box is open (after it was recorded), e.g. to change files.
    std::function<void(const MessageBoxRequest&)> onMessageBox;

    const std::vector<ChooserRequest>& chooserRequests() const { return chooserRequests_; }
    const std::vector<MessageBoxRequest>& messageBoxes() const { return messageBoxes_; }

    // A person's actions on the open dialog; posted messages run after each one, as the
    // message loop would.
    void click(int controlId);
    void select(int listId, int index);       // a click on a row; past the rows: below them
    void doubleClick(int listId, int index);  // both clicks, at the same place
    void focus(int controlId);
    void type(int editId, std::string_view text);
    void setText(int editId, std::string_view text);  // select all and type
    void key(Key key);
    void upDown(int upDownId, bool up);
    void closeBox();
    void drop(int controlId, std::vector<std::string> paths);
    void setIconic(bool iconic) { iconic_ = iconic; }

    Dialog& dialog() const { return *dialog_; }

    // What the window would show.
    Rect windowRect(const Dialog& dialog) const override;
    Rect clientRect(const Dialog& dialog) const override;
    bool isShown() const { return shown_; }
    const std::vector<DrawnIcon>& drawnIcons() const { return drawnIcons_; }
    int iconBackgroundErasures() const { return iconBackgroundErasures_; }

    // Host.
    std::string applicationName() const override { return applicationName_; }
    void createWindow(Dialog& dialog) override;
    void showWindow(Dialog& dialog) override;
    void runModalLoop(Dialog& dialog) override;
    void destroyWindow(Dialog& dialog) override;
    void controlChanged(Dialog&, const Control&, ControlChange) override {}
    void titleChanged(Dialog&) override {}
    void iconChanged(Dialog&) override {}
    void focusChanged(Dialog&) override {}
    void messagePosted(Dialog&) override {}
    void moveWindow(Dialog& dialog, const Rect& outer, bool repaint) override;
    bool isIconic(const Dialog&) const override { return iconic_; }
    void eraseIconBackground(Dialog&) override { ++iconBackgroundErasures_; }
    void drawIcon(Dialog& dialog, int x, int y, IconHandle icon) override;
    ChooserOutcome runChooser(Dialog& owner, const ChooserRequest& request) override;
    void showMessageBox(Dialog& owner, const MessageBoxRequest& request) override;

    // The frame a window manager would add around the client area.
    static constexpr int kFrameLeft = 4, kFrameTop = 24, kFrameRight = 4, kFrameBottom = 4;

  private:
    void afterAction();

    std::string applicationName_;
    Dialog* dialog_ = nullptr;
    Rect outer_;
    bool shown_ = false;
    bool iconic_ = false;
    std::deque<ChooserOutcome> chooserAnswers_;
    std::vector<ChooserRequest> chooserRequests_;
    std::vector<MessageBoxRequest> messageBoxes_;
    std::vector<DrawnIcon> drawnIcons_;
    int iconBackgroundErasures_ = 0;
};

}  // namespace platform
