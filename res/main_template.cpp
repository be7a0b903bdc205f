// The dialog template IDD_MAIN: every control in template order, which is also the tab order.
#include "res/main_template.h"

#include "res/resource.h"

namespace res {

using namespace platform;

// Fills the table of controls and the template that views it. Members are initialized in the order
// the class declares them, which has to stay captions, controls, template: the two BIOS rows refer
// to the stored captions, and template_ refers to controls_. A row gives identifier, kind, style,
// text, then x, y, width and height, so the list box starts at 3, 4 and is 148 by 124. The array's
// size is kMainControlCount, to be changed with the rows: one row too many does not compile, while
// one too few leaves an empty control at the end.
MainTemplate::MainTemplate(std::string_view bios1Caption, std::string_view bios2Caption)
    : bios1Caption_(bios1Caption),
      bios2Caption_(bios2Caption),
      controls_{{
          {IDC_GAMELIST, ControlKind::ListBox,
           LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP |
               WS_EX_ACCEPTFILES,
           "", 3, 4, 148, 124},
          {IDC_ADD, ControlKind::PushButton, BS_ICON | BS_LEFT | BS_TOP | WS_TABSTOP, "", 4, 135,
           17, 15},
          {IDC_REMOVE, ControlKind::PushButton, BS_ICON | BS_LEFT | BS_TOP | WS_TABSTOP, "", 24,
           135, 17, 15},
          {IDC_SORT, ControlKind::PushButton, WS_TABSTOP, "sort", 119, 135, 20, 15},
          {IDC_MOVE, ControlKind::UpDown, UDS_ARROWKEYS, "Spin2", 140, 134, 11, 16},
          {IDC_REMEMBER, ControlKind::CheckBox, WS_TABSTOP, "Remember list", 7, 159, 60, 10},
          {IDC_MORE, ControlKind::PushButton, WS_TABSTOP, "<< Hide", 115, 156, 34, 15},
          {IDC_TITLE, ControlKind::Edit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, "", 164, 11, 145,
           12},
          {IDC_SPEEDHACK, ControlKind::CheckBox, WS_TABSTOP, "Use speed hack", 240, 29, 68, 10},
          {IDC_PAL, ControlKind::CheckBox, WS_TABSTOP, "Use PAL timing", 240, 41, 64, 10},
          {IDC_FOLLOWSPRITE, ControlKind::RadioButton, WS_GROUP, "follow sprite", 164, 95, 53, 10},
          {IDC_FOLLOWMEM, ControlKind::RadioButton, 0, "follow mem", 164, 106, 51, 10},
          {IDC_FOLLOWVALUE, ControlKind::Edit, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
           "", 222, 99, 28, 13},
          {IDC_SPLASH, ControlKind::CheckBox, WS_TABSTOP, "Splash screen", 253, 129, 61, 10},
          {IDC_FILENAME, ControlKind::Static, WS_GROUP, "All your base are belong to us", 160, 154,
           129, 8},
          {IDC_SIZE, ControlKind::Static, SS_RIGHT | WS_GROUP, "1024k", 291, 155, 22, 8},
          {IDC_STATIC, ControlKind::Static, WS_GROUP, "Total", 160, 165, 113, 8},
          {IDC_TOTAL, ControlKind::Static, SS_RIGHT | WS_GROUP, "99999k", 281, 165, 32, 8},
          {IDC_STATIC, ControlKind::GroupBox, 0, "", 157, 1, 159, 123},
          {IDC_SMS, ControlKind::RadioButton, 0, "SMS", 163, 29, 31, 10},
          {IDC_SMS2, ControlKind::RadioButton, 0, "SMS2", 163, 40, 35, 10},
          {IDC_GAMEGEAR, ControlKind::RadioButton, 0, "GameGear", 163, 51, 50, 10},
          {IDC_SAVE, ControlKind::PushButton, WS_TABSTOP, "Save ...", 47, 135, 66, 15},
          {IDC_BIOS1, ControlKind::CheckBox, WS_TABSTOP, bios1Caption_, 161, 129, 50, 10},
          {IDC_BIOS2, ControlKind::CheckBox, WS_TABSTOP, bios2Caption_, 161, 141, 69, 10},
          {IDC_BIOSGAMES, ControlKind::CheckBox, WS_TABSTOP, "BIOS games", 253, 141, 55, 10},
      }},
      template_{IDD_MAIN, kMainWidth, kMainHeight, "MS Sans Serif", 8, controls_} {}

}  // namespace res
