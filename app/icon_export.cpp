// Build-time tool: writes the program icon (IDR_MAINFRAME) as PNG files for the desktop
// entries. Usage: icon_export LARGE.png SMALL.png
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>

#include "res/icons.h"
#include "res/resource.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_export LARGE.png SMALL.png\n");
        return 2;
    }
    wxInitializer initializer;
    wxImage::AddHandler(new wxPNGHandler);
    const res::IconImage* icon = res::FindIcon(res::IDR_MAINFRAME);
    if (icon == nullptr || icon->small == nullptr) {
        std::fprintf(stderr, "icon_export: no program icon\n");
        return 1;
    }
    const bool written = wxImage(icon->large).SaveFile(argv[1], wxBITMAP_TYPE_PNG) &&
                         wxImage(icon->small).SaveFile(argv[2], wxBITMAP_TYPE_PNG);
    return written ? 0 : 1;
}
