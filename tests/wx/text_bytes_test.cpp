// The widgets' edge: the layer's bytes shown as text, and a person's text back to bytes.
#include "platform/wx/text_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::wx {
namespace {

// One case: bytes goes in, text is the wide string it must show as, and what names the case when
// the comparison fails.
struct Shown {
    const char* what;
    std::string bytes;
    std::wstring text;
};

// Damage is counted by the byte: the two bytes left of a cut-off three-byte sequence give two
// replacement characters, and the three bytes of a surrogate give three.
TEST(TextBytesTest, BytesThatAreNotUtf8ShowAsReplacementCharacters) {
    const Shown cases[] = {
        {"plain text", "Game (Japan)", L"Game (Japan)"},
        {"two-byte character", "Caf\xC3\xA9", L"Caf\u00E9"},
        {"four-byte character", "\xF0\x9F\x8E\xAE", L"\U0001F3AE"},
        {"stray byte",
         "a\xFF"
         "b",
         L"a\uFFFDb"},
        {"cut-off sequence at the end", "ab\xE2\x82", L"ab\uFFFD\uFFFD"},
        {"overlong form", "\xC0\x80", L"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"Latin-1 byte", "Caf\xE9", L"Caf\uFFFD"},
        {"empty", "", L""},
    };
    for (const Shown& shown : cases) {
        EXPECT_EQ(DisplayText(shown.bytes).ToStdWstring(), shown.text) << shown.what;
    }
}

// Holds for valid UTF-8 only: a replacement character does not keep the byte it stands for.
TEST(TextBytesTest, ValidTextComesBackAsTheSameBytes) {
    for (const std::string bytes : {"Game", "Caf\xC3\xA9 \xF0\x9F\x8E\xAE", ""}) {
        EXPECT_EQ(TextBytes(DisplayText(bytes)), bytes);
    }
}

}  // namespace
}  // namespace platform::wx
