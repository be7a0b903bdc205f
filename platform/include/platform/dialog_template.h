// A dialog template as data: the controls of a dialog with their kinds, styles, texts and
// places in dialog units, in template order (which is also the tab order).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

enum class ControlKind {
    ListBox,
    PushButton,
    CheckBox,
    RadioButton,
    Edit,
    Static,
    GroupBox,
    UpDown
};

// Style bits. Values are our own; the names say what each one asks of the control.
inline constexpr std::uint32_t WS_TABSTOP = 1u << 0;
inline constexpr std::uint32_t WS_GROUP = 1u << 1;
inline constexpr std::uint32_t WS_BORDER = 1u << 2;
inline constexpr std::uint32_t WS_VSCROLL = 1u << 3;
inline constexpr std::uint32_t WS_EX_ACCEPTFILES = 1u << 4;
inline constexpr std::uint32_t BS_ICON = 1u << 5;  // push button showing an icon, no text
inline constexpr std::uint32_t BS_LEFT = 1u << 6;
inline constexpr std::uint32_t BS_TOP = 1u << 7;
inline constexpr std::uint32_t ES_NUMBER = 1u << 8;  // digits only
inline constexpr std::uint32_t ES_AUTOHSCROLL = 1u << 9;
inline constexpr std::uint32_t LBS_NOTIFY = 1u << 10;
inline constexpr std::uint32_t LBS_NOINTEGRALHEIGHT = 1u << 11;
inline constexpr std::uint32_t SS_RIGHT = 1u << 12;  // right-aligned static text (else left)
inline constexpr std::uint32_t UDS_ARROWKEYS = 1u << 13;

struct ControlSpec {
    int id;  // -1 for controls nobody addresses
    ControlKind kind;
    std::uint32_t style;
    std::string_view text;
    int x, y, width, height;  // dialog units
};

struct DialogTemplate {
    int id;
    int width, height;  // dialog units: the full size of the window's client area
    std::string_view fontName;
    int pointSize;
    std::span<const ControlSpec> controls;
};

// One dialog unit in pixels on a 96-DPI screen. A denser screen multiplies both by its scale
// (pixels per 96-DPI pixel), as it does the font's size in pixels.
inline constexpr double kDialogUnitX = 1.5;
inline constexpr double kDialogUnitY = 1.625;

inline constexpr int DialogUnitsToPixelsX(int units) {
    return static_cast<int>(units * 15 / 10);
}
inline constexpr int DialogUnitsToPixelsY(int units) {
    return static_cast<int>(units * 13 / 8);
}

// At a scale: each edge is converted on its own and rounded down, as at scale 1, so that
// neighbouring controls share their edges at every scale.
inline constexpr int DialogUnitsToPixelsX(int units, double scale) {
    return static_cast<int>(units * (kDialogUnitX * scale));
}
inline constexpr int DialogUnitsToPixelsY(int units, double scale) {
    return static_cast<int>(units * (kDialogUnitY * scale));
}

}  // namespace platform
