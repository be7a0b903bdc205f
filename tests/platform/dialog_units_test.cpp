// Dialog units in pixels at a screen's scale: the fixed 96-DPI conversion at scale 1, exact
// multiples at whole scales, and edges that neighbouring controls still share.
#include <gtest/gtest.h>

#include "platform/dialog_template.h"

namespace platform {
namespace {

TEST(DialogUnitsTest, PixelsAtAScale) {
    struct Case {
        int units;
        double scale;
        int x, y;
    };
    const Case cases[] = {
        {0, 1.0, 0, 0},       {1, 1.0, 1, 1},        {7, 1.0, 10, 11},
        {332, 1.0, 498, 539}, {332, 2.0, 996, 1079}, {7, 2.0, 21, 22},
        {7, 1.5, 15, 17},     {332, 1.5, 747, 809},  {1, 1.25, 1, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DialogUnitsToPixelsX(c.units, c.scale), c.x) << c.units << " at " << c.scale;
        EXPECT_EQ(DialogUnitsToPixelsY(c.units, c.scale), c.y) << c.units << " at " << c.scale;
    }
}

TEST(DialogUnitsTest, ScaleOneIsTheFixedConversionAndWholeScalesMultiplyIt) {
    for (int units = 0; units <= 400; ++units) {
        ASSERT_EQ(DialogUnitsToPixelsX(units, 1.0), DialogUnitsToPixelsX(units)) << units;
        ASSERT_EQ(DialogUnitsToPixelsY(units, 1.0), DialogUnitsToPixelsY(units)) << units;
        // At scale 2 a unit is 3 x 3.25 px: the fixed conversion's rounding is not doubled.
        ASSERT_EQ(DialogUnitsToPixelsX(units, 2.0), units * 3) << units;
        ASSERT_EQ(DialogUnitsToPixelsY(units, 2.0), units * 13 / 4) << units;
    }
}

}  // namespace
}  // namespace platform
