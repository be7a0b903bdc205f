// The Win32 host's own pieces that need no window: text at the system's edge and the icons
// read from their XPM images.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/text_utf16.h"
#include "res/icon_pixels.h"
#include "res/resource.h"

namespace {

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

}  // namespace
