/*
 * Checks how an interval in seconds becomes a whole number of milliseconds.
 */
#include "common.wx/lmxrefreshtimerctrl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(RefreshInterval, TruncatesToWholeMillisecondsWithinTheTimersRange)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // Fractions are cut, not rounded: 0.0125 s gives 12. Zero, negative values and NaN give 1, and
    // results too large for int32_t give kMax.
    const struct {
        double seconds;
        int milliseconds;
    } cases[] = {
        {0.5, 500},
        {0.001, 1},
        {0.0125, 12},
        {1.0009, 1000},
        {60.0, 60000},
        {0.0, 1},
        {-3.0, 1},
        {std::numeric_limits<double>::quiet_NaN(), 1},
        {1e12, kMax},
        {std::numeric_limits<double>::infinity(), kMax},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lmx::RefreshIntervalMilliseconds(c.seconds), c.milliseconds) << c.seconds;
}

} // namespace
