#include "src/service/srecordfile.h"

#include "tests/src/service/srecord_support.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using srectest::DataRecord;
using srectest::Record;

namespace {

const std::string kS9 = Record('9', "0000");   // S9030000FC
const std::string kData = DataRecord('1', 0x1234, {1, 2, 3, 4});
const std::string kHeader = Record('0', "0000414243");

struct CheckCase {
    const char* name;
    std::string text;
    bool accepted;
    unsigned lineCount;
};

void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class SRecordCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(SRecordCheck, AcceptsOrRefusesTheFileAndCountsItsLines)
{
    lmtest::TempDir dir;
    const std::string path = dir.File("image.rec");
    ASSERT_TRUE(lmtest::WriteFileBytes(path, GetParam().text));
    unsigned lineCount = 12345;
    EXPECT_EQ(CheckSRecordFile(wxString(path), &lineCount), GetParam().accepted);
    EXPECT_EQ(lineCount, GetParam().lineCount);
    EXPECT_EQ(CheckSRecordFile(wxString(path), nullptr), GetParam().accepted);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    text[0] = 'S';
    return text;
}

std::string WithWrongChecksum(std::string line)
{
    line.back() = line.back() == '0' ? '1' : '0';
    return line;
}

// A data record whose byte count claims fewer bytes than its address and checksum need.
std::string ShortCountRecord()
{
    // S1, count 2: address 0x0000 and no checksum byte; checksum made right.
    return "S1020000FD";
}

const CheckCase kCheckCases[] = {
    {"OneTerminationLine", kS9 + "\n", true, 1},
    {"TerminationWithoutLineEnd", kS9, true, 1},
    {"CrLfAndTrailingBlanks", kHeader + " \t\r\n" + kData + "\r\n" + kS9 + "\r\n", true, 3},
    {"HeaderDataAndEnd", kHeader + "\n" + kData + "\n" + kS9 + "\n", true, 3},
    {"S8AndS7End", kData + "\n" + Record('8', "000000") + "\n", true, 2},
    {"S7End", Record('7', "00000000") + "\n", true, 1},
    {"LowerCaseDigits", Lower(kHeader) + "\n" + Lower(kData) + "\n" + Lower(kS9) + "\n", true, 3},
    {"S5AndS6WithRightChecksums", Record('5', "0001") + "\n" + Record('6', "000001") + "\n" + kS9 + "\n", true, 3},
    {"LinesAfterTheEndAreNotRead", kS9 + "\nrubbish\n\n", true, 1},
    {"EmptyFile", "", false, 0},
    {"EmptyLineFirst", "\n" + kData + "\n" + kS9 + "\n", false, 1},
    {"EmptyLineBetween", kData + "\n\n" + kS9 + "\n", false, 2},
    {"BlankLineBeforeTheEnd", kData + "\n   \n" + kS9 + "\n", false, 2},
    {"CommentLine", "# firmware 1.2\n" + kS9 + "\n", false, 1},
    {"BlankBetweenFields", kData.substr(0, 4) + " " + kData.substr(4) + "\n" + kS9 + "\n", false, 1},
    {"LeadingBlank", " " + kS9 + "\n", false, 1},
    {"WrongChecksum", kHeader + "\n" + WithWrongChecksum(kData) + "\n" + kS9 + "\n", false, 2},
    {"WrongChecksumOfTheEnd", WithWrongChecksum(kS9) + "\n", false, 1},
    {"NoTermination", kHeader + "\n" + kData + "\n" + kData + "\n", false, 3},
    {"TooShort", "S903FC\n", false, 1},
    {"KindNotADigit", "SX030000FC\n", false, 1},
    {"LineShorterThanItsCount", "S9050000FC\n", false, 1},
    {"CountZero", "S9000000\n", false, 1},
    {"DataCountBelowAddressAndChecksum", ShortCountRecord() + "\n" + kS9 + "\n", false, 1},
    {"DataOf240BytesFits", DataRecord('1', 0, std::vector<uint8_t>(240, 0x5A)) + "\n" + kS9 + "\n", true, 2},
    {"DataOver240BytesRefused", DataRecord('1', 0, std::vector<uint8_t>(241, 0x5A)) + "\n" + kS9 + "\n", false, 1},
};

INSTANTIATE_TEST_SUITE_P(Files, SRecordCheck, testing::ValuesIn(kCheckCases),
                         [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(SRecordCheckFile, AFileThatCannotBeOpenedLeavesTheCountUntouched)
{
    lmtest::TempDir dir;
    unsigned lineCount = 77;
    EXPECT_FALSE(CheckSRecordFile(wxString(dir.File("missing.rec")), &lineCount));
    EXPECT_EQ(lineCount, 77u);
}

TEST(SRecordCheckFile, ALineLongerThanTheBufferIsReadInPiecesThatCountAsLines)
{
    lmtest::TempDir dir;
    const std::string path = dir.File("long.rec");
    // The first piece, 511 characters, is a record with surplus digits; the
    // rest of the line is a piece of its own and no record.
    ASSERT_TRUE(lmtest::WriteFileBytes(path, kData + std::string(600, '0') + "\n" + kS9 + "\n"));
    unsigned lineCount = 0;
    EXPECT_FALSE(CheckSRecordFile(wxString(path), &lineCount));
    EXPECT_EQ(lineCount, 2u);
}

void ToLine(const std::string& text, char (&line)[kSRecordLineSize])
{
    std::memset(line, 0, sizeof line);
    std::strncpy(line, text.c_str(), sizeof line - 1);
}

struct DecodeCase {
    const char* name;
    std::string line;
    bool decoded;
    uint32_t address;
    unsigned length;
    std::vector<uint8_t> data; // the first bytes expected
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SRecordDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(SRecordDecode, GivesAddressAndRecordFilledToWholeRows)
{
    char line[kSRecordLineSize];
    ToLine(GetParam().line + "\r\n", line);
    uint32_t address = 0xDEADBEEF;
    ZSP::TransferBuffer record;
    record.Fill(0);
    ASSERT_EQ(DecodeSRecordLine(line, address, record), GetParam().decoded);
    if (!GetParam().decoded)
        return;
    EXPECT_EQ(address, GetParam().address);
    EXPECT_EQ(record.GetLength(), GetParam().length);
    const std::vector<uint8_t>& data = GetParam().data;
    for (size_t i = 0; i < ZSP::TransferBuffer::kDataSize; ++i)
        EXPECT_EQ(record.Data()[i], i < data.size() ? data[i] : 0xFF) << "byte " << i;
}

std::vector<uint8_t> Counting(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
    return bytes;
}

const DecodeCase kDecodeCases[] = {
    {"SixteenBytes", DataRecord('1', 0x1234, Counting(16)), true, 0x1234, 16, Counting(16)},
    {"SeventeenBytesFillToThirtyTwo", DataRecord('1', 0x1234, Counting(17)), true, 0x1234, 32, Counting(17)},
    {"NoData", DataRecord('1', 0x00FF, {}), true, 0x00FF, 0, {}},
    {"S2AddressOfSixDigits", DataRecord('2', 0xABCDEF, {0x11}), true, 0xABCDEF, 16, {0x11}},
    {"S3AddressOfEightDigits", DataRecord('3', 0x12345678, {0x22, 0x33}), true, 0x12345678, 16, {0x22, 0x33}},
    {"LowerCaseSIsNoRecord", "s1051234abcd00", false, 0, 0, {}},
    {"LowerCaseData", "S1051234abcdC6", true, 0x1234, 16, {0xAB, 0xCD}},
    {"TwoHundredFortyBytes", DataRecord('3', 0x100, Counting(240)), true, 0x100, 240, Counting(240)},
    {"OverTwoHundredFortyBytes", DataRecord('3', 0x100, Counting(241)), false, 0, 0, {}},
    {"CountBelowAddressAndChecksum", "S1020000FD", false, 0, 0, {}},
    {"DataCutShort", "S1091234ABCD", false, 0, 0, {}},
    {"HeaderIsNoData", Record('0', "0000414243"), false, 0, 0, {}},
    {"TerminationIsNoData", Record('9', "0000"), false, 0, 0, {}},
    {"KindOnly", "S1", false, 0, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Lines, SRecordDecode, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(SRecordKinds, ByTheFirstTwoCharacters)
{
    EXPECT_EQ(GetSRecordKind("S1"), SRecordKind::Data);
    EXPECT_EQ(GetSRecordKind("S3"), SRecordKind::Data);
    EXPECT_EQ(GetSRecordKind("S7"), SRecordKind::Termination);
    EXPECT_EQ(GetSRecordKind("S9"), SRecordKind::Termination);
    EXPECT_EQ(GetSRecordKind("S5"), SRecordKind::Other);
    EXPECT_EQ(GetSRecordKind("s9"), SRecordKind::Other);
    EXPECT_EQ(GetSRecordKind(""), SRecordKind::Other);
}

} // namespace
