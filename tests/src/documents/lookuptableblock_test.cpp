/*
 * Checks the byte block built from a lookup table's parameter values. BuildTable lays out two
 * table values, 64 points and two lists of up to 256 words, BuildHeader makes the 32 header bytes,
 * and BuildBlock puts the header behind the table, 2344 bytes in all. The expected bytes are
 * assembled here independently of the code under test. A value that does not fit its field makes
 * the build fail and name the parameter's id, and MakeRefusalReply turns that id into a reply
 * event.
 */
#include "src/documents/lookuptableblock.h"

#include "common.wx/lmxparameterobjectvector.h"
#include "src/comm/dravonreplyevents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

namespace {

using lookuptable::Header;
using lookuptable::Table;
using Mode = lmx::PropertyMap::SetMode;

void Set(lmx::ParameterObjectVector& values, lmx::ParameterId id, const lm::Variant& value)
{
    values.CreateAndSetProperty(id, wxT("value"), value, Mode::ConvertOrCreate, nullptr);
}

void SetText(lmx::ParameterObjectVector& values, lmx::ParameterId id, const wxString& text)
{
    Set(values, id, lm::Variant(text.ToStdWstring()));
}

// The expected bytes, written field by field as the drive reads them.
void PutLE(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, size_t width)
{
    // Writes the lowest byte first: 0x11223344 with width 4 becomes 44 33 22 11. A width of 2
    // keeps the low half, and at() throws if an offset lies outside the block.
    for (size_t i = 0; i < width; ++i)
        bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Bits(float value)
{
    uint32_t bits = 0;
    // Copying the bytes gives the float's bit pattern, where a cast would convert the number.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint32_t WordAt(const Table& table, size_t offset)
{
    // The bytes are widened before the shift. A plain uint8_t would be promoted to int, and a byte
    // of 0x80 or more shifted by 24 would reach the sign bit.
    return uint32_t{table[offset]} | uint32_t{table[offset + 1]} << 8 | uint32_t{table[offset + 2]} << 16 |
           uint32_t{table[offset + 3]} << 24;
}

Table BuildOk(const lmx::ParameterObjectVector& values)
{
    // Both results start from known values, so an id left behind by a successful build is noticed.
    // The checks do not abort, so the caller gets the table even after a failure.
    Table table{};
    lmx::ParameterId refused = 0;
    EXPECT_TRUE(lookuptable::BuildTable(&values, table, refused));
    EXPECT_EQ(refused, 0u);
    return table;
}

// The two table values take 8 bytes and the 64 points 256, so the first list starts at 264. Its
// 256 words take 1024 bytes, which puts the second list at 1288 and the end of the table at 2312.
constexpr size_t kFirstList = 264;
constexpr size_t kSecondList = 1288;

// A table with every point, both table values, a header and short lists.
class FullTable : public testing::Test {
protected:
    void SetUp() override
    {
        Set(values, 0x180001, uint32_t{0x11223344});
        Set(values, 0x180002, uint32_t{3});
        Set(values, 0x180003, uint32_t{2});
        Set(values, 0x180004, uint32_t{0xA1B2C3D4});
        Set(values, 0x180005, uint32_t{5});
        SetText(values, 0x180006, wxT("LUT-A"));
        Set(values, 0x190051, 1.5);
        Set(values, 0x190052, -2.25);
        for (int row = 0; row < 8; ++row) {
            // The row's own id is requested by the editor but is no point.
            Set(values, 0x190000 + 10 * row, 999.0);
            // Ids advance by 10 per row and by 1 per column, so the last point is 0x190001 + 70 +
            // 7 = 0x19004E. The value repeats the position: row 1, column 1 holds 11.5, which
            // makes a misplaced point easy to recognise.
            for (int column = 0; column < 8; ++column)
                Set(values, 0x190001 + 10 * row + column, row * 10 + column + 0.5);
        }
        // Each list gets four values while the counts are 3 and 2. The surplus ones, 103, 202 and
        // 203, must not appear in the block.
        for (int i = 0; i < 4; ++i) {
            Set(values, 0x190064 + i, 100.0 + i);
            Set(values, 0x190190 + i, 200.0 + i);
        }
    }

    std::vector<uint8_t> ExpectedBlock() const
    {
        std::vector<uint8_t> bytes(2344, 0);
        PutLE(bytes, 0, Bits(1.5f), 4);
        PutLE(bytes, 4, Bits(-2.25f), 4);
        // Points are stored as floats, row by row and without gaps. Point 9 is row 1, column 1, so
        // 11.5 stands at offset 8 + 36 = 44.
        for (int point = 0; point < 64; ++point)
            PutLE(bytes, 8 + 4 * point, Bits(static_cast<float>((point / 8) * 10 + point % 8 + 0.5)), 4);
        // List values were set as doubles but are stored as whole numbers, not as float bits.
        for (int i = 0; i < 3; ++i)
            PutLE(bytes, kFirstList + 4 * i, 100 + i, 4);
        for (int i = 0; i < 2; ++i)
            PutLE(bytes, kSecondList + 4 * i, 200 + i, 4);
        const size_t header = 2312;
        PutLE(bytes, header + 0, 0x11223344, 4);
        PutLE(bytes, header + 4, 3, 2);
        PutLE(bytes, header + 6, 2, 2);
        PutLE(bytes, header + 8, 0xA1B2C3D4, 4);
        PutLE(bytes, header + 12, 5, 4);
        // Copies five characters without a terminator. The rest of the 16-byte name field is zero
        // because the vector was filled with zeros.
        std::memcpy(&bytes[header + 16], "LUT-A", 5);
        return bytes;
    }

    lmx::ParameterObjectVector values;
};

TEST_F(FullTable, TheBlockIsTheTableFollowedByTheHeaderByteForByte)
{
    lookuptable::Block block{};
    lmx::ParameterId refused = 0;
    ASSERT_TRUE(lookuptable::BuildBlock(&values, block, refused));
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.end()), ExpectedBlock());
}

TEST_F(FullTable, MissingPointsTakeNoSlotAndMissingValuesStayZero)
{
    values.Remove(0x190003);
    values.Remove(0x190052);
    const Table table = BuildOk(values);
    // A missing table value keeps its place and reads as zero, unlike a missing point, whose slot
    // is taken by the next one.
    EXPECT_EQ(WordAt(table, 4), 0u);
    EXPECT_EQ(WordAt(table, 8 + 4 * 1), Bits(1.5f));
    // Point 2 of row 0 is gone: point 3 moves up, and the last slot stays empty.
    EXPECT_EQ(WordAt(table, 8 + 4 * 2), Bits(3.5f));
    EXPECT_EQ(WordAt(table, 8 + 4 * 63), 0u);
}

TEST(LookupTableHeader, FieldsAndTheNameField)
{
    struct Case {
        const char* name;
        wxString text;
        std::vector<uint8_t> field;
    };
    const std::vector<uint8_t> exactly16 = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H',
                                            'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'};
    const Case cases[] = {
        {"a short name is zero-padded", wxT("ab"), {'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"sixteen characters fill the field without a terminator", wxT("ABCDEFGHIJKLMNOP"), exactly16},
        {"a longer name is cut", wxT("ABCDEFGHIJKLMNOPQRST"), exactly16},
        {"an empty name leaves zeros", wxString(), std::vector<uint8_t>(16, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lmx::ParameterObjectVector values;
        SetText(values, 0x180006, c.text);
        // BuildHeader by itself cuts the count to 0x1234, stored as 34 12. BuildBlock refuses a
        // count this large, so this case has to call BuildHeader directly.
        Set(values, 0x180002, uint32_t{0xABCD1234});
        const Header header = lookuptable::BuildHeader(&values);
        EXPECT_EQ(std::vector<uint8_t>(header.begin() + 16, header.end()), c.field);
        // The count keeps its low 16 bits; the missing fields stay zero.
        EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.begin() + 16),
                  (std::vector<uint8_t>{0, 0, 0, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
}

TEST(LookupTableBlock, WithoutValuesEverythingIsZero)
{
    lmx::ParameterObjectVector empty;
    for (const lmx::ParameterObjectVector* values : {static_cast<const lmx::ParameterObjectVector*>(nullptr),
                                                     static_cast<const lmx::ParameterObjectVector*>(&empty)}) {
        lookuptable::Block block;
        // Filled with a nonzero byte so that a byte the build leaves unwritten shows up. The block
        // must be cleared by BuildBlock, not by its caller.
        block.fill(0xEE);
        lmx::ParameterId refused = 0;
        EXPECT_TRUE(lookuptable::BuildBlock(values, block, refused));
        EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.end()), std::vector<uint8_t>(2344, 0));
    }
}

TEST(LookupTableLists, TheCountAndTheIdsPresentDecideWhatIsFilled)
{
    struct Case {
        const char* name;
        uint32_t count;
        int idsPresent; // from the list's first id on
        size_t filled;
    };
    const Case cases[] = {
        {"a count of 0 fills nothing", 0, 10, 0},
        {"the count is reached", 3, 10, 3},
        {"a count above the ids present fills only those", 10, 4, 4},
        {"a count above 256 stops at 256", 1000, 257, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [countId, firstId, offset] :
             {std::tuple{0x180002u, 0x190064u, kFirstList}, std::tuple{0x180003u, 0x190190u, kSecondList}}) {
            lmx::ParameterObjectVector values;
            Set(values, countId, c.count);
            for (int i = 0; i < c.idsPresent; ++i)
                Set(values, firstId + i, 7.0 + i);
            const Table table = BuildOk(values);
            // The values count up from 7, so a slot shows which id it came from: slot 2 holds 9.
            // Slots from the filled count on must be zero.
            for (size_t slot = 0; slot < 256; ++slot)
                EXPECT_EQ(WordAt(table, offset + 4 * slot), slot < c.filled ? 7 + slot : 0u) << slot;
            // Nothing is written past the list's end.
            if (offset == kFirstList) {
                // With 257 ids present, a 257th value would land at 264 + 1024 = 1288, the first
                // word of the second list. The second list has no such check because the table
                // ends behind it.
                EXPECT_EQ(WordAt(table, kSecondList), 0u);
            }
        }
    }
}

TEST(LookupTableLists, ACountOfZeroVisitsNoListId)
{
    lmx::ParameterObjectVector values;
    // A value that is not a number makes the build fail as soon as it is read, so success proves
    // that the lists were not visited. Neither count is set, and a missing count works as 0.
    Set(values, 0x190064, std::nan(""));
    Set(values, 0x190190, std::nan(""));
    BuildOk(values);
}

TEST(LookupTableLists, WholeValuesGoAsTheirWordAndNegativeOnesAsTwosComplement)
{
    struct Case {
        double value;
        uint32_t word;
    };
    // The accepted range runs from the lowest signed to the highest unsigned 32-bit number. -3
    // becomes 4294967296 - 3 = 0xFFFFFFFD.
    const Case cases[] = {
        {3.0, 3}, {-3.0, 0xFFFFFFFD}, {4294967295.0, 0xFFFFFFFF}, {-2147483648.0, 0x80000000}, {0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        lmx::ParameterObjectVector values;
        Set(values, 0x180002, uint32_t{1});
        Set(values, 0x190064, c.value);
        values.SetProperty(0x190064, wxT("limit_lo"), lm::Variant(-2147483648.0), Mode::ConvertOrCreate, nullptr);
        EXPECT_EQ(WordAt(BuildOk(values), kFirstList), c.word);
    }
}

TEST(LookupTableBlock, AValueTheBlockCannotHoldRefusesTheBlock)
{
    struct Case {
        const char* name;
        lmx::ParameterId id;
        double value;
    };
    // Finite as a double but four times the largest float, so it fails on conversion and not
    // because it is infinite.
    const double huge = static_cast<double>(std::numeric_limits<float>::max()) * 4;
    // Several cases sit just past a limit: 4294967296 is one above the highest word and
    // -2147483649 one below the lowest. 65541 is 65536 + 5, which would pass for a count of 5 if
    // its upper bits were dropped.
    const Case cases[] = {
        {"a list value that is not a number", 0x190065, std::nan("")},
        {"a list value beyond 32 bits", 0x190190, 4294967296.0},
        {"a negative list value beyond 32 bits", 0x190191, -2147483649.0},
        {"a table value beyond the float range", 0x190052, huge},
        {"a point beyond the float range", 0x19001B, -huge},
        {"a header value beyond 32 bits", 0x180004, 4294967296.0},
        {"a negative header value", 0x180005, -1.0},
        {"a header value that is not a number", 0x180001, std::nan("")},
        {"a list value with a fraction", 0x190064, 3.9},
        {"a negative list value with a fraction", 0x190191, -0.4},
        {"a point that is not a number", 0x190001, std::nan("")},
        {"an infinite point", 0x19004E, std::numeric_limits<double>::infinity()},
        {"an infinite table value", 0x190051, -std::numeric_limits<double>::infinity()},
        {"a count beyond its 16 bits", 0x180002, 65536.0},
        {"the other count beyond its 16 bits", 0x180003, 65541.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lmx::ParameterObjectVector values;
        // Counts of 5 make the build reach the list ids used in the cases; with a count of 0 they
        // would never be read. The case's own value is set last because it may replace one of
        // these.
        Set(values, 0x180002, uint32_t{5});
        Set(values, 0x180003, uint32_t{5});
        Set(values, 0x190051, 1.0);
        Set(values, c.id, c.value);
        lookuptable::Block block{};
        lmx::ParameterId refused = 0;
        EXPECT_FALSE(lookuptable::BuildBlock(&values, block, refused));
        // The id must be that of the bad value itself, not of the count or the list it belongs to.
        EXPECT_EQ(refused, c.id);

        const DravonParameterSetWxEvent reply = lookuptable::MakeRefusalReply(&values, refused);
        // The reply carries the id 0x180001 whichever value was refused. The refused id travels in
        // the extra long and as text, for example #00190065.
        EXPECT_EQ(reply.GetValueBlock().GetId(), 0x180001u);
        EXPECT_EQ(reply.GetValueBlock().GetResult(), lookuptable::kResultValueNotHeld);
        EXPECT_EQ(reply.GetExtraLong(), static_cast<long>(c.id));
        EXPECT_EQ(reply.GetString(), wxString::Format(wxT("#%08X"), static_cast<unsigned>(c.id)));
    }
}

} // namespace
