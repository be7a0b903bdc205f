// The 64-byte entry header: its bytes, field by field.
#include "core/entry_header.h"

#include <gtest/gtest.h>

#include "core/build_profile.h"

namespace {

using Header = std::array<std::uint8_t, core::kEntryHeaderSize>;

// The values show byte order and width: 0x01020304 has to come out as 04 03 02 01, and -1 fills
// all four bytes of its field with FF.
TEST(EntryHeader, FieldsAreLittleEndianAtTheirOffsets) {
    core::EntryHeader header;
    header.magic = core::kQuenmarkProfile.entryMagic;
    header.imageLength = 0x01020304;
    header.flags = 0x0025;
    header.followValue = -1;
    header.biosMarker = 1;
    header.title = std::string(31, 'T');
    const Header bytes = core::EncodeEntryHeader(header);

    // The magic sits at 0, the length at 4, the flags at 8, the follow value at 12, the marker at
    // 16 and the title at 32. Starting from zeros makes the comparison cover the unused bytes too.
    Header expected{};
    const std::uint8_t start[] = {0x53, 0x4D, 0x53, 0x1A, 0x04, 0x03, 0x02, 0x01, 0x25,
                                  0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
    std::copy(std::begin(start), std::end(start), expected.begin());
    std::fill(expected.begin() + 32, expected.begin() + 63, 'T');
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes[63], 0);
}

TEST(EntryHeader, EmptyAndOverlongTitles) {
    core::EntryHeader header;
    EXPECT_EQ(core::EncodeEntryHeader(header), Header{});
    // Of 40 characters 31 are kept, in bytes 32 to 62, so that byte 63 stays zero and ends the
    // title.
    header.title = std::string(40, 'x');
    const Header bytes = core::EncodeEntryHeader(header);
    EXPECT_EQ(std::count(bytes.begin() + 32, bytes.end(), 'x'), 31);
    EXPECT_EQ(bytes[63], 0);
}

TEST(EntryHeader, DecodeReadsBackAndRejectsStrayBytes) {
    core::EntryHeader header;
    header.magic = core::kPellicorProfile.entryMagic;
    header.imageLength = 16384;
    header.flags = 0x14;
    header.followValue = 123456;
    header.title = "-- Empty --";
    Header bytes = core::EncodeEntryHeader(header);
    const auto back = core::DecodeEntryHeader(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->magic, header.magic);
    EXPECT_EQ(back->imageLength, 16384u);
    EXPECT_EQ(back->flags, 0x14);
    EXPECT_EQ(back->followValue, 123456);
    EXPECT_EQ(back->biosMarker, 0);
    EXPECT_EQ(back->title, "-- Empty --");

    // Byte 20 lies between the marker and the title, and byte 50 behind the zero at 43 that ends
    // the 11-character title.
    for (const std::size_t stray : {10u, 20u, 50u}) {
        Header broken = bytes;
        broken[stray] = 1;
        EXPECT_FALSE(core::DecodeEntryHeader(broken)) << stray;
    }
    Header unterminated = bytes;
    // All 32 title bytes are filled, so no zero ends the title.
    std::fill(unterminated.begin() + 32, unterminated.end(), 'x');
    EXPECT_FALSE(core::DecodeEntryHeader(unterminated));
}

}  // namespace
