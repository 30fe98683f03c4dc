/*
 * Checks the arithmetic on Solmara parameter ids against tables of expected results. An id holds
 * its group above a 16-bit low part, and in groups 2 and 6 the thousands of that low part count
 * the element. The tests build ids, choose the id to request, split ids, classify the drive word
 * and edit id lists, all without a drive.
 */
#include "src/params/solmaraids.h"

#include <gtest/gtest.h>

namespace {

TEST(SolmaraIds, IndexToId)
{
    struct Case {
        unsigned group;
        unsigned index;
        uint32_t id;
    };
    // Group 2 ends at index 3999 and gives 0 beyond it, while group 6 takes 0x2345, which is 9029.
    // The index is cut to 16 bits before the limit applies, so 0x10005 counts as 5.
    const Case cases[] = {
        {2, 0, 0x20000},       {2, 3999, 0x20F9F}, {2, 4000, 0},         {2, 0x10005, 0x20005},
        {6, 0x12345, 0x62345}, {14, 2000, 0xE07D0}, {7, 0xFFFF, 0x7FFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Solmara::IndexToId(c.group, c.index), c.id) << c.group << " " << c.index;
}

TEST(SolmaraIds, RequestIdNamesTheReadThatDeliversTheValue)
{
    // Low parts are read in decimal: 0x3FC is 1020, element 1 of 20, so dropping the 1000 gives
    // 0x60014.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x603FA, 0x603FA},   // actual value 18, element 1: read element by element
        {0x603FC, 0x60014},   // actual value 20, element 1: read with its parameter
        {0x6002F, 0x6002F},   // 47
        {0x60BCD, 0x60015},   // 21 element 3: the value without its element
        {0x70102, 0x170000},  // the drive variables
        {0x70058, 0x70058},   {0x70101, 0x70058}, {0x30102, 0x70058}, {0x80101, 0x70058},
        {0x20406, 0x2001E},   // element 1 of P-30
        {0x2006E, 0x2006E},   {0x50035, 0x50000}, {0x40001, 0x40001},
        {0x10005, 0x10005},   {0xB0002, 0xB0002}, {0x170003, 0x170003},
        {0x2FFFF, 0x2FFFF},   // low part -1: -1 % 1000 stays -1
    };
    for (const auto& [id, request] : cases)
        EXPECT_EQ(Solmara::GetRequestId(id), request) << std::hex << id;
}

TEST(SolmaraIds, SplitsForTheLibrary)
{
    // 0x20521 has the low part 1313: element 1, hundreds 3, number 13. The E split returns all
    // three, the standard split only the 13.
    struct Case {
        uint32_t id;
        int32_t standard[3];
        int32_t e[3];
    };
    // -7 marks an output that the split leaves alone.
    const Case cases[] = {
        {0x2000F, {15, 0, 0}, {0, 15, 0}},        {0x2017B, {79, 0, 0}, {3, 79, 0}},
        {0x20521, {13, 0, 0}, {3, 13, 1}},        {0x607E5, {0, 21, 2}, {0, 21, 2}},
        {0x70058, {-7, -7, -7}, {-7, -7, -7}},    {0x50035, {-7, -7, -7}, {-7, -7, -7}},
    };
    for (const Case& c : cases) {
        int32_t s[3] = {-7, -7, -7};
        Solmara::SplitStandardId(c.id, s[0], s[1], s[2]);
        int32_t e[3] = {-7, -7, -7};
        Solmara::SplitEId(c.id, e[0], e[1], e[2]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(s[i], c.standard[i]) << std::hex << c.id << " standard " << i;
            EXPECT_EQ(e[i], c.e[i]) << std::hex << c.id << " E " << i;
        }
    }
}

TEST(SolmaraIds, DriveIdentificationWordNamesTheVariant)
{
    struct Case {
        uint32_t word;
        bool standard;
        bool e;
    };
    // Bits 12 to 15 decide, and higher bits are ignored, so 0x10002 is still standard.
    const Case cases[] = {
        {0x0302, true, false}, {0x1A05, false, true}, {0x2002, false, false}, {0x10002, true, false},
        {0x0002, true, false}, {0x1002, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Solmara::IsStandardDriveId(c.word), c.standard) << std::hex << c.word;
        EXPECT_EQ(Solmara::IsEDriveId(c.word), c.e) << std::hex << c.word;
    }
}

TEST(SolmaraIds, StateIdsAreAppendedAndIdsRemoved)
{
    // The list already holds 0x70058, which shows that appending does not look for duplicates.
    lmx::ParameterIdList ids = {0x70058};
    Solmara::AppendStateIds(ids);
    const lmx::ParameterIdList appended = {0x70058, 0x50000, 0x70058, 0x170000, 0x6000D,
                                           0x603F5, 0x607DD, 0x60BC5, 0x60FAD};
    EXPECT_EQ(ids, appended);
    // Both copies go, and the rest keep their order.
    Solmara::RemoveId(ids, 0x70058);
    const lmx::ParameterIdList remaining = {0x50000, 0x170000, 0x6000D, 0x603F5, 0x607DD, 0x60BC5, 0x60FAD};
    EXPECT_EQ(ids, remaining);
    Solmara::RemoveId(ids, 0x12345);
    EXPECT_EQ(ids, remaining);
}

} // namespace
