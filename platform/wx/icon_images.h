// The program's XPM icons as wx images.
#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

namespace platform::wx {

// The 32 x 32 image of icon `id` as the window's icon; an empty icon when there is none.
wxIcon WindowIcon(int id);
// The picture of a button icon: the top-left 16 x 16 of its 32 x 32 image, where the picture
// is drawn (the rest is transparent), enlarged by `scale` GTK pixels and `windowScale` device
// pixels to each of its own. Empty when there is none.
wxBitmap ButtonPicture(int id, double scale = 1.0, int windowScale = 1);

}  // namespace platform::wx
