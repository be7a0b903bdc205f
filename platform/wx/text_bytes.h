// Conversions between the layer's byte strings and wxString, done only at the widgets' edge.
#pragma once

#include <string>
#include <string_view>

#include <wx/string.h>

namespace platform::wx {

// For display: valid UTF-8 as it is, each byte that is not part of a valid sequence as U+FFFD.
wxString DisplayText(std::string_view bytes);

// A person's text back to bytes (a wxString always holds whole characters, so this is exact).
std::string TextBytes(const wxString& text);

// A file name wx made from the file system's bytes (a dropped file's), back to those bytes:
// wx's file-name encoding keeps each byte that is not UTF-8 as a character of its own.
std::string PathBytes(const wxString& path);

}  // namespace platform::wx
