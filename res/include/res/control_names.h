// What the controls of IDD_MAIN that show a picture instead of words are called: the text of
// their tooltip and the name screen readers say for them.
#pragma once

#include <string_view>

namespace res {

// Empty for a control that shows its own text.
std::string_view ControlName(int id);

}  // namespace res
