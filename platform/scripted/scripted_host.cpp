// The host of the tests: a window that exists only as a rectangle, a person played by the
// test, and choosers and message boxes answered from queues.
#include "platform/scripted/scripted_host.h"

#include <utility>

namespace platform {
namespace {

// Plays a person's part against one dialog and records what the dialog shows in return.
// createWindow stores the dialog, and while that pointer is null an action does nothing. Each
// action passed on is followed by afterAction, so the messages it posted run before the test's
// next step. Choosers take their replies in order from a queue filled beforehand, while requests,
// message boxes and drawn icons are kept for the test to look at.
constexpr int kWindowLeft = 100;
constexpr int kWindowTop = 80;

}  // namespace

ScriptedHost::ScriptedHost(std::string applicationName)
    : applicationName_(std::move(applicationName)) {}

void ScriptedHost::queueChooser(ChooserOutcome outcome) {
    chooserAnswers_.push_back(std::move(outcome));
}

void ScriptedHost::queueChooserCancel() {
    // A default outcome stands for a cancel. It takes its own place in the queue, so the answers
    // after it still meet the right choosers.
    chooserAnswers_.push_back(ChooserOutcome{});
}

// What a message loop does between two of a person's actions.
void ScriptedHost::afterAction() {
    if (dialog_ != nullptr) {
        dialog_->deliverPostedMessages();
    }
}

void ScriptedHost::click(int controlId) {
    if (dialog_ != nullptr) {
        dialog_->personClick(controlId);
        afterAction();
    }
}

void ScriptedHost::select(int listId, int index) {
    if (dialog_ != nullptr) {
        dialog_->personSelect(listId, index);
        afterAction();
    }
}

void ScriptedHost::doubleClick(int listId, int index) {
    if (dialog_ != nullptr) {
        // The first press selects the row and its messages are delivered before the second press,
        // so the double click finds the dialog already settled on that row.
        dialog_->personSelect(listId, index);
        afterAction();
        dialog_->personDoubleClick(listId);
        afterAction();
    }
}

void ScriptedHost::focus(int controlId) {
    if (dialog_ != nullptr) {
        dialog_->personFocus(controlId);
        afterAction();
    }
}

void ScriptedHost::type(int editId, std::string_view text) {
    if (dialog_ != nullptr) {
        dialog_->personType(editId, text);
        afterAction();
    }
}

void ScriptedHost::setText(int editId, std::string_view text) {
    if (dialog_ == nullptr) {
        return;
    }
    // Selecting everything and typing: the new text passes the edit's filter as typing does.
    const auto* edit = dialog_->item<Edit>(editId);
    const std::string accepted =
        edit != nullptr ? edit->acceptedInsertion({}, text) : std::string();
    // An empty text is let through, as it clears the edit. A text the filter refuses whole only
    // moves the focus here, since passing on the empty result would wipe what the edit holds.
    if (text.empty() || !accepted.empty()) {
        dialog_->personSetText(editId, accepted);
    } else {
        dialog_->personFocus(editId);
    }
    afterAction();
}

void ScriptedHost::key(Key key) {
    if (dialog_ != nullptr) {
        dialog_->personKey(key);
        afterAction();
    }
}

void ScriptedHost::upDown(int upDownId, bool up) {
    if (dialog_ != nullptr) {
        dialog_->personUpDown(upDownId, up);
        afterAction();
    }
}

void ScriptedHost::closeBox() {
    if (dialog_ != nullptr) {
        dialog_->personCloseBox();
        afterAction();
    }
}

void ScriptedHost::drop(int controlId, std::vector<std::string> paths) {
    if (dialog_ != nullptr) {
        dialog_->personDrop(controlId, std::move(paths));
        afterAction();
    }
}

Rect ScriptedHost::windowRect(const Dialog&) const {
    return outer_;
}

Rect ScriptedHost::clientRect(const Dialog&) const {
    return Rect{0, 0, outer_.width() - kFrameLeft - kFrameRight,
                outer_.height() - kFrameTop - kFrameBottom};
}

void ScriptedHost::createWindow(Dialog& dialog) {
    dialog_ = &dialog;
    shown_ = false;
    const DialogTemplate& dialogTemplate = dialog.dialogTemplate();
    const int clientWidth = DialogUnitsToPixelsX(dialogTemplate.width);
    const int clientHeight = DialogUnitsToPixelsY(dialogTemplate.height);
    // The frame is added around the template's client size, and clientRect takes the same widths
    // off again, so a fresh window reports exactly the template's size.
    outer_ = Rect{kWindowLeft, kWindowTop, kWindowLeft + kFrameLeft + clientWidth + kFrameRight,
                  kWindowTop + kFrameTop + clientHeight + kFrameBottom};
}

void ScriptedHost::showWindow(Dialog&) {
    shown_ = true;
}

// Nobody is there to act, so the loop only runs what is already posted; it never waits.
void ScriptedHost::runModalLoop(Dialog& dialog) {
    dialog.deliverPostedMessages();
}

void ScriptedHost::destroyWindow(Dialog&) {
    shown_ = false;
}

void ScriptedHost::moveWindow(Dialog&, const Rect& outer, bool) {
    outer_ = outer;
}

void ScriptedHost::drawIcon(Dialog&, int x, int y, IconHandle icon) {
    drawnIcons_.push_back(DrawnIcon{x, y, icon});
}

ChooserOutcome ScriptedHost::runChooser(Dialog&, const ChooserRequest& request) {
    chooserRequests_.push_back(request);
    // With no answer queued the chooser counts as cancelled, and the request has been recorded all
    // the same.
    if (chooserAnswers_.empty()) {
        return ChooserOutcome{};
    }
    ChooserOutcome answer = std::move(chooserAnswers_.front());
    chooserAnswers_.pop_front();
    return answer;
}

void ScriptedHost::showMessageBox(Dialog&, const MessageBoxRequest& request) {
    messageBoxes_.push_back(request);
    // The callback runs inside the dialog's call, before the box counts as closed, and finds its
    // own request already last in messageBoxes_. Without a callback the box closes at once.
    if (onMessageBox) {
        onMessageBox(request);
    }
}

}  // namespace platform
