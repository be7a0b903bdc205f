// The dialog's controls as the dialog expects them to behave. They hold their own state; a
// host only shows it. Changes made by the program notify nobody; a person's actions (entered
// through the Dialog) notify the dialog.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog_template.h"

namespace platform {

class Dialog;

using IconHandle = int;  // the icon's resource identifier; 0 = none

// What changed in a control, so that a host can bring its widget up to date.
struct ControlChange {
    enum Kind {
        Text,
        Enabled,
        Check,
        Image,
        ListInserted,
        ListDeleted,
        ListReset,
        Selection,
        Position
    };
    Kind kind;
    int index = -1;  // ListInserted, ListDeleted: the item
};

class Control {
  public:
    Control(Dialog& owner, const ControlSpec& spec);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    int id() const { return spec_.id; }
    ControlKind kind() const { return spec_.kind; }
    const ControlSpec& spec() const { return spec_; }
    bool hasStyle(std::uint32_t style) const { return (spec_.style & style) != 0; }
    Dialog& owner() const { return owner_; }

    bool isEnabled() const { return enabled_; }
    void EnableWindow(bool enable);

    // The bytes last set by the program, or the text a person has since typed.
    const std::string& GetWindowText() const { return text_; }
    void SetWindowText(std::string_view text);

    void SetFocus();  // also works on a control without a tab stop

  protected:
    void notifyHost(ControlChange change) const;

  private:
    friend class Dialog;
    Dialog& owner_;
    const ControlSpec& spec_;
    bool enabled_ = true;
    std::string text_;
};

class Button : public Control {
  public:
    using Control::Control;
    void setImage(IconHandle icon);  // BM_SETIMAGE with an icon
    IconHandle image() const { return image_; }

  private:
    IconHandle image_ = 0;
};

// Automatic check box and automatic radio button: a person's click changes the mark before
// the click notification. setCheck changes this control only.
class CheckBox : public Control {
  public:
    using Control::Control;
    int getCheck() const { return checked_ ? 1 : 0; }
    void setCheck(int state);

  private:
    bool checked_ = false;
};

class RadioButton : public CheckBox {
  public:
    using CheckBox::CheckBox;
};

class Edit : public Control {
  public:
    using Control::Control;
    void limitText(std::size_t maxBytes);  // 0 = no limit
    std::size_t limit() const { return limit_; }
    bool digitsOnly() const { return hasStyle(ES_NUMBER); }
    // What a person may insert into `kept` (the text without its selection): the part of
    // `inserted` that fits the limit without splitting a UTF-8 sequence; empty when a
    // digits-only edit is offered a non-digit.
    std::string acceptedInsertion(std::string_view kept, std::string_view inserted) const;

  private:
    std::size_t limit_ = 0;
};

class Static : public Control {
  public:
    using Control::Control;
};

class GroupBox : public Control {
  public:
    using Control::Control;
};

class ListBox : public Control {
  public:
    using Control::Control;
    int addString(std::string_view text);                // appends; returns the new index
    int insertString(int index, std::string_view text);  // -1 appends; returns the index
    int deleteString(int index);                         // returns the remaining count, -1 on error
    void resetContent();
    int getCount() const { return static_cast<int>(items_.size()); }
    int getCurSel() const { return selection_; }
    // -1 clears; returns the selection, -1 on error (an index out of range changes nothing).
    int setCurSel(int index);
    std::uintptr_t getItemData(int index) const;  // 0 for an index out of range
    void setItemData(int index, std::uintptr_t data);
    const std::string& getText(int index) const;

  private:
    struct Item {
        std::string text;
        std::uintptr_t data = 0;
    };
    std::vector<Item> items_;
    int selection_ = -1;
};

// Up-down control with the default range, 100 down to 0; its position changes only when
// the dialog's UDN_DELTAPOS handler lets it.
class UpDown : public Control {
  public:
    using Control::Control;
    int position() const { return position_; }

  private:
    friend class Dialog;
    int position_ = 0;
};

}  // namespace platform
