// The program's XPM icons as wx images.
#include "platform/wx/icon_images.h"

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

wxBitmap ButtonPicture(int id) {
    const res::IconImage* image = res::FindIcon(id);
    if (image == nullptr || image->large == nullptr) {
        return wxBitmap();
    }
    const wxBitmap large(image->large);
    if (!large.IsOk()) {
        return wxBitmap();
    }
    if (large.GetWidth() < kPictureSize || large.GetHeight() < kPictureSize) {
        return large;
    }
    return large.GetSubBitmap(wxRect(0, 0, kPictureSize, kPictureSize));
}

}  // namespace platform::wx
