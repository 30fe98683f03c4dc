/*
 * Checks the plain data helpers of the ZSP layer without a drive: the transfer buffer, the
 * fixed-layout records, text and BCD conversion, number formats, the CRC and the feature bits.
 * Each test builds its own values and shares nothing with the others, so they run in any order.
 * Expected values are spelled out as bytes or literals instead of being computed by the code under
 * test. Many cases sit on a limit, one step inside and one outside, because that is where a
 * changed comparison would show.
 */
#include "src/comm/zspdatatypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// The index of the accessors counts units of their own width, not bytes: dword 61 starts at byte
// 61 * 4 = 244 and word 123 at 123 * 2 = 246. A read that leaves the length gives 0 and a write
// gives false.
TEST(ZspTransferBuffer, AccessorsStayInsideTheReceivedLength)
{
    ZSP::TransferBuffer buffer;
    // Byte i holds the value i, so an expected word can be read off as its own byte numbers.
    for (size_t i = 0; i < ZSP::TransferBuffer::kDataSize; ++i)
        buffer.Data()[i] = static_cast<uint8_t>(i);
    buffer.SetLength(248);

    EXPECT_EQ(buffer.GetDword(61), 0xF7F6F5F4u); // bytes 244..247
    EXPECT_EQ(buffer.GetDword(62), 0u);
    EXPECT_EQ(buffer.GetWord(123), 0xF7F6u);
    EXPECT_EQ(buffer.GetWord(124), 0u); // bytes 248..249 lie past the length
    EXPECT_FALSE(buffer.SetFloat(62, 1.0f));
    EXPECT_TRUE(buffer.SetFloat(1, 2.5f));
    EXPECT_FLOAT_EQ(buffer.GetFloat(1), 2.5f);

    // The data stays in place when the length shrinks; with 3 valid bytes even dword 0 needs one
    // byte too many.
    buffer.SetLength(3);
    EXPECT_EQ(buffer.GetDword(0), 0u);
    EXPECT_FALSE(buffer.SetFirstDword(7));
    uint8_t out[4] = {};
    EXPECT_EQ(buffer.CopyTo(out, 4), ZSP::kResultBadLength);
    EXPECT_EQ(buffer.CopyTo(nullptr, 1), ZSP::kResultBadLength);
    EXPECT_EQ(buffer.CopyTo(out, 3), 0);
    // The float written at index 1 went to bytes 4 to 7, so byte 2 still has its value from the
    // fill loop.
    EXPECT_EQ(out[2], 2);
}

TEST(ZspTransferBuffer, SetDataKeepsTheLengthAndEqualsComparesOnlyValidBytes)
{
    ZSP::TransferBuffer a;
    ZSP::TransferBuffer b;
    const uint8_t bytes[3] = {1, 2, 3};
    EXPECT_EQ(a.SetData(bytes, 3), 0);
    EXPECT_EQ(a.GetLength(), 0);
    // The source array holds 3 bytes, so the refusal has to come before anything is copied.
    EXPECT_EQ(a.SetData(bytes, 251), ZSP::kResultBadLength);
    EXPECT_TRUE(a.Equals(b)); // length 0: the data bytes do not count
    a.SetLength(3);
    EXPECT_TRUE(a.NotEquals(b));
    b.CopyFrom(a);
    EXPECT_TRUE(a.Equals(b));
    // Fill writes the whole data area up to byte 249 but drops the length to 0, so a filled buffer
    // has no valid bytes until SetLength is called.
    b.Fill(0xAA);
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_EQ(b.Data()[249], 0xAA);
}

TEST(ZspRecords, FieldsSitAtTheirOffsetsLittleEndian)
{
    ZSP::ParameterRecord record;
    record.Clear();
    // The first word packs the index into bits 0 to 9, the group into bits 10 to 14 and the flag
    // into bit 15. Here that is 0x3FF, 0x15 << 10 and 0x8000, together 0xD7FF, stored as FF D7.
    record.SetIndexWord(0x3FF, 0x15, true);
    record.SetAccess(5, 3, 2);
    record.SetGroupIndex(9);
    record.SetUnit(wxT("ipv4"));
    record.SetDword(ZSP::RecordBase::kValue, 0xC0A80101);

    const uint8_t* bytes = record.Bytes();
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0x80 | (0x15 << 2) | 0x3);
    EXPECT_EQ(bytes[2], 5 | (3 << 3) | (2 << 6));
    EXPECT_EQ(bytes[3], 9);
    // The unit field is 8 characters wide and padded with zeros.
    EXPECT_EQ(std::memcmp(bytes + 36, "ipv4\0\0\0\0", 8), 0);
    EXPECT_EQ(bytes[56], 0x01);
    EXPECT_EQ(bytes[59], 0xC0);
    EXPECT_EQ(record.GetIndex(), 0x3FFu);
    EXPECT_EQ(record.GetGroup(), 0x15u);
    EXPECT_TRUE(record.GetUcsel());
    EXPECT_EQ(record.GetReadAccess(), 5u);
    EXPECT_EQ(record.GetWriteAccess(), 3u);
    EXPECT_EQ(record.GetStatus(), 2u);
    EXPECT_TRUE(record.IsIpv4());
}

TEST(ZspRecords, RandomBytesReadBackUnchangedThroughTheAccessors)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(42);
    ZSP::ParameterRecord original;
    for (size_t i = 0; i < ZSP::RecordBase::kSize; ++i)
        original.Bytes()[i] = static_cast<uint8_t>(random());

    ZSP::ParameterRecord copy;
    copy.Clear();
    copy.SetIndexWord(original.GetIndex(), original.GetGroup(), original.GetUcsel());
    copy.SetAccess(original.GetReadAccess(), original.GetWriteAccess(), original.GetStatus());
    copy.SetGroupIndex(original.GetGroupIndex());
    std::memcpy(copy.Bytes() + 4, original.Bytes() + 4, 40); // character fields are not text-exact
    // The setters covered bytes 0 to 3 and the copy bytes 4 to 43. These four dwords must fill the
    // rest of the record, since the comparison with a cleared copy would otherwise find a
    // difference.
    for (size_t offset : {ZSP::RecordBase::kLimitLo, ZSP::RecordBase::kLimitHi, ZSP::RecordBase::kValue2,
                          ZSP::RecordBase::kValue})
        copy.SetDword(offset, original.GetDword(offset));
    EXPECT_EQ(std::memcmp(copy.Bytes(), original.Bytes(), ZSP::RecordBase::kSize), 0);
}

TEST(ZspRecords, MMIRecordClearMarksNoEntryAndCheckGivesItsResultCodes)
{
    // A new record is already in the cleared state: the first word is 0xFFFF, which means no
    // entry.
    ZSP::MMIRecord record;
    EXPECT_FALSE(record.IsValid());
    EXPECT_EQ(record.Bytes()[0], 0xFF);
    EXPECT_EQ(record.Bytes()[1], 0xFF);
    EXPECT_EQ(record.Bytes()[2], 0);
    EXPECT_EQ(record.Check(), 4203);

    struct Case {
        unsigned index;
        int expected;
    };
    // Index 1023 with group 0 and no flag is the word 0x03FF and passes, so the mark for no entry
    // is the full 0xFFFF and not the index alone. Of the indexes tried, 31 and 32 are refused with
    // 4204.
    for (const Case& c : {Case{0, 0}, Case{30, 0}, Case{31, 4204}, Case{32, 4204}, Case{1023, 0}}) {
        record.SetIndexWord(c.index, 0, false);
        EXPECT_EQ(record.Check(), c.expected) << c.index;
    }
    record.SetIndexWord(7, 0, false);
    EXPECT_EQ(record.GetId(), 0xE0007u);
    record.SetUserName(wxT("0123456789ABCDEF"));
    // A name of 16 characters leaves no room for a terminator in the field, so the copy needs a
    // 17th byte for it.
    char name[17];
    record.CopyUserName(name);
    EXPECT_STREQ(name, "0123456789ABCDEF");
}

TEST(ZspCharacters, FieldsUseTheEightBitCodePage)
{
    char field[16];
    ZSP::StringToChars(wxString::FromUTF8("Drehzahl \xC3\xA4\xE2\x82\xAC"), field, sizeof field);
    EXPECT_EQ(static_cast<uint8_t>(field[9]), 0xE4);  // ä stays one byte
    EXPECT_EQ(static_cast<uint8_t>(field[10]), 0x80); // the euro sign of the code page
    EXPECT_EQ(field[11], 0);

    wxString text;
    ZSP::CharsToString(field, sizeof field, text);
    EXPECT_EQ(text, wxString::FromUTF8("Drehzahl \xC3\xA4\xE2\x82\xAC"));

    // A text that fills the field is cut to 16 characters and not terminated.
    ZSP::StringToChars(wxString(wxT('\u00E4'), 14) + wxT("xyz"), field, sizeof field);
    // 14 + 3 characters are one too many, so the z is lost. Counting UTF-8 bytes instead would
    // have cut the text after eight of the umlauts.
    ZSP::CharsToString(field, sizeof field, text);
    EXPECT_EQ(text.length(), 16u);
    EXPECT_EQ(text.Last(), wxT('y'));

    // The control character is left out, and the zero ends the text before the c.
    const char control[] = {'a', 0x07, 'b', 0, 'c'};
    ZSP::CharsToString(control, sizeof control, text);
    EXPECT_EQ(text, wxT("ab"));
}

TEST(ZspBcd, DigitsAndVersions)
{
    struct Case {
        uint8_t byte;
        const char* text;
        bool valid;
        int number;
    };
    // A digit above 9 is shown as X in its own place, while the number becomes -1 as a whole.
    const Case cases[] = {
        {0x42, "42", true, 42}, {0x4A, "4X", false, -1}, {0xA1, "X1", false, -1}, {0x99, "99", true, 99},
        {0x00, "00", true, 0},
    };
    for (const Case& c : cases) {
        wxString text;
        EXPECT_EQ(ZSP::BcdToString(c.byte, text), c.valid) << int(c.byte);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(ZSP::BcdToInt(c.byte), c.number);
    }

    struct VersionCase {
        uint8_t bytes[2];
        wxChar separator;
        const char* text;
    };
    // The first byte may carry a letter in its high digit, as in 0xB3 for b3, provided the low
    // digit is decimal; 0xFF becomes XX. Separator 0 joins the two parts directly.
    const VersionCase versions[] = {{{0xB3, 0x07}, '.', "b3.07"}, {{0x03, 0x05}, '.', "03.05"}, {{0xFF, 0x10}, 0, "XX10"},
                                      {{0xF3, 0x10}, 0, "f310"}};
    for (const VersionCase& c : versions) {
        wxString text;
        ZSP::VersionToString(c.bytes, text, c.separator);
        EXPECT_EQ(text, c.text);
    }

    // A version number holds the major part in the upper 16 bits and the minor part in the lower
    // 16. The letter digit is dropped, so 0xB305 and 0x0305 compare as equal.
    EXPECT_EQ(ZSP::GetVersionNumber(0x0305), 0x30005);
    EXPECT_EQ(ZSP::GetVersionNumber(0xB305), 0x30005);
    EXPECT_EQ(ZSP::GetVersionNumber(0xFF05), -1);
    EXPECT_EQ(ZSP::GetVersionNumber(0x030A), -1);
    const uint8_t pair[2] = {0x12, 0x34};
    EXPECT_EQ(ZSP::Bcd2ToInt(pair), 1234);
    EXPECT_EQ(ZSP::MakeVersionNumber(0x10000, 0), -1);
}

TEST(ZspBcd, VersionTexts)
{
    struct Case {
        const char* text;
        int32_t number;
    };
    // Both parts are read as decimal numbers: 12.34 gives 0xC and 0x22. A missing minor part
    // counts as 0, and 70000 does not fit the 16 bits of the major part.
    const Case cases[] = {{"3.5", 0x30005}, {"3", 0x30000}, {"3.", 0x30000}, {"12.34", 0xC0022},
                          {"", -1},         {"x.1", -1},    {"3.x", -1},     {"70000.1", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ZSP::ParseVersionText(c.text), c.number) << c.text;
}

TEST(ZspBoardIdentification, SerialNumberAndTypeDesignation)
{
    uint8_t id[ZSP::kBoardIdentificationSize];
    ZSP::ClearBoardIdentification(id);
    id[0] = 0x12;
    id[2] = 0x03;
    id[3] = 0x45;
    id[6] = 0x07;
    id[7] = 0xB3;
    id[8] = 0x01;
    std::memcpy(id + 11, "AB123", 5);
    std::memcpy(id + 16, "45678901", 8);
    wxString text;
    ZSP::GetSerialNumber(id, text);
    EXPECT_EQ(text, wxT("AB12345678901"));
    ZSP::GetTypeDesignation(id, text);
    // The software letter and version come from bytes 7 and 8 and the suffix 07 from byte 6, so
    // the text does not follow the byte order.
    EXPECT_EQ(text, wxT("SNAB12345678901/3OSb301-07/HW12/SW03.45"));

    struct BoardCase {
        uint8_t type;
        const char* text;
    };
    for (const BoardCase& c : {BoardCase{1, "GA/GB"}, BoardCase{0xFF, "GA/GB"}, BoardCase{2, "GD"},
                               BoardCase{3, "GDS"}, BoardCase{0, "???"}, BoardCase{4, "???"}}) {
        ZSP::ApplBoardTypeToString(c.type, text);
        EXPECT_EQ(text, c.text);
    }
}

TEST(ZspNumbers, SecondsAddressesAndRounding)
{
    EXPECT_EQ(ZSP::SecondsToString(3725), wxT("1:02:05"));
    EXPECT_EQ(ZSP::SecondsToString(0), wxT("0:00:00"));
    EXPECT_EQ(ZSP::Ipv4ToString(3232235777.0), wxT("192.168.1.1"));
    EXPECT_EQ(ZSP::StringToIpv4(wxT("192.168.1.1")), 3232235777.0);
    // The last one has four fields like a valid address, but its second is empty.
    for (const char* bad : {"192.168.1.256", "192.168.1", "192.168.1.1.1", "a.b.c.d", "", "1..2.3"})
        EXPECT_TRUE(std::isnan(ZSP::StringToIpv4(bad))) << bad;

    EXPECT_EQ(ZSP::DoubleToUInt(1.49), 1u);
    EXPECT_EQ(ZSP::DoubleToUInt(1.5), 2u);
    // Values from files may be anything: no undefined cast.
    EXPECT_EQ(ZSP::DoubleToUInt(NAN), 0u);
    EXPECT_EQ(ZSP::DoubleToUInt(-5.0), 0u);
    EXPECT_EQ(ZSP::DoubleToUInt(1e20), 0xFFFFFFFFu);
    EXPECT_EQ(ZSP::Ipv4ToString(NAN), wxT("0.0.0.0"));
}

TEST(ZspCrc, ArcCheckValueAndAccessLevels)
{
    // 0xBB3D is the published check value of CRC-16/ARC for these nine digits; the empty input
    // shows that the CRC starts from 0.
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(ZSP::Crc16(digits, sizeof digits), 0xBB3D);
    EXPECT_TRUE(ZSP::CheckCrc16(digits, sizeof digits, 0xBB3D));
    EXPECT_EQ(ZSP::Crc16(digits, 0), 0);

    // Levels 0 to 2 map to 0, 3 and 4 to 1, and 5 to 7 to 2.
    const int expected[] = {0, 0, 0, 1, 1, 2, 2, 2};
    for (int level = 0; level < 8; ++level)
        EXPECT_EQ(ZSP::GetDeviceAccessLevel(level), expected[level]) << level;
}

TEST(ZspFeatureSet, BitsOutsideTheSetAreRefused)
{
    ZSP::FeatureSet features;
    EXPECT_TRUE(features.Set(199, true));
    EXPECT_TRUE(features.Test(199));
    EXPECT_FALSE(features.Set(200, true));
    EXPECT_FALSE(features.Test(200));
    EXPECT_TRUE(features.Set(199, false));
    EXPECT_FALSE(features.Test(199));
}

} // namespace
