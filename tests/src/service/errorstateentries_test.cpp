// Reading the error history, the counters and the value columns from a
// document, and the requests that keep them fresh.
#include "src/service/errorstateentries.h"

#include "src/base/appservices.h"
#include "tests/src/service/errorstate_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using lmtest::AddCounter;
using lmtest::AddDescribingParameter;
using lmtest::AddHistorySlot;
using lmtest::TestFamilyDocument;

// Keeps the entries' order, so one comparison checks both which slots were listed and how they
// were sorted.
std::vector<lmx::ParameterId> IdsOf(const std::vector<errorstate::ErrorHistoryEntry>& entries)
{
    std::vector<lmx::ParameterId> ids;
    for (const auto& entry : entries)
        ids.push_back(entry.id);
    return ids;
}

class ErrorStateEntriesTest : public testing::Test {
protected:
    // Tests here raise the access level, which outlives the fixture, so each one ends by setting
    // it back to 2.
    void TearDown() override { SetAccessLevel(2); }
    TestFamilyDocument doc;
};

TEST(ErrorTimeTest, ShowsHoursMinutesAndSecondsWithoutLimitOnTheHours)
{
    // The last case is the largest 32-bit value: 4294967295 seconds are 1193046 full hours with
    // 1695 seconds left, which is 28:15. Read as signed it would be negative.
    const std::pair<uint32_t, const wxChar*> cases[] = {
        {0, wxT("0:00:00")},       {59, wxT("0:00:59")},           {3725, wxT("1:02:05")},
        {360000, wxT("100:00:00")}, {0xFFFFFFFF, wxT("1193046:28:15")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorstate::FormatErrorTime(c.first), c.second) << c.first;
}

// ReadHistory takes the level as an argument, so this test does not touch the program's own access
// level.
TEST_F(ErrorStateEntriesTest, UnusedSlotsAreNeverListedAndHiddenOnesOnlyFromLevelFour)
{
    AddHistorySlot(doc, {0xB0000, 11, 100});
    AddHistorySlot(doc, {0xB0001, 0xFFFFFFFF, 200});
    // This slot has an error number but time stamp 0, and it is expected at no level, just like
    // the slot numbered 0xFFFFFFFF.
    AddHistorySlot(doc, {0xB0002, 12, 0});
    // The last value makes the slot hidden from customers. Its time stamp 300 is later than 100,
    // so from level 4 on it comes before slot 0.
    AddHistorySlot(doc, {0xB0003, 13, 300, 5, 0});
    struct Case {
        int level;
        std::vector<lmx::ParameterId> ids;
    };
    // Levels 3 and 4 stand on either side of the limit where the hidden slot appears.
    const Case cases[] = {{1, {0xB0000}}, {3, {0xB0000}}, {4, {0xB0003, 0xB0000}}, {5, {0xB0003, 0xB0000}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(IdsOf(errorstate::ReadHistory(doc, c.level)), c.ids);
    }
}

TEST_F(ErrorStateEntriesTest, NewestComeFirstAndEqualTimesFollowTheSlotsRound)
{
    // The drive fills the slots in turn: of two errors in the same second the
    // later slot is the newer one, but slot 0 follows the last slot.
    AddHistorySlot(doc, {0xB0000, 1, 500});
    AddHistorySlot(doc, {0xB0002, 2, 700});
    AddHistorySlot(doc, {0xB0005, 5, 700});
    AddHistorySlot(doc, {0xB0007, 7, 900});
    // 0xB0013 is slot 19, the last of the 20, and shares its time stamp 500 with slot 0.
    AddHistorySlot(doc, {0xB0013, 19, 500});
    const std::vector<errorstate::ErrorHistoryEntry> entries = errorstate::ReadHistory(doc, 2);
    // The tie at 700 puts slot 5 before slot 2. The tie at 500 puts slot 0 before slot 19, because
    // after the last slot the drive goes on at slot 0; comparing slot numbers alone would reverse
    // that pair.
    EXPECT_EQ(IdsOf(entries), (std::vector<lmx::ParameterId>{0xB0007, 0xB0005, 0xB0002, 0xB0000, 0xB0013}));
    EXPECT_EQ(entries.front().errorNumber, 7u);
    EXPECT_EQ(entries.front().timeStamp, 900u);
}

TEST_F(ErrorStateEntriesTest, TimeStampsCompareUnsigned)
{
    AddHistorySlot(doc, {0xB0000, 1, 0x7FFFFFFF});
    // One more than the largest signed 32-bit value: a signed comparison would make it negative
    // and sort it as the older error.
    AddHistorySlot(doc, {0xB0001, 2, 0x80000000});
    EXPECT_EQ(IdsOf(errorstate::ReadHistory(doc, 2)), (std::vector<lmx::ParameterId>{0xB0001, 0xB0000}));
}

TEST_F(ErrorStateEntriesTest, MissingPropertiesTakeTheirDefaults)
{
    // Only the time stamp is set, and it is not zero, so the slot still counts as used and is
    // listed.
    lmtest::SetTestProperty(doc, 0xB0004, wxT("time_stamp"), lm::Variant(uint32_t{60}));
    const auto entries = errorstate::ReadHistory(doc, 2);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].errorNumber, 0u);
    EXPECT_EQ(entries[0].activeTime, 0u);
    // Visible is the default, which is why the entry is returned at level 2 at all.
    EXPECT_EQ(entries[0].visibleToCustomer, 1u);
}

TEST_F(ErrorStateEntriesTest, CountersThatCountedNothingAreLeftOut)
{
    // The counters are added out of order on purpose; the result has to come back sorted by id.
    AddCounter(doc, 0x130010, 16, 3);
    AddCounter(doc, 0x130003, 3, 0);
    AddCounter(doc, 0x130002, 2, 1);
    AddCounter(doc, 0x130040, 64, 9); // beyond the counters
    const auto counters = errorstate::ReadCounters(doc);
    // Of the four, the one with count 0 and the one past the range drop out.
    ASSERT_EQ(counters.size(), 2u);
    EXPECT_EQ(counters[0].id, 0x130002u);
    EXPECT_EQ(counters[1].id, 0x130010u);
    EXPECT_EQ(counters[1].errorNumber, 16u);
    EXPECT_EQ(counters[1].count, 3u);
}

TEST_F(ErrorStateEntriesTest, ValueColumnsFollowFamilyKindAndReadLevel)
{
    SetAccessLevel(2);
    AddDescribingParameter(doc, 0x6004E, wxT("Set frequency"), wxT("Hz"), 2);
    AddDescribingParameter(doc, 0x60068, wxT("Ramp frequency"), wxT("Hz"), 1);
    // Read level 3 keeps the motor current out of every case in the table below, which runs at
    // level 2.
    AddDescribingParameter(doc, 0x6004B, wxT("Motor current"), wxT("A"), 1, 3);
    AddDescribingParameter(doc, 0x60065, wxT("Torque"), wxT("int"), 0);
    struct Case {
        bool dravon;
        bool gd;
        bool gds;
        std::vector<std::wstring> keys;
    };
    // Outside the dravon family there are no columns, whatever the kind says. The plain family has
    // eight, and either GD or GDS adds f_soll_ramp, n_act and torque to make eleven. Most of these
    // columns have no describing parameter here and are listed all the same.
    const Case cases[] = {
        {false, true, false, {}},
        {true, false, false, {L"f_soll", L"f_mech_filter", L"u_motor", L"u_zk", L"p_zk", L"u_netz", L"igbt_temp",
                              L"innentemp"}},
        {true, true, false, {L"f_soll", L"f_soll_ramp", L"f_mech_filter", L"u_motor", L"u_zk", L"p_zk", L"u_netz",
                             L"n_act", L"torque", L"igbt_temp", L"innentemp"}},
        {true, false, true, {L"f_soll", L"f_soll_ramp", L"f_mech_filter", L"u_motor", L"u_zk", L"p_zk", L"u_netz",
                             L"n_act", L"torque", L"igbt_temp", L"innentemp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        // The answers of the last case, a GDS drive, stay in force for the checks after the loop.
        doc.answers.dravon = c.dravon;
        doc.answers.kindGD = c.gd;
        doc.answers.kindGDS = c.gds;
        std::vector<std::wstring> keys;
        for (const auto& column : errorstate::MakeValueColumns(doc))
            keys.push_back(column.key.ToStdWstring());
        EXPECT_EQ(keys, c.keys);
    }
    // The motor current is readable from level 3 on.
    SetAccessLevel(3);
    const auto columns = errorstate::MakeValueColumns(doc);
    // Guards the access to index 3, where i_motor now stands after f_soll, f_soll_ramp and
    // f_mech_filter.
    ASSERT_GE(columns.size(), 4u);
    EXPECT_EQ(columns[0].title, wxT("Set frequency"));
    EXPECT_EQ(columns[0].unit, wxT("Hz"));
    EXPECT_EQ(columns[0].decimals, 2);
    EXPECT_EQ(columns[3].key, wxT("i_motor"));
    EXPECT_EQ(columns[3].unit, wxT("A"));
    // A type marker is no unit; a missing parameter has automatic decimals.
    const auto torque = std::find_if(columns.begin(), columns.end(), [](const auto& x) { return x.key == wxT("torque"); });
    ASSERT_NE(torque, columns.end());
    EXPECT_TRUE(torque->unit.empty());
    const auto filter = std::find_if(columns.begin(), columns.end(), [](const auto& x) { return x.key == wxT("f_mech_filter"); });
    ASSERT_NE(filter, columns.end());
    EXPECT_EQ(filter->decimals, -1);
}

TEST_F(ErrorStateEntriesTest, RequestsComeInTheirFixedOrder)
{
    // Turns the recorded calls into one list of strings, value requests as their hexadecimal id
    // and other calls by name, so that a single comparison covers the order across both sorts.
    const auto requests = [this] {
        std::vector<std::string> names;
        for (const auto& call : doc.Calls())
            names.push_back(call.name == "RequestValue" ? wxString::Format(wxT("%X"), call.id).ToStdString()
                                                        : call.name);
        return names;
    };
    // With true, the counters at 130000, the history and 40001 are requested as well, placed
    // between the four current values and the closing 10003.
    errorstate::RequestErrorValues(doc, true);
    EXPECT_EQ(requests(), (std::vector<std::string>{"7008D", "70076", "70075", "70077", "130000",
                                                    "RequestErrorHistory", "40001", "10003"}));
    // Without this the second list would still begin with the eight calls of the first request.
    doc.ClearCalls();
    errorstate::RequestErrorValues(doc, false);
    EXPECT_EQ(requests(), (std::vector<std::string>{"7008D", "70076", "70075", "70077", "10003"}));
}

} // namespace
