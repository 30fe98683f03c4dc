#include "common.wx/lmxroundmeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ColourFromHSV, SectorsGreysAndOutOfRangeHues)
{
    struct Case {
        double hue, saturation, value;
        wxColour expected;
    };
    const Case cases[] = {
        {231, 0.1, 1.0, wxColour(229, 233, 255)},
        {42, 0.25, 1.0, wxColour(255, 235, 191)},
        {0, 1, 1, wxColour(255, 0, 0)},
        {60, 1, 1, wxColour(255, 255, 0)},
        {120, 1, 1, wxColour(0, 255, 0)},
        {180, 1, 1, wxColour(0, 255, 255)},
        {240, 1, 1, wxColour(0, 0, 255)},
        {300, 1, 1, wxColour(255, 0, 255)},
        {360, 1, 1, wxColour(255, 0, 0)},   // 360 and above count as 0
        {720, 1, 1, wxColour(255, 0, 0)},
        {kNaN, 1, 1, wxColour(255, 0, 0)},
        {-10, 1, 1, wxColour(0, 0, 0)},     // negative hue: black
        {123, 0, 0.5, wxColour(127, 127, 127)}, // no saturation: grey of the value
        {123, 1e-6, 0.5, wxColour(127, 127, 127)},
        {0, 0, 1.5, wxColour(126, 126, 126)}, // 382 taken modulo 256
        {0, kNaN, 1, wxColour(255, 0, 0)},   // NaN channels become 0, no crash
    };
    for (const Case& c : cases) {
        const wxColour colour = lmx::ColourFromHSV(c.hue, c.saturation, c.value);
        EXPECT_EQ(colour, c.expected) << c.hue << " " << c.saturation << " " << c.value << " gave "
                                      << colour.GetAsString(wxC2S_CSS_SYNTAX);
        EXPECT_EQ(colour.Alpha(), 255);
    }
}

TEST(MeterScale, RangesMarkersAndNumbers)
{
    struct Case {
        double low, high;
        int height, zeroPointWidth;
        double start, end, increment;
        unsigned thin, medium, thick, text;
        int precision;
    };
    const Case cases[] = {
        // Mantissa 1.5 keeps the thick factor out of the number spacing.
        {0, 1500, 200, 10, 0, 1500, 100, 1, 5, 10, 2, 0},
        // A negative low limit mirrors the range; 100 reads 100, not 120.
        {-50, 100, 200, 10, -100, 100, 5, 0, 1, 2, 4, 0},
        // Exactly 1000 stays 1000, a little more becomes 1100.
        {0, 1000, 200, 10, 0, 1000, 10, 1, 5, 10, 20, 0},
        {0, 1000.5, 200, 10, 0, 1100, 20, 1, 0, 5, 10, 0},
        // Only a negative limit: the scale ends at 0.
        {-3, 0, 100, 10, -3, 0, 0.1, 1, 5, 10, 10, 0},
        // Small values need decimals to tell the numbers apart.
        {0, 0.25, 100, 10, 0, 0.25, 0.01, 1, 5, 10, 10, 1},
        // A small window: one marker per decade unit and sparse numbers.
        {0, 9, 10, 10, 0, 9, 1, 0, 0, 1, 10, 0},
    };
    for (const Case& c : cases) {
        const lmx::MeterScale scale = lmx::ComputeMeterScale(c.low, c.high, c.height, c.zeroPointWidth);
        SCOPED_TRACE(testing::Message() << c.low << " .. " << c.high << " in " << c.height);
        EXPECT_TRUE(scale.valid);
        EXPECT_DOUBLE_EQ(scale.startValue, c.start);
        EXPECT_DOUBLE_EQ(scale.endValue, c.end);
        EXPECT_NEAR(scale.markerIncrement, c.increment, 1e-12);
        EXPECT_EQ(scale.thinFactor, c.thin);
        EXPECT_EQ(scale.mediumFactor, c.medium);
        EXPECT_EQ(scale.thickFactor, c.thick);
        EXPECT_EQ(scale.textFactor, c.text);
        EXPECT_EQ(scale.textPrecision, c.precision);
    }
}

TEST(MeterScale, LimitsWithoutScale)
{
    const double cases[][2] = {{0, 0},
                               {kNaN, 100},
                               {-100, kNaN},
                               {0, std::numeric_limits<double>::infinity()},
                               {0, std::numeric_limits<double>::max()},
                               {0, std::numeric_limits<double>::denorm_min()}};
    for (const auto& limits : cases) {
        const lmx::MeterScale scale = lmx::ComputeMeterScale(limits[0], limits[1], 200, 10);
        EXPECT_FALSE(scale.valid) << limits[0] << " .. " << limits[1];
        EXPECT_EQ(scale.startValue, 0);
        EXPECT_EQ(scale.endValue, 0);
    }
}

// Steps until arrival (or a bound that a stuck animation would hit).
int StepsToArrive(lmx::MeterAnimation& animation, std::vector<double>* shown = nullptr)
{
    for (int step = 1; step <= 10000; ++step) {
        animation.Step();
        if (shown)
            shown->push_back(animation.GetShown());
        if (animation.HasArrived())
            return step;
    }
    return -1;
}

TEST(MeterAnimation, CoversFortyPercentOfTheRestPerStep)
{
    lmx::MeterAnimation animation;
    animation.SetTarget(1000);
    std::vector<double> shown;
    const int steps = StepsToArrive(animation, &shown);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_DOUBLE_EQ(shown[0], 400);
    EXPECT_DOUBLE_EQ(shown[1], 640);
    EXPECT_DOUBLE_EQ(shown[2], 784);
    ASSERT_GT(steps, 0);
    EXPECT_LT(std::fabs(animation.GetShown() - 1000), 1.0);
    EXPECT_LT(std::fabs(animation.GetLastStep()), 0.0001);
    animation.Finish();
    EXPECT_EQ(animation.GetShown(), 1000);
    EXPECT_EQ(animation.GetLastStep(), 0);
}

TEST(MeterAnimation, ArrivesAlsoAtTargetsAtOrBelowZero)
{
    for (double target : {0.0, -1000.0, -0.001, 1e-9, 5.0}) {
        for (double from : {1000.0, -1000.0}) {
            lmx::MeterAnimation animation;
            animation.SetTarget(from);
            animation.Finish();
            animation.SetTarget(target);
            EXPECT_GT(StepsToArrive(animation), 0) << from << " -> " << target;
            EXPECT_NEAR(animation.GetShown(), target, std::fabs(target) * 0.001 + 0.00015);
        }
    }
}

// A target that is no finite number is where the pointer stays: infinity minus
// infinity is no number, and the animation would never settle.
TEST(MeterAnimation, NonFiniteTargetsCountAsArrived)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (double target : {kInf, -kInf, kNaN}) {
        for (double from : {0.0, 1000.0, kInf, -kInf}) {
            lmx::MeterAnimation animation;
            animation.SetTarget(from);
            animation.Finish();
            animation.SetTarget(target);
            EXPECT_EQ(StepsToArrive(animation), 1) << from << " -> " << target;
        }
    }
}

// Limits so small that the distance between two numbers of the scale vanishes
// still give a defined number of decimals.
TEST(MeterScale, SubnormalLimitsGiveDefinedDecimals)
{
    for (double high : {5e-323, 1e-320, 2.5e-315, 1e-310, std::numeric_limits<double>::denorm_min() * 3}) {
        for (int height : {10, 200, 5000}) {
            const lmx::MeterScale scale = lmx::ComputeMeterScale(-high, high, height, 10);
            EXPECT_GE(scale.textPrecision, 0) << high;
            EXPECT_LE(scale.textPrecision, 100) << high;
        }
    }
}

TEST(MeterAnimation, NaNShownOrTarget)
{
    lmx::MeterAnimation animation;
    animation.SetTarget(kNaN);
    animation.Step();
    EXPECT_TRUE(animation.HasArrived());
    // From a NaN position the pointer jumps to the next target at once.
    animation.SetTarget(50);
    animation.Step();
    EXPECT_EQ(animation.GetShown(), 50);
    EXPECT_EQ(animation.GetLastStep(), 0);
}

} // namespace
