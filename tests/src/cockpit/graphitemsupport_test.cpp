// The bounds the curve items put on what screens and drives give them, and
// the scrolling window of the time graph over which its means are taken.
#include "src/cockpit/graphitemsupport.h"

#include "core/lmpointarray.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

// NaN compares unequal to everything, itself included, so it serves in the tables only as an input
// and not as an expected result.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Attributes that hold nothing but the sampling rate. A missing rate is tested with an empty map
// instead.
lmx::PropertyMap WithRate(const lm::Variant& rate)
{
    lmx::PropertyMap attributes;
    attributes.Set(wxT("samplingRate"), rate, lmx::PropertyMap::SetMode::AssignOrCreate);
    return attributes;
}

TEST(GraphItemBounds, ASamplingPeriodThatIsNotAFiniteMillisecondOrMoreCountsAsFiftyMilliseconds)
{
    EXPECT_EQ(graphitem::TimeGraphSamplingPeriod(lmx::PropertyMap()), 0.05);
    // The limit lies at 0.001 s, which is still accepted, while 0.0009 falls back to 0.05. A
    // number given as text is converted, and text that is no number gets the fallback like NaN and
    // infinity.
    const struct {
        lm::Variant rate;
        double period;
    } rows[] = {
        {lm::Variant(0.5), 0.5},     {lm::Variant(wxT("0.2")), 0.2}, {lm::Variant(0.001), 0.001},
        {lm::Variant(0.0009), 0.05}, {lm::Variant(0.0), 0.05},       {lm::Variant(-1.0), 0.05},
        {lm::Variant(kNaN), 0.05},   {lm::Variant(kInf), 0.05},      {lm::Variant(wxT("fast")), 0.05},
    };
    for (const auto& row : rows)
        EXPECT_EQ(graphitem::TimeGraphSamplingPeriod(WithRate(row.rate)), row.period) << row.rate.GetDouble(-99);
}

TEST(GraphItemBounds, ATimeSpanThatIsNotFiniteAndPositiveKeepsThePresentOne)
{
    // The present span is 30 in each row, so an expected 30 means that the candidate was turned
    // down. Zero is turned down as well as negative values.
    const struct {
        double candidate;
        double span;
    } rows[] = {{60.0, 60.0}, {0.5, 0.5}, {0.0, 30.0}, {-5.0, 30.0}, {kNaN, 30.0}, {kInf, 30.0}, {-kInf, 30.0}};
    for (const auto& row : rows)
        EXPECT_EQ(graphitem::CheckedTimeSpan(row.candidate, 30.0), row.span) << row.candidate;
}

TEST(GraphItemBounds, CapacitiesAreTheSpanOverThePeriodAndCapped)
{
    // The quotient is cut to a whole number: 10 / 0.3 = 33.3 gives 33, and 0.01 / 0.05 = 0.2 gives
    // 0. A quotient such as 1e303 fits no uint32_t, so the cap has to act before the conversion to
    // an integer. A NaN period gives 0.
    const struct {
        double span;
        double period;
        uint32_t capacity;
    } rows[] = {
        {30.0, 0.05, 600},     {60.0, 0.05, 1200},    {10.0, 0.3, 33},          {0.01, 0.05, 0},
        {3000.0, 0.05, 60000}, {1e9, 0.001, 100000},  {1e300, 0.001, 100000},   {30.0, kNaN, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(graphitem::CurveCapacity(row.span, row.period), row.capacity) << row.span << " / " << row.period;
    EXPECT_EQ(graphitem::CappedPairCount(50), 50u);
    EXPECT_EQ(graphitem::CappedPairCount(0xFFFFFFFF), graphitem::kMaxPairs);
}

TEST(GraphItemBounds, TimerIntervalsAreWholeMillisecondsWithinTheTimersRange)
{
    // The period is in seconds. 0.0001 s would be a tenth of a millisecond and is raised to 1, and
    // 1e12 s is more milliseconds than an int holds, so it ends at INT_MAX.
    const struct {
        double period;
        int ms;
    } rows[] = {{0.05, 50}, {0.5, 500}, {0.2, 200}, {1.5, 1500}, {0.001, 1}, {0.0001, 1}, {1e12, INT_MAX}};
    for (const auto& row : rows)
        EXPECT_EQ(graphitem::TimerIntervalMs(row.period), row.ms) << row.period;
}

// Curve 1 of a graph sampled every 0.25 time spans: x = 0, 0.25, 0.5, ...
lm::DoubleValuePairArray Sampled(uint32_t capacity, int samples)
{
    // The y value is the sample's index, so a mean tells which pairs the ring still holds:
    // capacity 5 and 9 samples leave y = 4..8 at x = 1..2. Steps of 0.25 are exact in binary, so
    // pairs right on the window's edge compare reliably.
    lm::DoubleValuePairArray curve;
    curve.SetCapacity(capacity);
    for (int i = 0; i < samples; ++i)
        curve.Add(i * 0.25, i);
    return curve;
}

TEST(TimeGraphWindow, TheWindowStartsAtTheFirstPairInsideTheVisibleSpan)
{
    // The window is 1 wide in x and includes its left edge. With 7 samples the newest x is 1.5,
    // the edge is 0.5, and that pair has index 2. In the full ring the stored x are 1..2 and the
    // edge is 1, so a search from the previous start 1 would miss the pair now at index 0.
    const struct {
        const char* what;
        uint32_t capacity;
        int samples;
        uint32_t previousStart;
        uint32_t start;
    } rows[] = {
        {"within the first span every pair is visible", 100, 4, 0, 0},
        {"x = 1.5 shows x = 0.5 and later", 100, 7, 0, 2},
        {"the search goes on from the previous start", 100, 8, 2, 3},
        {"a full ring dropped the oldest pair: one step back first", 5, 9, 1, 0},
        {"no pair in the span: the search stops at the stored pairs", 100, 3, 0, 3},
        {"an empty curve", 100, 0, 0, 0},
        {"a start behind the pairs of cleared curves searches from the first", 100, 2, 40, 0},
    };
    for (const auto& row : rows) {
        const lm::DoubleValuePairArray curve = Sampled(row.capacity, row.samples);
        // An empty curve has no newest pair, and its count less one would be no valid index, so x
        // is a fixed 2.0 there.
        double x = curve.GetCount() > 0 ? curve.GetX(curve.GetCount() - 1, 0) : 2.0;
        // The sample count picks out the row without a visible pair: the edge is then 4, beyond
        // the last stored x of 0.5. Another row with 3 samples would get this x too.
        if (row.samples == 3)
            x = 5.0; // the newest sample of curve 1 lies far behind the others
        EXPECT_EQ(graphitem::AdvanceWindowStart(curve, row.previousStart, x), row.start) << row.what;
    }
}

TEST(TimeGraphWindow, TheMeanCoversThePairsFromTheWindowStartToTheNewest)
{
    // Ten samples, y = 0..9, in a ring of five: the stored pairs are y = 5..9
    // at x = 1.25..2.25; the visible span 1.25..2.25 holds all of them.
    lm::DoubleValuePairArray curve = Sampled(5, 10);
    const uint32_t start = graphitem::AdvanceWindowStart(curve, 0, 2.25);
    EXPECT_EQ(start, 0u);
    // (5 + 6 + 7 + 8 + 9) / 5 = 7.
    EXPECT_EQ(curve.GetMeanY(start, graphitem::kToLastPair, 0.0), 7.0);
    // One more sample at x = 2.5 drops y = 5 and leaves x = 1.5 .. 2.5.
    curve.Add(2.5, 10);
    // The start stays 0 although the window moved, because the ring dropped its oldest pair and
    // the others moved down by one index. The mean is now taken over y = 6..10, which gives 8.
    const uint32_t next = graphitem::AdvanceWindowStart(curve, start, 2.5);
    EXPECT_EQ(next, 0u);
    EXPECT_EQ(curve.GetMeanY(next, graphitem::kToLastPair, 0.0), 8.0);
    // Without a pair in the span the mean falls back to its default.
    EXPECT_EQ(curve.GetMeanY(curve.GetCount(), graphitem::kToLastPair, 0.0), 0.0);
}

TEST(TimeGraphWindow, TheTimeAxisCountsTimeSpansSinceTheStart)
{
    // The time is in milliseconds and the span in seconds: 15000 ms of 30 s is 0.5. The axis does
    // not wrap after a full span, so 45000 ms gives 1.5, and x keeps rising as the window search
    // expects.
    EXPECT_EQ(graphitem::TimeAxisX(0, 30.0), 0.0);
    EXPECT_DOUBLE_EQ(graphitem::TimeAxisX(15000, 30.0), 0.5);
    EXPECT_DOUBLE_EQ(graphitem::TimeAxisX(45000, 30.0), 1.5);
}

} // namespace
