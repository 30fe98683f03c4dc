#include "common.wx/lmxxygraph.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(XYGraphMapping, ValuesToPixels)
{
    // The plot rectangle of a 200 x 100 client area.
    const wxRect plot(5, 5, 189, 89);
    lmx::XYCurve curve;
    curve.xMin = 0;
    curve.xMax = 10;
    curve.yMin = 0;
    curve.yMax = 10;
    lmx::XYCurve flat; // equal ends: the value itself is scaled by the size
    flat.xMin = flat.xMax = 3;
    flat.yMin = flat.yMax = 3;
    lmx::XYCurve reversed;
    reversed.xMin = 10;
    reversed.xMax = 0;
    reversed.yMin = 10;
    reversed.yMax = 0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const lmx::XYCurve& curve;
        double x, y;
        wxPoint expected;
    };
    const Case cases[] = {
        {curve, 0, 0, {5, 93}},       // minimum: left column, bottom row
        {curve, 10, 10, {194, 4}},    // maximum: just right of and above the plot
        {curve, 5, 5, {99, 49}},      // 5 + trunc(94.5), 93 - trunc(44.5)
        {curve, -10, 20, {-184, -85}}, // outside the ranges: outside the plot
        {flat, 0.5, 0.5, {99, 49}},
        {flat, 0, 0, {5, 93}},
        {reversed, 10, 10, {5, 93}},
        {curve, 1e300, -1e300, {1000005, 1000093}}, // kept at a drawable distance
        {curve, nan, nan, {-999995, 1000093}},
    };
    for (const Case& c : cases) {
        const wxPoint p = lmx::MapPairToPixel(plot, c.curve, c.x, c.y);
        EXPECT_EQ(p, c.expected) << c.x << "," << c.y << " gave " << p.x << "," << p.y;
    }
}

} // namespace
