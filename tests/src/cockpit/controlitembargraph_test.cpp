// The bar's length as the value's share of the maximum.
#include "src/cockpit/controlitembargraph.h"
#include "src/cockpit/controlitemfactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// BarValue gives the share in ten-thousandths with the fraction cut off: 25 of 200 is 0.125, so
// 1250, and 1 of 3 is 3333.3, so 3333. Finite shares above one stop at 10000, and inputs without a
// usable share give 0.
TEST(BarGraphValue, IsTheValuesShareOfTheMaximumInTenThousandths)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double value;
        double maximum;
        unsigned expected;
    };
    // The last row divides 1e300 by 1e-300, which overflows a double. The limit to 10000 therefore
    // has to act before the conversion to an integer, because converting a double out of the
    // integer's range is undefined.
    const Case cases[] = {
        {"one eighth", 25, 200, 1250},
        {"truncated, not rounded", 1, 3, 3333},
        {"at the maximum", 200, 200, 10000},
        {"above the maximum the bar is full", 300, 200, 10000},
        {"the readings of missing parameters: half", 50, 100, 5000},
        {"zero", 0, 200, 0},
        // Values a drive or file may bring that have no share.
        {"maximum 0", 25, 0, 0},
        {"negative maximum", 25, -200, 0},
        {"maximum no number", 25, nan, 0},
        {"negative value", -25, 200, 0},
        {"value no number", nan, 200, 0},
        {"infinite value", inf, 200, 10000},
        {"infinite maximum", 25, inf, 0},
        {"a share too large for any integer", 1e300, 1e-300, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bargraph::BarValue(c.value, c.maximum), c.expected);
    }
}

// The keys are compared exactly, including case, against the list of registered kinds.
TEST(DisplayItemKinds, AreRegisteredUnderTheirKeys)
{
    const std::vector<wxString> keys = GetControlItemKeys();
    for (const wxChar* key : {wxT("BarGraph"), wxT("Gauge"), wxT("Status")})
        EXPECT_NE(std::find(keys.begin(), keys.end(), wxString(key)), keys.end()) << key;
}

} // namespace
