// Messages, notification codes, commands and the records that travel with them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class MessageId {
    WM_PAINT,
    WM_QUERYDRAGICON,
    WM_COMMAND,
    WM_NOTIFY,
    WM_CLOSE,
    WM_DROPFILES,
    WM_SYSCOMMAND,
};
using enum MessageId;

// Notification codes (in WM_COMMAND, or WM_NOTIFY for the up-down control).
inline constexpr int BN_CLICKED = 0;
inline constexpr int LBN_SELCHANGE = 1;
inline constexpr int LBN_DBLCLK = 2;
inline constexpr int EN_KILLFOCUS = 0x200;
inline constexpr int UDN_DELTAPOS = -722;

// Command identifiers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int ID_HELP = 0xE146;

// System commands.
inline constexpr int SC_CLOSE = 0xF060;

// wParam of WM_COMMAND: the control identifier in the low 16 bits, the code in the high 16.
inline constexpr std::uintptr_t MakeCommandParam(int id, int code) {
    return (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(code)) << 16) |
           static_cast<std::uint16_t>(id);
}
inline constexpr int CommandId(std::uintptr_t wParam) {
    return static_cast<std::uint16_t>(wParam);
}
inline constexpr int CommandCode(std::uintptr_t wParam) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(wParam >> 16));
}

// The record of UDN_DELTAPOS: a press of an arrow, before the position changes.
struct NMUpDown {
    int idFrom = 0;
    int iPos = 0;
    int iDelta = 0;  // negative for the up arrow
};

// The files of one drop, full paths in the order they arrived.
struct DropFiles {
    std::vector<std::string> paths;
};
// Index 0xFFFFFFFF asks for the count; any other index fetches that path (empty past the end).
std::size_t DragQueryFile(const DropFiles& drop, std::uint32_t index, std::string* path);

// One message as a handler sees it.
struct Message {
    MessageId id;
    // WM_COMMAND: MakeCommandParam(control, code); WM_NOTIFY: MakeCommandParam(idFrom, code);
    // WM_SYSCOMMAND: the command.
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    NMUpDown* upDown = nullptr;       // WM_NOTIFY from an up-down control
    const DropFiles* drop = nullptr;  // WM_DROPFILES
    std::intptr_t result = 0;         // a handler's answer (OnMove sets 1; drag icon)
};

// Message box types.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONWARNING = 0x30;

// System metrics.
enum class SystemMetric { SM_CXICON, SM_CYICON };
using enum SystemMetric;
int GetSystemMetrics(SystemMetric metric);  // the standard icon size: 32 x 32

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

}  // namespace platform
