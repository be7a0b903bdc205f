// Build-time tool: writes the program icon (IDR_MAINFRAME) as PNG files for the desktop entries,
// one a size: FOLDER/icon-SIZE.png. 16 and 32 are the hand-set pixel images; the other sizes are
// drawn from the icon's shapes.
// Usage: icon_export FOLDER
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "res/icons.h"
#include "res/program_icon.h"
#include "res/resource.h"

namespace {

wxImage Drawn(int size) {
    const auto pixels = res::DrawProgramIcon(size);
    // wxImage takes the buffers it is given and frees them with free().
    auto* rgb = static_cast<unsigned char*>(std::malloc(pixels.size() * 3));
    auto* alpha = static_cast<unsigned char*>(std::malloc(pixels.size()));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        rgb[i * 3] = static_cast<unsigned char>(pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(pixels[i]);
        alpha[i] = static_cast<unsigned char>(pixels[i] >> 24);
    }
    return wxImage(size, size, rgb, alpha);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: icon_export FOLDER\n");
        return 2;
    }
    wxInitializer initializer;
    wxImage::AddHandler(new wxPNGHandler);
    const res::IconImage* icon = res::FindIcon(res::IDR_MAINFRAME);
    if (icon == nullptr || icon->small == nullptr) {
        std::fprintf(stderr, "icon_export: no program icon\n");
        return 1;
    }
    for (const int size : res::kProgramIconSizes) {
        const wxImage image = size == 16   ? wxImage(icon->small)
                              : size == 32 ? wxImage(icon->large)
                                           : Drawn(size);
        const std::string path = std::string(argv[1]) + "/icon-" + std::to_string(size) + ".png";
        if (!image.SaveFile(path, wxBITMAP_TYPE_PNG)) {
            std::fprintf(stderr, "icon_export: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
