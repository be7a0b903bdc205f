// The program's XPM icons as wx images.
#include "icon_images.h"

#include <cmath>

#include <wx/image.h>

#include "res/icons.h"

namespace platform::wx {

constexpr int kPictureSize = 16;

wxIcon WindowIcon(int id) {
    const res::IconImage* image = res::FindIcon(id);
    if (image == nullptr || image->large == nullptr) {
        return wxIcon();
    }
    return wxIcon(image->large);
}

wxBitmap ButtonPicture(int id, double scale, int windowScale) {
    const res::IconImage* image = res::FindIcon(id);
    if (image == nullptr || image->large == nullptr) {
        return wxBitmap();
    }
    const wxBitmap large(image->large);
    if (!large.IsOk()) {
        return wxBitmap();
    }
    const wxBitmap picture = large.GetWidth() < kPictureSize || large.GetHeight() < kPictureSize
                                 ? large
                                 : large.GetSubBitmap(wxRect(0, 0, kPictureSize, kPictureSize));
    // Each of the picture's pixels becomes a block of the screen's pixels: a smoothing filter
    // would blur a 16-colour drawing.
    const double devicePixels = scale * windowScale;
    const int width = static_cast<int>(std::lround(picture.GetWidth() * devicePixels));
    const int height = static_cast<int>(std::lround(picture.GetHeight() * devicePixels));
    if (width == picture.GetWidth() && height == picture.GetHeight()) {
        return picture;
    }
    wxBitmap scaled(picture.ConvertToImage().Scale(width, height, wxIMAGE_QUALITY_NEAREST));
    // GTK multiplies what it draws by its window scale: a bitmap of that many device
    // pixels to each of GTK's is drawn pixel for pixel.
    scaled.SetScaleFactor(windowScale);
    return scaled;
}

}  // namespace platform::wx
