/*
 * Imports raw device blocks into a DravonParameterObjectVector and compares the objects that come
 * out, then goes the other way and builds stimulation records from stored values. The importing
 * tests lay out bytes by offset with PutU32, PutFloat or plain indexing, pass them on through
 * BlockOf, and read back ids with IdsOf or single properties. For the numbered blocks an id holds
 * the block number in its upper 16 bits and an index in the lower ones, so 0x130001 is block 19,
 * index 1.
 */
#include "src/params/dravonparameterobjectvector.h"

#include "src/comm/zspdatatypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Hands over the buffer's address and length, so the buffer has to stay alive and unresized while
// the block is used. A temporary such as Bytes(7, 1) lasts until the end of the import expression.
DravonValueBlock BlockOf(const Bytes& bytes)
{
    return {bytes.data(), bytes.size()};
}

void PutU32(Bytes& bytes, size_t offset, uint32_t value)
{
    // Grows the buffer with zeros when the four bytes do not fit, and never shrinks it. Writing at
    // offset 4 of a 4-byte buffer gives 8 bytes, so the highest offset written sets the block's
    // length.
    if (bytes.size() < offset + 4)
        bytes.resize(offset + 4);
    ZSP::SetLE32(&bytes[offset], value);
}

void PutFloat(Bytes& bytes, size_t offset, float value)
{
    PutU32(bytes, offset, ZSP::FloatToBits(value));
}

lmx::ParameterIdList IdsOf(const DravonParameterObjectVector& vector)
{
    // Callers compare this list in order: block 3 yields 0x3000F before 0x30007, so expected ids
    // must not be sorted by number.
    lmx::ParameterIdList ids;
    vector.CollectIds(ids, nullptr);
    return ids;
}

// Block 3: which rows a board type, firmware and device kind take.
struct Block3Case {
    const char* name;
    uint32_t boardType;
    uint32_t firmware;
    const wchar_t* deviceKind;
    lmx::ParameterIdList expected;
};

class Block3 : public testing::TestWithParam<Block3Case> {};

TEST_P(Block3, SetsTheRowsItsConditionsAllow)
{
    const Block3Case& c = GetParam();
    Bytes bytes(16, 0);
    PutU32(bytes, 0, 0xFFFFFFFF);
    PutFloat(bytes, 4, 1.5f);
    PutFloat(bytes, 8, 2.5f);
    PutFloat(bytes, 12, 3.5f);
    DravonParameterObjectVector vector;
    EXPECT_TRUE(vector.ImportBlock3(BlockOf(bytes), c.firmware, c.deviceKind, c.boardType, nullptr));
    EXPECT_EQ(IdsOf(vector), c.expected);
}

// Board 3 with device kind GA/GB gets rows 7, 8 and 9 at firmware 0x30046 but not at 0x30045,
// whereas GD has them at 0x30045 already. The board type narrows the set on its own: board 5 has
// the newer firmware and GD, yet takes just rows 5, 0x21 and 0x22.
INSTANTIATE_TEST_SUITE_P(
    BoardAndFirmware, Block3,
    testing::Values(
        Block3Case{"board3_old_firmware", 3, 0x30045, L"GA/GB",
                   {0x30001, 0x30002, 0x30003, 0x30004, 0x3000F, 0x30021, 0x30022, 0x30023}},
        Block3Case{"board3_extended_firmware", 3, 0x30046, L"GA/GB",
                   {0x30001, 0x30002, 0x30003, 0x30004, 0x3000F, 0x30007, 0x30008, 0x30009, 0x30021, 0x30022,
                    0x30023}},
        Block3Case{"board3_other_device_kind", 3, 0x30045, L"GD",
                   {0x30001, 0x30002, 0x30003, 0x30004, 0x3000F, 0x30007, 0x30008, 0x30009, 0x30021, 0x30022,
                    0x30023}},
        Block3Case{"board5", 5, 0x30046, L"GD", {0x30005, 0x30021, 0x30022}},
        Block3Case{"board1", 1, 0x30046, L"GD",
                   {0x30001, 0x30002, 0x30005, 0x30007, 0x30009, 0x30021, 0x30022, 0x30023}}),
    [](const testing::TestParamInfo<Block3Case>& info) { return std::string(info.param.name); });

TEST(ValueBlocks, Block3StoresBitsAsBoolsAndTheSixBitFieldAsNumber)
{
    Bytes bytes(16, 0);
    // The word is 0x2A01. Shifted right by 8 and masked with 0x3F it gives 0x2A, which is 42.
    PutU32(bytes, 0, (0x2Au << 8) | 0x1); // bits 8..13 = 42, bit 0 on, bit 1 off
    PutFloat(bytes, 8, 2.5f);
    DravonParameterObjectVector vector;
    vector.ImportBlock3(BlockOf(bytes), 0x30046, wxS("GA/GB"), 3, nullptr);
    EXPECT_TRUE(vector.GetPropertyBool(0x30001, wxS("value"), false));
    EXPECT_FALSE(vector.GetPropertyBool(0x30002, wxS("value"), true));
    EXPECT_EQ(vector.GetPropertyULong(0x30009, wxS("value"), 0), 42u);
    EXPECT_DOUBLE_EQ(vector.GetPropertyDouble(0x30021, wxS("value"), 0), 2.5);
}

TEST(ValueBlocks, Block8And21FollowTheirBoardTypes)
{
    Bytes bytes;
    PutU32(bytes, 0, 0xFFFFFFFF);
    DravonParameterObjectVector vector;
    vector.ImportBlock8(BlockOf(bytes), 0x30045, wxS("GA/GB"), 2, nullptr);
    EXPECT_EQ(IdsOf(vector), (lmx::ParameterIdList{0x80001, 0x80003}));

    DravonParameterObjectVector extended;
    extended.ImportBlock8(BlockOf(bytes), 0x30046, wxS("GA/GB"), 7, nullptr);
    EXPECT_EQ(IdsOf(extended), (lmx::ParameterIdList{0x80005}));

    DravonParameterObjectVector board3;
    board3.ImportBlock21(BlockOf(bytes), 3, nullptr);
    EXPECT_EQ(IdsOf(board3), (lmx::ParameterIdList{0x150011, 0x150012}));
    DravonParameterObjectVector board4;
    board4.ImportBlock21(BlockOf(bytes), 4, nullptr);
    EXPECT_EQ(board4.GetCount(), 0u);
}

TEST(ValueBlocks, Block4TimesAsTextAndLayoutOneWithoutLastValue)
{
    Bytes bytes;
    // 3725 seconds are 1 * 3600 + 2 * 60 + 5, hence 1:02:05, with two digits for minutes and
    // seconds but not for hours.
    PutU32(bytes, 0, 3725);
    PutU32(bytes, 4, 59);
    PutU32(bytes, 8, 7);
    PutFloat(bytes, 12, 1.0f);
    PutFloat(bytes, 16, 2.0f);
    // Expected as 3.0 in 0x40006: this field is divided by 1000 on import, unlike the integer at
    // byte 8.
    PutFloat(bytes, 20, 3000.0f);
    PutFloat(bytes, 24, 4.0f);
    DravonParameterObjectVector vector;
    // The second argument is the layout. Layout 1 skips the float at byte 24 although the block is
    // long enough to hold it; layout 2 stores it as 0x40007.
    vector.ImportBlock4(BlockOf(bytes), 1, nullptr);
    EXPECT_EQ(vector.GetPropertyText(0x40001, wxS("value"), wxString()), wxS("1:02:05"));
    EXPECT_EQ(vector.GetPropertyText(0x40002, wxS("value"), wxString()), wxS("0:00:59"));
    EXPECT_EQ(vector.GetPropertyULong(0x40003, wxS("value"), 0), 7u);
    EXPECT_DOUBLE_EQ(vector.GetPropertyDouble(0x40006, wxS("value"), 0), 3.0);
    EXPECT_FALSE(vector.Exists(0x40007));

    vector.ImportBlock4(BlockOf(bytes), 2, nullptr);
    EXPECT_DOUBLE_EQ(vector.GetPropertyDouble(0x40007, wxS("value"), 0), 4.0);
}

TEST(ValueBlocks, ShortBlockFillsOnlyTheFieldsItHolds)
{
    Bytes bytes;
    PutU32(bytes, 0, 3725);
    PutU32(bytes, 4, 60);
    // Ten bytes hold the fields at 0 and 4 whole, but just two of the four bytes at offset 8. A
    // cut field gets no object, rather than one filled from a partial read.
    bytes.resize(10); // the third field is cut
    DravonParameterObjectVector vector;
    vector.ImportBlock4(BlockOf(bytes), 2, nullptr);
    EXPECT_EQ(IdsOf(vector), (lmx::ParameterIdList{0x40001, 0x40002}));

    DravonParameterObjectVector empty;
    empty.ImportBlock3(DravonValueBlock{}, 0x30046, wxS("GD"), 0, nullptr);
    empty.ImportBlock19(BlockOf(Bytes(7, 1)), nullptr); // two counters and a half
    EXPECT_EQ(IdsOf(empty), (lmx::ParameterIdList{0x130001, 0x130002}));
}

TEST(ValueBlocks, DeviceInformationTextsAndNumbers)
{
    Bytes bytes(32, 0);
    bytes[0] = 0x01;
    bytes[1] = 0x23;
    // A nibble above 9 has no decimal digit and prints as X, so 0x4A becomes 4X. The next two
    // bytes, 0x03 and 0x46, join to 0346.
    bytes[6] = 0x4A;
    bytes[7] = 0x03;
    bytes[8] = 0x46;
    const char serial[] = "ABCDE12345678";
    std::copy(serial, serial + 13, bytes.begin() + 11);
    bytes[28] = 2;
    // Each byte holds two decimal digits, so 0x12 and 0x34 read as the number 1234. In 0x9A the
    // low nibble is no decimal digit, and 65535 is expected in place of a number.
    bytes[29] = 0x12;
    bytes[30] = 0x34;
    bytes[31] = 0x9A;
    DravonParameterObjectVector vector;
    vector.ImportDeviceInfo(BlockOf(bytes), nullptr);
    EXPECT_EQ(vector.GetPropertyText(0x50001, wxS("value"), wxString()), wxS("01.23"));
    EXPECT_EQ(vector.GetPropertyText(0x50004, wxS("value"), wxString()), wxS("4X"));
    EXPECT_EQ(vector.GetPropertyText(0x50005, wxS("value"), wxString()), wxS("0346"));
    EXPECT_EQ(vector.GetPropertyText(0x50006, wxS("value"), wxString()), wxS("ABCDE12345678"));
    EXPECT_EQ(vector.GetPropertyText(0x5000C, wxS("value"), wxString()), wxS("GD"));
    EXPECT_EQ(vector.GetPropertyULong(0x50008, wxS("value"), 0), 1234u);
    EXPECT_EQ(vector.GetPropertyULong(0x50009, wxS("value"), 0), 65535u);
    EXPECT_EQ(IdsOf(vector), (lmx::ParameterIdList{0x50001, 0x50002, 0x50003, 0x50004, 0x50005, 0x50006, 0x5000B,
                                                   0x5000C, 0x50008, 0x50009}));
}

TEST(ValueBlocks, Block12SwapsTheVersionBytesAndMarksTheSecondVersion)
{
    Bytes bytes(26, 0);
    // The low byte comes first here, so 0x12, 0x03 prints as 03.12, the reverse of the device
    // information block.
    bytes[0] = 0x12;
    bytes[1] = 0x03;
    bytes[24] = 0x01;
    bytes[25] = 0xA2; // a letter, not an unreadable nibble: no "C"
    bytes[8] = 0x05;
    bytes[9] = 0xF1;
    DravonParameterObjectVector vector;
    vector.ImportBlock12(BlockOf(bytes), nullptr);
    EXPECT_EQ(vector.GetPropertyText(0xC0001, wxS("value"), wxString()), wxS("03.12"));
    EXPECT_EQ(vector.GetPropertyText(0xC0002, wxS("value"), wxString()), wxS("a2.01"));
    EXPECT_EQ(vector.GetPropertyText(0xC0003, wxS("value"), wxString()), wxS("f1.05"));

    bytes[25] = 0xFF; // "XX.01": only the first X becomes C
    vector.ImportBlock12(BlockOf(bytes), nullptr);
    EXPECT_EQ(vector.GetPropertyText(0xC0002, wxS("value"), wxString()), wxS("CX.01"));
}

TEST(ValueBlocks, ErrorHistoryEntryOnlyForItsIdType)
{
    Bytes bytes(64, 0);
    PutU32(bytes, 0, 17);
    PutU32(bytes, 60, 1);
    PutFloat(bytes, 56, -2.5f);
    DravonParameterObjectVector vector;
    // The type in the upper half of the id decides: 0xA is refused and leaves no object, while 0xB
    // is accepted with the same bytes.
    EXPECT_FALSE(vector.ImportErrorHistoryEntry(0xA0001, BlockOf(bytes), nullptr));
    EXPECT_EQ(vector.GetCount(), 0u);
    EXPECT_TRUE(vector.ImportErrorHistoryEntry(0xB0003, BlockOf(bytes), nullptr));
    EXPECT_EQ(vector.GetPropertyULong(0xB0003, wxS("value"), 0), 17u);
    EXPECT_EQ(vector.GetPropertyULong(0xB0003, wxS("visible_to_customer"), 0), 1u);
    EXPECT_DOUBLE_EQ(vector.GetPropertyDouble(0xB0003, wxS("torque"), 0), -2.5);
}

TEST(ValueBlocks, CountersGetTheirNumberAndCount)
{
    // Counters are 16-bit little-endian words: index n reads bytes 2n and 2n + 1, and the first
    // word belongs to no counter, so 128 bytes hold 63 of them. Byte 2 gives index 1 the count 5;
    // byte 127 is the high byte of index 0x3F, count 1 * 256.
    Bytes bytes(128, 0);
    bytes[2] = 5;
    bytes[127] = 1; // counter 62, high byte
    DravonParameterObjectVector vector;
    vector.ImportBlock19(BlockOf(bytes), nullptr);
    EXPECT_EQ(vector.GetCount(), 63u);
    EXPECT_EQ(vector.GetPropertyUShort(0x130001, wxS("count")), 5);
    EXPECT_EQ(vector.GetPropertyULong(0x13003F, wxS("value"), 0), 62u);
    EXPECT_EQ(vector.GetPropertyUShort(0x13003F, wxS("count")), 256);
}

TEST(ValueBlocks, SettingsAreWritableAtLevelTwo)
{
    Bytes bytes(32, 0);
    PutU32(bytes, 0, 100000);
    bytes[4] = 7;
    const char name[] = "Halle 3";
    std::copy(name, name + 7, bytes.begin() + 16);
    DravonParameterObjectVector vector;
    vector.ImportBlock24(BlockOf(bytes), nullptr);
    EXPECT_EQ(vector.GetCount(), 6u);
    EXPECT_EQ(vector.GetPropertyULong(0x180001, wxS("value"), 0), 100000u);
    EXPECT_EQ(vector.GetPropertyULong(0x180002, wxS("value"), 0), 7u);
    EXPECT_EQ(vector.GetPropertyText(0x180006, wxS("value"), wxString()), wxS("Halle 3"));
    EXPECT_EQ(vector.GetPropertyUChar(0x180006, wxS("pwl_wr")), 2);
}

struct Block25Case {
    uint32_t index;
    bool accepted;
    uint32_t firstFilled;
    uint32_t lastFilled;
};

TEST(ValueBlocks, Block25FillsTheIndexesOfTheRequestedIndex)
{
    // A request fills either the run after its index or the index itself: 0 fills the 8 indexes 1
    // to 8, 81 fills just 81, and 100 fills the 256 indexes 101 to 356. The refused 79, 80 and 401
    // sit next to accepted ones to pin the borders.
    const Block25Case cases[] = {
        {0, true, 1, 8},       {78, true, 79, 86},    {79, false, 0, 0}, {80, false, 0, 0},
        {81, true, 81, 81},    {82, true, 82, 82},    {100, true, 101, 356},
        {400, true, 401, 656}, {401, false, 0, 0},
    };
    Bytes bytes(578 * 4, 0);
    // Each word holds its own position, so a value read back tells which word it came from. Words
    // 0 to 65 are floats, words 66 to 577 are integers.
    for (size_t word = 0; word < 578; ++word)
        PutU32(bytes, 4 * word, word < 66 ? ZSP::FloatToBits(static_cast<float>(word)) : static_cast<uint32_t>(word));
    for (const Block25Case& c : cases) {
        SCOPED_TRACE(c.index);
        DravonParameterObjectVector vector;
        EXPECT_EQ(vector.ImportBlock25((25u << 16) | c.index, BlockOf(bytes), nullptr), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(vector.GetCount(), 0u);
            continue;
        }
        EXPECT_EQ(vector.GetCount(), c.lastFilled - c.firstFilled + 1);
        EXPECT_TRUE(vector.Exists((25u << 16) | c.firstFilled));
        EXPECT_TRUE(vector.Exists((25u << 16) | c.lastFilled));
        EXPECT_EQ(vector.GetPropertyUChar((25u << 16) | c.lastFilled, wxS("pwl_wr")), 2);
    }
    DravonParameterObjectVector vector;
    vector.ImportBlock25((25u << 16) | 400, BlockOf(bytes), nullptr);
    // Word 322 is 66 + 256: index 401 starts 256 words after the first integer word, and a run of
    // 256 from there ends at 577, the last word.
    EXPECT_DOUBLE_EQ(vector.GetPropertyDouble((25u << 16) | 401, wxS("value"), 0), 322.0);
    EXPECT_FALSE(vector.ImportBlock25(0x180000, BlockOf(bytes), nullptr));
}

TEST(ValueBlocks, UnscaledValueScalesAndDerivesTheClampedValue)
{
    DravonParameterObjectVector vector;
    // The slopes must be in place before SetUnscaledValue, which uses them to scale 2.5 into 2.5 *
    // 4 = 10.
    vector.CreateAndSetProperty(0x90001, wxS("phys slop"), 4.0, lmx::PropertyMap::SetMode::ConvertOrCreate, nullptr);
    vector.CreateAndSetProperty(0x90005, wxS("phys slop"), 10.0, lmx::PropertyMap::SetMode::ConvertOrCreate, nullptr);
    vector.SetProperty(0x90005, wxS("phys yintercept"), -30.0, lmx::PropertyMap::SetMode::ConvertOrCreate, nullptr);
    vector.SetProperty(0x90005, wxS("limit_lo"), 1.0, lmx::PropertyMap::SetMode::ConvertOrCreate, nullptr);
    EXPECT_TRUE(vector.SetUnscaledValue(2.5, 0x90001, nullptr));
    EXPECT_DOUBLE_EQ(vector.GetPropertyDouble(0x90001, wxS("value"), -1), 10.0);
    // 2.5 * 10 - 30 is -5, below the lower limit of 1. The result is 0 and not the limit; the
    // default of -1 would expose a value never set.
    EXPECT_DOUBLE_EQ(vector.GetPropertyDouble(0x90005, wxS("value"), -1), 0.0);

    // Without a slope only the unscaled value is kept.
    EXPECT_FALSE(vector.SetUnscaledValue(1.0, 0x90002, nullptr));
    EXPECT_DOUBLE_EQ(vector.GetPropertyDouble(0x90002, wxS("unscaled_value"), 0), 1.0);
    EXPECT_FALSE(vector.HasProperty(0x90002, wxS("value")));
}

TEST(ValueBlocks, TimestampedValuesCarryTheClockAndTellTheObserver)
{
    struct Counter : lmx::ParameterObjectObserver {
        int modified = 0;
        bool OnObjectModified(lmx::ParameterId, const lmx::ParameterObject*) override
        {
            ++modified;
            return true;
        }
    } observer;
    DravonParameterObjectVector vector;
    // A fixed clock makes the timestamp checkable. The number needs more than 32 bits, so a
    // narrowed timestamp would not match.
    vector.SetClock([] { return uint64_t{1700000000123}; });
    Bytes bytes = {0x34, 0x12, 0x00, 0x00, 0xFF};
    DravonDriveState drive;
    EXPECT_TRUE(vector.ImportValueBlock(0x70058, BlockOf(bytes), drive, &observer));
    // 0x70058 takes a single byte, 0x34, whereas 0x70001 takes 0x1234 from the same block. The
    // 0xFF at byte 4 must not show up in either.
    EXPECT_EQ(vector.GetPropertyULong(0x70058, wxS("value"), 0), 0x34u);
    EXPECT_TRUE(vector.ImportValueBlock(0x70001, BlockOf(bytes), drive, &observer));
    EXPECT_EQ(vector.GetPropertyULong(0x70001, wxS("value"), 0), 0x1234u);
    EXPECT_EQ(vector.GetPropertyValue(0x70001, wxS("timestamp"), lm::Variant()).GetUInt64(0), 1700000000123u);
    EXPECT_EQ(observer.modified, 2);
    EXPECT_FALSE(vector.ImportValueBlock(0x60001, BlockOf(bytes), drive, &observer)); // 5 bytes: no double
    EXPECT_FALSE(vector.Exists(0x60001));
}

TEST(ValueBlocks, TextBlockStopsAtItsEndWithoutTerminator)
{
    const Bytes bytes = {'A', 'B', 'C'};
    DravonParameterObjectVector vector;
    EXPECT_TRUE(vector.ImportValueBlock(0x160001, BlockOf(bytes), DravonDriveState{}, nullptr));
    EXPECT_EQ(vector.GetPropertyText(0x160001, wxS("value"), wxString()), wxS("ABC"));
    EXPECT_FALSE(vector.ImportValueBlock(0x170001, BlockOf(bytes), DravonDriveState{}, nullptr));
}

TEST(Stimulation, AnalogInputRanges)
{
    struct Case {
        int32_t type;
        float x;
        float expected;
    };
    // The result falls as the input rises. The values lie on (10 - x) / 4 for type 1, so 0 gives
    // 2.5, and on (20 - x) / 8 for type 2, so -20 gives 5.
    const Case cases[] = {{1, 10, 0}, {1, -10, 5}, {1, 0, 2.5f}, {2, 20, 0}, {2, -20, 5}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(DravonParameterObjectVector::AnalogInputToStimulus(c.type, c.x), c.expected);
}

TEST(Stimulation, RecordsFromTheStimulationValues)
{
    uint32_t mask = 0xFFFFFFFF;
    uint8_t input[DravonParameterObjectVector::kInputRecordSize];
    uint8_t output[DravonParameterObjectVector::kOutputRecordSize];
    // The records start with a non-zero pattern and the mask with all bits on, so the zeros
    // checked below prove that an empty vector still overwrites them.
    std::fill(std::begin(input), std::end(input), 0xEE);
    std::fill(std::begin(output), std::end(output), 0xEE);
    DravonParameterObjectVector vector;
    vector.BuildIOStimulation(mask, input, output);
    EXPECT_EQ(mask, 0u);
    EXPECT_TRUE(std::all_of(std::begin(input), std::end(input), [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(std::begin(output), std::end(output), [](uint8_t b) { return b == 0; }));

    const auto set = [&](lmx::ParameterId id, const wchar_t* key, const lm::Variant& value) {
        vector.CreateAndSetProperty(id, key, value, lmx::PropertyMap::SetMode::ConvertOrCreate, nullptr);
    };
    set(0xD0001, L"value", 0.0);
    set(0xD0001, L"manual override", true);
    set(0xD0002, L"value", 20.0);
    set(0xD0002, L"analog input type", int32_t{2});
    set(0xD000C, L"value", true);
    set(0xD000E, L"value", true);
    set(0xD000E, L"manual override", true);
    set(0xD0015, L"value", 7.5);
    set(0xD0020, L"value", true);
    set(0xD002A, L"value", true);
    set(0xD002A, L"manual override", true);
    // Values enter the records with or without an override, but just the three objects with a
    // manual override give a mask bit: 0xD0002, 0xD000C, 0xD0015 and 0xD0020 add none.
    vector.BuildIOStimulation(mask, input, output);
    EXPECT_EQ(mask, (1u << 5) | (1u << 3) | (1u << 17));
    EXPECT_EQ(ZSP::GetLE32(input), 0xAu);
    // 0xD0001 has no analog input type and is scaled like type 1, (10 - 0) / 4 = 2.5. 0xD0002 has
    // type 2, so its 20 gives 0 in the next float.
    EXPECT_FLOAT_EQ(ZSP::BitsToFloat(ZSP::GetLE32(input + 8)), 2.5f);
    EXPECT_FLOAT_EQ(ZSP::BitsToFloat(ZSP::GetLE32(input + 12)), 0.0f);
    EXPECT_EQ(output[0], 0);
    EXPECT_EQ(output[1], 2);
    EXPECT_EQ(output[2], 0);
    EXPECT_EQ(output[3], 1);
    EXPECT_FLOAT_EQ(ZSP::BitsToFloat(ZSP::GetLE32(output + 4)), 7.5f);
}

} // namespace
