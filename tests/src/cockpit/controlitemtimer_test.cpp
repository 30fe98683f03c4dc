/*
 * Checks the arithmetic of the timer item without a window. A count is replayed by feeding each
 * shown value back into NextCountdownStep until it asks to stop, and the values shown on the way
 * are compared. The rounding to whole seconds and the font size for a scale are checked on their
 * own.
 */
#include "src/cockpit/controlitemtimer.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// The times a count shows from its start until it stops.
std::vector<uint32_t> CountFrom(double start)
{
    std::vector<uint32_t> shown;
    double time = start;
    // The bound turns a count that never stops into a failure; the longest one here takes 30
    // steps.
    for (int step = 0; step < 100; ++step) {
        const timeritem::CountdownStep next = timeritem::NextCountdownStep(time);
        // A step can both show a value and stop, as 1.0 shows 0 and ends, so the value is kept
        // before stop is looked at.
        if (next.showNext) {
            shown.push_back(next.next);
            time = next.next;
        }
        if (next.stop)
            return shown;
    }
    ADD_FAILURE() << "the count from " << start << " does not stop";
    return shown;
}

TEST(TimerCount, CountsWholeSecondsDownAndStopsWhenZeroIsShown)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double start;
        std::vector<uint32_t> shown;
    } cases[] = {
        {3.0, {2, 1, 0}},
        {2.7, {1, 0}},
        {1.0, {0}},
        {0.99, {}},
        {0.0, {}},
        // Times no count can be made of stop at the first step.
        {-0.5, {}},
        {-5.0, {}},
        {nan, {}},
        {infinity, {}},
        {-infinity, {}},
        {4294967296.0, {}},
        {1e300, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(CountFrom(c.start), c.shown);
    }
    EXPECT_EQ(CountFrom(30.0).size(), 30u);
    EXPECT_EQ(CountFrom(30.0).front(), 29u);
}

TEST(TimerCount, WholeSecondsDropTheFractionAndTakeTheLargestCount)
{
    // The largest 32-bit count; 4294967296 no longer fits and stops above.
    EXPECT_EQ(timeritem::WholeSeconds(4294967295.9), 4294967295u);
    EXPECT_EQ(timeritem::WholeSeconds(12.999), 12u);
    EXPECT_EQ(timeritem::WholeSeconds(-0.0), 0u);
}

TEST(TimerScaling, TheFontFollowsTheScaleButNeverShrinksBelowSeventyPercent)
{
    // Sizes are rounded: 7.4 gives 7 and 7.5 gives 8. For 9 points at 0.1 the limit of 0.7
    // applies, and 6.3 gives 6.
    const struct {
        int start;
        double scale;
        int points;
    } cases[] = {
        {10, 0.5, 7}, {10, 2.0, 20}, {10, 1.0, 10}, {10, 0.74, 7}, {10, 0.75, 8}, {9, 0.1, 6}, {12, 1.5, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " x " << c.scale);
        EXPECT_EQ(timeritem::ScaledPointSize(c.start, c.scale), c.points);
    }
}

} // namespace
