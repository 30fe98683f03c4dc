/*
 * Tests the byte layout used for dragged data, without any window. Integers are written low byte
 * first; a value record is a double followed by a fixed field of UTF-16 code units. The path is
 * EncodeUnit, PutValue, GetValue, DecodeUnit: encoding cuts a unit to fit, and decoding must cope
 * with fields that another writer filled differently.
 */
#include "common.wx/lmxdragdata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace lmx::dragbytes;

TEST(DragBytes, IntegersAreLittleEndian)
{
    unsigned char buffer[4];
    // -2 is 0xFFFFFFFE, so the low byte 0xFE comes first.
    PutInt32(-2, buffer);
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + 4), (std::vector<unsigned char>{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(GetInt32(buffer), -2);
    PutUInt32(0x80010203u, buffer);
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + 4), (std::vector<unsigned char>{0x03, 0x02, 0x01, 0x80}));
    EXPECT_EQ(GetUInt32(buffer), 0x80010203u);
}

TEST(DragBytes, ValueLayoutIsDoubleThenUtf16LeUnit)
{
    unsigned char buffer[ValueSize];
    // The filler makes any byte that PutValue leaves untouched differ from the expected zeros.
    std::memset(buffer, 0xAA, sizeof buffer);
    PutValue(1.5, EncodeUnit(wxT("m\u00B2")), buffer);
    // 1.5 = 0x3FF8000000000000
    const unsigned char expected[] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 'm', 0, 0xB2, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(buffer, expected, sizeof expected));
    EXPECT_EQ(ValueSize, 208u);

    double value = 0;
    Unit16 unit{};
    GetValue(buffer, value, unit);
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(DecodeUnit(unit), wxT("m\u00B2"));
}

TEST(DragBytes, UnitIsCutTo99CodeUnits)
{
    struct Case {
        const char* name;
        wxString unit;
        wxString stored;
    };
    const wxString long150(wxT('x'), 150);
    // 98 plain characters then one outside the basic plane: its pair would need
    // code units 99 and 100, so it is left out whole rather than split.
    const wxString pairAtCut = wxString(wxT('y'), 98) + wxString(wxUniChar(0x1D11E));
    // The pair takes code units 98 and 99 and just fits, while "zz" falls away. Left(98) counts
    // the pair as one character: 97 + 1.
    const wxString pairBeforeCut = wxString(wxT('y'), 97) + wxString(wxUniChar(0x1D11E)) + wxT("zz");
    const Case cases[] = {
        {"empty", wxString(), wxString()},
        {"short", wxT("rpm"), wxT("rpm")},
        {"exactly 99", wxString(wxT('a'), 99), wxString(wxT('a'), 99)},
        {"150 characters", long150, long150.Left(99)},
        {"pair across the cut", pairAtCut, wxString(wxT('y'), 98)},
        {"pair before the cut", pairBeforeCut, pairBeforeCut.Left(98)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Unit16 encoded = EncodeUnit(c.unit);
        // The last code unit stays zero as terminator, even for the longest units.
        EXPECT_EQ(encoded[UnitUnits - 1], 0);
        EXPECT_EQ(DecodeUnit(encoded), c.stored);
    }
}

TEST(DragBytes, CharacterOutsideBasicPlaneIsASurrogatePair)
{
    // 0x1F600 - 0x10000 = 0xF600. Its upper ten bits, 0x3D, give 0xD83D, the lower ten, 0x200,
    // give 0xDE00.
    const Unit16 encoded = EncodeUnit(wxString(wxUniChar(0x1F600)));
    EXPECT_EQ(encoded[0], 0xD83D);
    EXPECT_EQ(encoded[1], 0xDE00);
    EXPECT_EQ(encoded[2], 0);
    EXPECT_EQ(DecodeUnit(encoded), wxString(wxUniChar(0x1F600)));
}

TEST(DragBytes, ForeignUnitWithoutTerminatorOrWithLoneSurrogate)
{
    unsigned char buffer[ValueSize];
    const double nan = std::numeric_limits<double>::quiet_NaN();
    PutValue(nan, Unit16{}, buffer);
    // Fills all 100 code units, leaving no terminating zero.
    for (size_t i = 8; i < ValueSize; i += 2) {
        buffer[i] = 'k';
        buffer[i + 1] = 0;
    }
    buffer[8] = 0x00; // lone high surrogate 0xD800 first
    buffer[9] = 0xD8;
    double value = 0;
    Unit16 unit{};
    GetValue(buffer, value, unit);
    EXPECT_TRUE(std::isnan(value));
    // Decoding stops after 99 code units by itself: the lone surrogate becomes the replacement
    // character U+FFFD, 98 letters follow, and the hundredth unit is ignored.
    EXPECT_EQ(DecodeUnit(unit), wxString(wxUniChar(0xFFFD)) + wxString(wxT('k'), 98));
}
