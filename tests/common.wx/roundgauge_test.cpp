#include "common.wx/lmxroundgauge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Gauge = lmx::CircularGaugeControl;
using Marker = Gauge::MarkerClass;
constexpr double kDeg = 0.017453292519943295;

TEST(GaugeGeometry, RadiusAndAngles)
{
    EXPECT_EQ(Gauge::RadiusForWidth(200), 99);
    EXPECT_EQ(Gauge::RadiusForWidth(201), 99);
    EXPECT_DOUBLE_EQ(Gauge::MapValueToAngle(0, -100, 100, -135, 135), 0);
    EXPECT_DOUBLE_EQ(Gauge::MapValueToAngle(-100, -100, 100, -135, 135), -135);
    EXPECT_DOUBLE_EQ(Gauge::MapValueToAngle(150, 0, 100, 0, 90), 135);
}

TEST(GaugeGeometry, PolarToPointRoundsHalfUpAndReportsTheResidual)
{
    struct Case {
        double cx, cy, length, degrees;
        wxPoint expected;
    };
    const Case cases[] = {{99, 99, 50, 0, {99, 49}},     // straight up
                          {99, 99, 50, 90, {149, 99}},   // clockwise: right
                          {99, 99, 50, 180, {99, 149}},
                          {99, 99, 50, -90, {49, 99}},
                          {10.5, 10.5, 0, 0, {11, 11}},  // halves round up
                          {-10.5, -10.5, 0, 0, {-10, -10}}};
    for (const Case& c : cases) {
        wxRealPoint residual;
        const wxPoint p = Gauge::PolarToPoint(c.cx, c.cy, c.length, c.degrees * kDeg, &residual);
        EXPECT_EQ(p, c.expected) << c.degrees;
        const double exactX = c.cx + c.length * std::sin(c.degrees * kDeg);
        EXPECT_NEAR(residual.x, p.x - exactX, 1e-9);
    }
    // Coordinates that cannot be pixels stay drawable.
    const wxPoint far = Gauge::PolarToPoint(0, 0, 1e300, 90 * kDeg);
    EXPECT_GT(far.x, 0);
    EXPECT_EQ(Gauge::PolarToPoint(0, 0, std::numeric_limits<double>::quiet_NaN(), 0), wxPoint(0, 0));
}

TEST(GaugeScale, MarkerClassesOfASymmetricScale)
{
    // -100 .. 100 by 10 with the default factors 10, 5, 1.
    struct Case {
        double v;
        unsigned step;
        Marker marker;
    };
    const Case cases[] = {{-100, 10, Marker::Thick}, {-50, 5, Marker::Medium}, {-30, 3, Marker::Thin},
                          {0, 0, Marker::Thick},     {50, 5, Marker::Medium},  {100, 10, Marker::Thick},
                          {70, 7, Marker::Thin}};
    for (const Case& c : cases) {
        const unsigned step = Gauge::ScaleStepNumber(c.v, 10);
        EXPECT_EQ(step, c.step) << c.v;
        EXPECT_EQ(Gauge::ClassifyMarker(step, 10, 5, 1), c.marker) << c.v;
    }
    // Without thin markers (small dials) odd steps have none; factors of 0 never match.
    EXPECT_EQ(Gauge::ClassifyMarker(3, 10, 5, 0), Marker::None);
    EXPECT_EQ(Gauge::ClassifyMarker(0, 0, 0, 0), Marker::None);
    // Accumulated rounding: 0.1 added thirty times still counts as step 3.
    double v = 0;
    for (int i = 0; i < 30; ++i)
        v += 0.01;
    EXPECT_EQ(Gauge::ScaleStepNumber(v, 0.01), 30u);
    EXPECT_EQ(Gauge::ScaleStepNumber(std::numeric_limits<double>::quiet_NaN(), 1), 0u);
    EXPECT_EQ(Gauge::ScaleStepNumber(1e300, 1e-300), std::numeric_limits<unsigned>::max());
}

TEST(GaugeScale, NumbersSitInsideTheTextCircle)
{
    const wxSize text(20, 10);
    const wxPoint anchor(100, 100);
    struct Case {
        double degrees;
        wxPoint expected;
    };
    const Case cases[] = {{0, {90, 100}},    // top: centred below the anchor
                          // Right: ending at the anchor; left: starting there. cos(90 degrees)
                          // is a hair above 0, so the half height truncates to 4.
                          {90, {80, 96}},
                          {-90, {100, 96}},
                          {180, {90, 90}}};  // bottom: above the anchor
    for (const Case& c : cases)
        EXPECT_EQ(Gauge::ScaleTextPosition(anchor, text, c.degrees * kDeg), c.expected) << c.degrees;
}

} // namespace
