// The names of the picture-only controls of IDD_MAIN: the add and remove buttons and the arrows.
#include "res/control_names.h"

#include "res/resource.h"

namespace res {

std::string_view ControlName(int id) {
    switch (id) {
        case IDC_ADD:
            return "Add games";
        case IDC_REMOVE:
            return "Remove the selected game";
        case IDC_MOVE:
            return "Move the selected game up or down";
        default:
            return {};
    }
}

}  // namespace res
