// The program's four icons, drawn as 16-colour XPM images.
#pragma once

namespace res {

struct IconImage {
    int id;
    const char* const* large;  // 32 x 32
    const char* const* small;  // 16 x 16, or nullptr when the icon has only the large image
};

// nullptr for an unknown identifier.
const IconImage* FindIcon(int id);

}  // namespace res
