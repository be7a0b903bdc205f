// The Win32 host's own pieces that need no window: text at the system's edge, the icons read
// from their XPM images and the buttons' pictures at the screen's density.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/button_picture.h"
#include "platform/win32/text_utf16.h"
#include "res/icon_pixels.h"
#include "res/resource.h"

namespace {

using platform::win32::ButtonPicture;
using platform::win32::Utf16;
using platform::win32::Utf8;
using res::IconPixels;
using res::LoadIconPixels;
using res::TopLeft;

TEST(Win32HostText, Utf8AndUtf16RoundTripAndInvalidBytesBecomeReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::wstring utf16;
    };
    const Case cases[] = {
        {"", L""},
        {"Alpha Game", L"Alpha Game"},
        {"\xc3\xa9t\xc3\xa9", L"\u00e9t\u00e9"},                          // été
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", L"\u65e5\u672c\u8a9e"},  // 日本語
        {"\xf0\x9f\x8e\xae", L"\U0001F3AE"},  // beyond the first plane: a surrogate pair
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf8(c.utf16), c.utf8) << c.utf8;
    }
    EXPECT_EQ(Utf16("caf\xe9"), L"caf\uFFFD");
}

TEST(Win32HostIcons, EveryIconReadsAtItsSizeWithItsTransparency) {
    const int ids[] = {res::IDR_MAINFRAME, res::IDI_ADD, res::IDI_REMOVE, res::IDI_SAVE};
    for (const int id : ids) {
        const IconPixels large = LoadIconPixels(id, false);
        ASSERT_EQ(large.width, 32) << id;
        ASSERT_EQ(large.height, 32) << id;
        ASSERT_EQ(large.argb.size(), 32u * 32u) << id;
        // The bottom-right corner is transparent in every icon; something is drawn.
        EXPECT_EQ(large.argb.back() >> 24, 0u) << id;
        int opaque = 0;
        for (const std::uint32_t pixel : large.argb) {
            opaque += (pixel >> 24) == 0xFF ? 1 : 0;
        }
        EXPECT_GT(opaque, 50) << id;
    }
    // Only the window's icon has a small image of its own.
    EXPECT_EQ(LoadIconPixels(res::IDR_MAINFRAME, true).width, 16);
    EXPECT_TRUE(LoadIconPixels(res::IDI_ADD, true).argb.empty());
    EXPECT_TRUE(LoadIconPixels(12345, false).argb.empty());
}

TEST(Win32HostIcons, TheButtonPictureIsTheTopLeftCorner) {
    const IconPixels large = LoadIconPixels(res::IDI_SAVE, false);
    const IconPixels corner = TopLeft(large, 16);
    ASSERT_EQ(corner.width, 16);
    ASSERT_EQ(corner.argb.size(), 256u);
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column) {
            EXPECT_EQ(corner.argb[static_cast<std::size_t>(row * 16 + column)],
                      large.argb[static_cast<std::size_t>(row * 32 + column)]);
        }
    }
}

// As the wx host draws them: 16 x 16 pixels at 96 DPI, in proportion at other densities, each
// of the picture's pixels repeated, never blended. The source column (and row) of each column
// is what wxImage::Scale(..., wxIMAGE_QUALITY_NEAREST) of wxWidgets 3.2 gives for a 16-pixel
// gradient, so that both hosts repeat the same lines of a picture.
TEST(Win32HostIcons, TheButtonPicturesFollowTheDensityPixelForPixelAsTheWxHostScalesThem) {
    struct Case {
        unsigned dpi;
        std::vector<int> from;
    };
    const Case cases[] = {
        {96, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {120, {0, 0, 1, 2, 3, 3, 4, 5, 6, 7, 7, 8, 9, 10, 11, 11, 12, 13, 14, 15}},
        {144, {0, 0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7, 8, 9, 9, 10, 11, 11, 12, 13, 13, 14, 15}},
        {192, {0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,
               8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15}},
    };
    const int ids[] = {res::IDI_ADD, res::IDI_REMOVE, res::IDI_SAVE};
    for (const Case& c : cases) {
        const int size = static_cast<int>(c.from.size());
        for (const int id : ids) {
            const IconPixels corner = TopLeft(LoadIconPixels(id, false), 16);
            const IconPixels picture = ButtonPicture(id, c.dpi);
            ASSERT_EQ(picture.width, size) << c.dpi << " DPI, icon " << id;
            ASSERT_EQ(picture.height, size) << c.dpi << " DPI, icon " << id;
            ASSERT_EQ(picture.argb.size(), static_cast<std::size_t>(size * size));
            int wrong = 0;
            for (int row = 0; row < size; ++row) {
                for (int column = 0; column < size; ++column) {
                    const std::size_t at = static_cast<std::size_t>(row * size + column);
                    const std::size_t source =
                        static_cast<std::size_t>(c.from[row] * 16 + c.from[column]);
                    wrong += picture.argb[at] != corner.argb[source] ? 1 : 0;
                }
            }
            EXPECT_EQ(wrong, 0) << "pixels unlike the picture's at " << c.dpi << " DPI, icon "
                                << id;
        }
    }
    EXPECT_TRUE(ButtonPicture(12345, 144).argb.empty());
}

}  // namespace
