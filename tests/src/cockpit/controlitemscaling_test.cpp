// Font and window sizes of display items for a container's scale.
#include "src/cockpit/controlitemscaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ControlItemScaling, PointSizeRoundsAndKeepsTextReadable)
{
    struct Case {
        const char* what;
        double base;
        double scale;
        double factor;
        int initial;
        double floorFraction;
        int expected;
    };
    const Case cases[] = {
        // Bar graph: the item's own size, floor 0.7.
        {"bar at half scale: 5 is below the floor 6.3", 9, 0.5, 1.0, 9, 0.7, 6},
        {"bar at full scale", 9, 1.0, 1.0, 9, 0.7, 9},
        {"bar rounds half up", 9, 1.5, 1.0, 9, 0.7, 14},
        // Gauge: "fontsize" × 1.2, floor 0.7, initial 9.
        {"gauge at half scale", 10, 0.5, 1.2, 9, 0.7, 6},
        {"gauge at full scale", 10, 1.0, 1.2, 9, 0.7, 12},
        // Status field: floor 0.8.
        {"status at half scale: 5 is below the floor 8", 10, 0.5, 1.0, 10, 0.8, 8},
        {"status at double scale", 10, 2.0, 1.0, 10, 0.8, 20},
        {"a scale that is no number keeps the floor", 10, std::nan(""), 1.0, 10, 0.8, 8},
        // Sizes from a file that no font has are held to ones that can be drawn.
        {"a huge size from a file", 1e300, 1e10, 1.0, 10, 0.8, 1000},
        {"status \"fontsize\" 100000000", 100000000, 1.0, 1.0, 10, 0.8, 1000},
        {"gauge \"fontsize\" 100000000", 100000000, 1.0, 1.2, 9, 0.7, 1000},
        {"largest size", 1000, 1.0, 1.0, 10, 0.8, 1000},
        {"a negative size without floor", -50, 1.0, 1.0, 0, 0.8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(controlitem::ScaledPointSize(c.base, c.scale, c.factor, c.initial, c.floorFraction), c.expected);
    }
}

TEST(ControlItemScaling, SizesAreScaledInSinglePrecision)
{
    struct Case {
        wxSize size;
        double scale;
        wxSize expected;
    };
    const Case cases[] = {
        {{100, 40}, 0.5, {50, 20}},
        {{100, 40}, 1.0, {100, 40}},
        // In double precision 90 × 0.7 lies just below 63 and would truncate to 62.
        {{90, 90}, 0.7, {63, 63}},
        {{0, 30}, 2.0, {0, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(controlitem::ScaledSizeSingle(c.size, c.scale), c.expected);
    }
}

TEST(ControlItemScaling, TruncationIsDefinedForEveryDouble)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(controlitem::TruncateToInt(6.9), 6);
    EXPECT_EQ(controlitem::TruncateToInt(-6.9), -6);
    EXPECT_EQ(controlitem::TruncateToInt(std::nan("")), 0);
    EXPECT_EQ(controlitem::TruncateToInt(inf), std::numeric_limits<int>::max());
    EXPECT_EQ(controlitem::TruncateToInt(-inf), std::numeric_limits<int>::min());
}

} // namespace
