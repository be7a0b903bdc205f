// The names screen readers give the controls that show no caption of their own: the list, the
// icon buttons, the edits and the arrows.
#pragma once

#include <string_view>

namespace platform::web {

// Empty for a control whose caption is its name.
std::string_view AccessibleName(int controlId);

}  // namespace platform::web
