// The accessible names of the dialog's captionless controls, by identifier.
#include "accessible_names.h"

#include "res/control_names.h"
#include "res/resource.h"

namespace platform::web {

std::string_view AccessibleName(int controlId) {
    // The picture-only controls are named as on the desktop hosts, where the same text is also
    // their tooltip.
    if (const std::string_view shared = res::ControlName(controlId); !shared.empty()) {
        return shared;
    }
    switch (controlId) {
        case res::IDC_GAMELIST:
            return "Games";
        case res::IDC_TITLE:
            return "Title";
        case res::IDC_FOLLOWVALUE:
            return "Follow value";
        case res::IDC_FILENAME:
            return "File name";
        case res::IDC_SIZE:
            return "Size";
        case res::IDC_TOTAL:
            return "Total size";
        default:
            return {};
    }
}

}  // namespace platform::web
