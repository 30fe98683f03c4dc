/*
 * Pins down the numeric contract of the ZSP value ids: a group number in the upper 16 bits and an
 * index in the lower 16. The tests go from building and classifying single ids, through the
 * ordered lists made per group, to the combined list read after connecting and the scope channel
 * lookups. The list helpers append to a list owned by the caller, so what it already holds and the
 * order of the calls shape the result. Most expectations are literal tables, so a changed id,
 * order or limit shows up as a failing row.
 */
#include "src/comm/zspvalueids.h"

#include <gtest/gtest.h>

namespace {

TEST(ZspValueIds, IndexConversions)
{
    EXPECT_EQ(ZSP::IndexToId(11, 19), 0xB0013u);
    // Index 1024 is refused with id 0 for group 2. The next line passes because 0x10005 is cut to
    // 5 before that limit matters. Group 7 below accepts 0x2345, far above 1023, so the limit does
    // not hold for every group.
    EXPECT_EQ(ZSP::IndexToId(2, 1024), 0u);
    EXPECT_EQ(ZSP::IndexToId(2, 0x10005), 0x20005u); // only the low 16 bits count
    EXPECT_EQ(ZSP::IndexToId(14, 1023), 0xE03FFu);
    EXPECT_EQ(ZSP::IndexToId(7, 0x12345), 0x72345u);
    EXPECT_EQ(ZSP::Group16IndexToId(5), 0x100005u);
    EXPECT_TRUE(ZSP::IsValidParameterIndex(480));
    EXPECT_FALSE(ZSP::IsValidParameterIndex(481));
    EXPECT_TRUE(ZSP::IsValidMMIIndex(1023));
    EXPECT_FALSE(ZSP::IsValidMMIIndex(1024));
    // The check returns a code, not a bool: a bad index gives nonzero, the opposite sense of
    // IsValidMMIIndex.
    EXPECT_EQ(ZSP::CheckMMIIndex(1024), 4203);
}

TEST(ZspValueIds, Classification)
{
    struct Case {
        uint32_t id;
        uint32_t key;
        bool needsRequest;
        bool writable;
    };
    // A key is either the id itself or its group's base, as 0x30005 gives 0x30000. Group 16 maps
    // onto group 2, so 0x100005 gives 0x20005, while index 0x40A (1034) is past 1023 and gives 0.
    const Case cases[] = {
        {0x30005, 0x30000, true, false},   {0x100005, 0x20005, false, false}, {0x10040A, 0, false, false},
        {0x20005, 0x20005, false, true},   {0x70058, 0x70058, true, false},   {0xE0001, 0xE0001, false, true},
        {0x60049, 0x60049, true, false},   {0x0005, 0x0005, false, false},    {0x150012, 0x150000, true, false},
        {0x190051, 0x190051, true, true},  {0x180000, 0x180000, true, true},  {0xC0002, 0xC0000, true, false},
        {0x190000, 0x190000, true, true},  {0x10002, 0x10002, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZSP::GetValueRequestKey(c.id), c.key) << std::hex << c.id;
        EXPECT_EQ(ZSP::NeedsValueRequest(c.id), c.needsRequest) << std::hex << c.id;
        EXPECT_EQ(ZSP::IsWritableValueId(c.id), c.writable) << std::hex << c.id;
    }
    EXPECT_FALSE(ZSP::IsWritableValueId(0x170000));

    // Both ends of the two ranges, 70 to 79 and 144 to 153, are tested here, and their outer
    // neighbours below.
    for (uint32_t id : {0x20046u, 0x2004Fu, 0x20090u, 0x20099u})
        EXPECT_TRUE(ZSP::IsUserDefinableParameter(id)) << std::hex << id;
    for (uint32_t id : {0x20045u, 0x20050u, 0x2008Fu, 0x2009Au})
        EXPECT_FALSE(ZSP::IsUserDefinableParameter(id)) << std::hex << id;
    for (uint32_t id : {0x70075u, 0x70076u, 0x70077u, 0x7008Du})
        EXPECT_TRUE(ZSP::IsErrorWordId(id));
    EXPECT_FALSE(ZSP::IsErrorWordId(0x70058));
}

TEST(ZspValueIds, UniqueListsAppendOnceAndCountOnce)
{
    ZSP::IdList ids{1};
    // Starting from {1}, the first 2 and the 3 are appended; the second 2 and the 1 are skipped,
    // so the count is 2.
    EXPECT_EQ(ZSP::AddUniqueIds(ids, {2, 2, 1, 3}), 2);
    EXPECT_EQ(ids, (ZSP::IdList{1, 2, 3}));
    ZSP::GroupList groups{4};
    EXPECT_EQ(ZSP::AddUniqueGroups(groups, {4, 5}), 1);
    EXPECT_TRUE(ZSP::ContainsGroup(groups, 5));
    EXPECT_FALSE(ZSP::AddUniqueGroup(groups, 5));
}

TEST(ZspValueIds, GroupListsInTheirFixedOrder)
{
    struct Case {
        unsigned group;
        ZSP::IdList expected;
    };
    // The order is part of the contract and is not always ascending: in group 3, 0x3000F comes
    // before 0x30005. Group 6 yields no ids.
    const Case cases[] = {
        {3, {0x30001, 0x30002, 0x30003, 0x30004, 0x3000F, 0x30005, 0x30021, 0x30022, 0x30023, 0x30007, 0x30008, 0x30009}},
        {4, {0x40001, 0x40002, 0x40003, 0x40004, 0x40005, 0x40006, 0x40007}},
        {5, {0x50001, 0x50002, 0x50003, 0x50004, 0x50005, 0x5000A, 0x50006, 0x5000C, 0x50007, 0x50008, 0x50009, 0x5000B}},
        {8, {0x80001, 0x80002, 0x80003, 0x80004, 0x80005}},
        {9, {0x90001, 0x90002, 0x90003, 0x90004, 0x90005, 0x90006}},
        {10, {0xA0001, 0xA0002, 0xA0003}},
        {12, {0xC0001, 0xC0002, 0xC0003}},
        {13, {0xD0001, 0xD0002, 0xD000B, 0xD000C, 0xD000D, 0xD000E, 0xD0015, 0xD001F, 0xD0020, 0xD0029, 0xD002A,
              0xD005B, 0xD005C, 0xD005D, 0xD005E}},
        {21, {0x150011, 0x150012}},
        {22, {0x160001}},
        {6, {}},
    };
    for (const Case& c : cases) {
        ZSP::IdList ids;
        ZSP::AddGroupIds(c.group, ids);
        EXPECT_EQ(ids, c.expected) << c.group;
        ZSP::AddGroupIds(c.group, ids); // a second pass adds nothing
        EXPECT_EQ(ids, c.expected) << c.group;
    }

    ZSP::IdList status;
    ZSP::AddGroupIds(11, status);
    ASSERT_EQ(status.size(), 20u);
    EXPECT_EQ(status.back(), 0xB0013u);

    ZSP::IdList parameters;
    ZSP::AddGroupIds(2, parameters);
    ZSP::AddGroupIds(2, parameters); // parameters are appended without a duplicate test
    // Each pass adds 481 ids, indices 0 to 480, so element 480 ends the first pass.
    ASSERT_EQ(parameters.size(), 962u);
    EXPECT_EQ(parameters[480], 0x201E0u);
    // The result is not the number of ids: groups 4 and 8 list 7 and 5 of them above.
    EXPECT_EQ(ZSP::AddIdsOfGroups({4, 8}, parameters), 2);
}

TEST(ZspValueIds, ReadListAfterConnecting)
{
    ZSP::IdList ids;
    ZSP::GetReadIdList(ids);
    // 13 base ids, 20 status records, 0x130000, 13 more, 481 parameters
    ASSERT_EQ(ids.size(), 13u + 20u + 1u + 13u + 481u);
    EXPECT_EQ(ids[0], 0x150000u);
    EXPECT_EQ(ids[12], 0x70077u);
    EXPECT_EQ(ids[13], 0xB0000u);
    EXPECT_EQ(ids[33], 0x130000u);
    EXPECT_EQ(ids[34], 0x180000u);
    EXPECT_EQ(ids[46], 0x190190u);
    EXPECT_EQ(ids[47], 0x20000u);
    EXPECT_EQ(ids.back(), 0x201E0u);

    // All four helpers append to one list, so the expected value also fixes the order of these
    // calls.
    ZSP::IdList small;
    ZSP::AddErrorWordIds(small);
    ZSP::AddIdentificationKeys(small);
    ZSP::GetConversionParameterIds(small);
    ZSP::GetInputIds(small);
    EXPECT_EQ(small, (ZSP::IdList{0x7008D, 0x70075, 0x70076, 0x70077, 0x40000, 0x50000, 0xC0000, 0x20005, 0x20007,
                                  0x20029, 0x20035, 0x30001, 0x30002, 0x30003, 0x30004, 0x3000F, 0x90001, 0x90002,
                                  0x150011, 0x150012}));
}

TEST(ZspValueIds, InternalScopeChannels)
{
    struct Case {
        const char* board;
        int32_t version;
        uint32_t id;
        unsigned table;
    };
    // The table depends on board, version and id together. For "GA/GB", id 0x80002 moves from 114
    // to 186 between versions 0x30042 and 0x30043.
    const Case cases[] = {
        {"GD", 0x30050, 0x60049, 73},    {"GD", 0x30050, 0x80002, 187},   {"GA/GB", 0x30042, 0x80002, 114},
        {"GA/GB", 0x30043, 0x80002, 186}, {"GA/GB", 0x30045, 0x80005, 186}, {"GA/GB", 0x30046, 0x80001, 187},
        {"GD", 0, 0x30004, 79},          {"GD", 0, 0x3000F, 79},          {"GD", 0, 0x90005, 135},
        {"GD", 0, 0x90006, 136},         {"GD", 0, 0x90003, 148},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZSP::GetScopeChannelTable(c.board, c.version, c.id), c.table) << std::hex << c.id;

    EXPECT_EQ(ZSP::GetScopeChannelKind(0x30008), 1);
    EXPECT_EQ(ZSP::GetScopeChannelKind(0x80005), 1);
    EXPECT_EQ(ZSP::GetScopeChannelKind(0x700B9), 2);
    EXPECT_EQ(ZSP::GetScopeChannelKind(0x30009), 0);

    // In these rows the flag bit is the id's index minus one: index 15 tests bit 14, which is
    // 0x4000.
    EXPECT_TRUE(ZSP::GetScopeChannelBit("GD", 0x30050, 0x4000, 0x3000F));
    EXPECT_TRUE(ZSP::GetScopeChannelBit("GD", 0x30050, 0x04, 0x30003));
    EXPECT_FALSE(ZSP::GetScopeChannelBit("GD", 0x30050, 0x04, 0x30002));
    // Older first-board firmware: the whole byte of the flag counts.
    EXPECT_TRUE(ZSP::GetScopeChannelBit("GA/GB", 0x30042, 0x00000200, 0x80002));
    // The same flags fail for the other board, where index 2 needs bit 1 and 0x200 sets only bit
    // 9.
    EXPECT_FALSE(ZSP::GetScopeChannelBit("GD", 0x30042, 0x00000200, 0x80002));
    EXPECT_TRUE(ZSP::GetScopeChannelBit("GD", 0x30050, 0x10, 0x80005));
    // An id without a scope channel bit gives false even with all flags set.
    EXPECT_FALSE(ZSP::GetScopeChannelBit("GD", 0x30050, 0xFFFFFFFF, 0x70058));
}

} // namespace
