// The values the device-info frame lists, in order.
#include "src/cockpit/deviceinfoframe.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks which parameter ids the frame's upper and lower lists hold and in what order, depending
// on the vendor text and on the flag for the optional value.
TEST(DeviceInfoLists, TheVendorsOwnValueFollowsTheFirst)
{
    struct Case {
        const wchar_t* vendor;
        bool listed;
    };
    // Only the exact text counts.
    const Case cases[] = {{L"HALBEK", true}, {L"halbek", false}, {L"HALBEK ", false}, {L"", false}, {L"Dravon", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vendor);
        const std::vector<lmx::ParameterId> ids = deviceinfo::UpperIds(c.vendor, false);
        ASSERT_GE(ids.size(), 3u);
        EXPECT_EQ(ids[0], 0x50020u);
        // With HALBEK the extra id 0x5000C takes the place where other vendors have 0x50001, and
        // the list grows from 25 ids to 26.
        EXPECT_EQ(ids[1], c.listed ? 0x5000Cu : 0x50001u);
        EXPECT_EQ(ids.size(), c.listed ? 26u : 25u);
    }
}

TEST(DeviceInfoLists, TheOptionalValueStandsBeforeTheLast)
{
    const std::vector<lmx::ParameterId> without = deviceinfo::UpperIds(wxT("Dravon"), false);
    EXPECT_EQ(std::count(without.begin(), without.end(), 0x700C1u), 0);
    EXPECT_EQ(without.back(), 0x1400B3u);

    const std::vector<lmx::ParameterId> with = deviceinfo::UpperIds(wxT("Dravon"), true);
    // Stops the test on a wrong length, since the checks below count back from the end: the added
    // id must sit between 0x5003C and 0x1400B3.
    ASSERT_EQ(with.size(), without.size() + 1);
    EXPECT_EQ(with[with.size() - 3], 0x5003Cu);
    EXPECT_EQ(with[with.size() - 2], 0x700C1u);
    EXPECT_EQ(with.back(), 0x1400B3u);
}

TEST(DeviceInfoLists, TheLowerGridHoldsTheSevenInformationValues)
{
    EXPECT_EQ(deviceinfo::LowerIds(),
              (std::vector<lmx::ParameterId>{0x40001, 0x40002, 0x40003, 0x40004, 0x40005, 0x40006, 0x40007}));
}

} // namespace
