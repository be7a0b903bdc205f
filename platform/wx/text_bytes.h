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

// File names go through the file-name encoding, so that names that are not valid UTF-8
// come back as the bytes on disk.
wxString PathText(std::string_view bytes);
std::string PathBytes(const wxString& path);

}  // namespace platform::wx
