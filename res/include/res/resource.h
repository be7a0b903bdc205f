// The identifiers of the dialog template, its controls and the program's icons.
#pragma once

namespace res {

// Dialog template.
inline constexpr int IDD_MAIN = 102;

// Icons.
inline constexpr int IDR_MAINFRAME = 128;
// IDR_MAINFRAME above has the lowest number of the icons. Windows shows the lowest-numbered icon
// of a program as the icon of its file, so a new icon needs a number above 128.
inline constexpr int IDI_ADD = 134;
inline constexpr int IDI_REMOVE = 135;
inline constexpr int IDI_SAVE = 139;

// Controls that nobody addresses.
inline constexpr int IDC_STATIC = -1;

// Controls of IDD_MAIN.
inline constexpr int IDC_GAMELIST = 1000;
inline constexpr int IDC_ADD = 1002;
inline constexpr int IDC_SPEEDHACK = 1007;
// The BIOS controls are not neighbours: 1008 here, but 1055 for IDC_BIOS2, so the second cannot be
// reached by adding one to the first.
inline constexpr int IDC_BIOS1 = 1008;
inline constexpr int IDC_PAL = 1009;
inline constexpr int IDC_FOLLOWVALUE = 1013;
inline constexpr int IDC_FOLLOWSPRITE = 1016;
inline constexpr int IDC_FOLLOWMEM = 1017;
inline constexpr int IDC_SAVE = 1020;
inline constexpr int IDC_TITLE = 1023;
inline constexpr int IDC_REMOVE = 1026;
inline constexpr int IDC_FILENAME = 1029;
inline constexpr int IDC_SPLASH = 1031;
inline constexpr int IDC_SIZE = 1035;
inline constexpr int IDC_TOTAL = 1036;
inline constexpr int IDC_REMEMBER = 1039;
inline constexpr int IDC_SORT = 1040;
inline constexpr int IDC_MORE = 1043;
inline constexpr int IDC_MOVE = 1047;
// 1050 to 1052 run without a gap; keep them together when renumbering, so that they can still be
// named as a range.
inline constexpr int IDC_SMS = 1050;
inline constexpr int IDC_SMS2 = 1051;
inline constexpr int IDC_GAMEGEAR = 1052;
inline constexpr int IDC_BIOS2 = 1055;
inline constexpr int IDC_BIOSGAMES = 1056;

}  // namespace res
