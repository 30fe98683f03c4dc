/*
 * Tests how firmware files of S-records are checked, decoded into page writes and loaded as whole
 * images. Three tables of cases drive parameterized tests: file texts with their verdict and line
 * count, single lines with the pages they give, and sets of records whose pages are played into a
 * simulated flash. The texts come from the srectest builders, or are written out by hand where a
 * line has to be malformed. Tests that read a file first write it into a temporary directory of
 * their own.
 */
#include "src/service/srecordfile.h"

#include "tests/src/service/srecord_support.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using srectest::DataRecord;
using srectest::Record;

namespace {

// These strings are built at start-up in the order they are defined here, so they have to stand
// above the case table that joins them into files.
const std::string kS9 = Record('9', "0000");   // S9030000FC
const std::string kData = DataRecord('1', 0x1234, {1, 2, 3, 4});
const std::string kHeader = Record('0', "0000414243");

// One file text and its expected outcome. lineCount is the number of lines read up to the verdict,
// a refused line included, and not the number of lines in the text: what follows the termination
// record is not counted.
struct CheckCase {
    const char* name;
    std::string text;
    bool accepted;
    unsigned lineCount;
};

// GoogleTest finds this overload through the type's namespace and prints the case's name in its
// messages instead of a dump of the object's bytes.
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
    // No case expects this value, so a count that is never written fails the test, even for the
    // empty file, whose expected count is 0.
    unsigned lineCount = 12345;
    EXPECT_EQ(CheckSRecordFile(wxString(path), &lineCount), GetParam().accepted);
    EXPECT_EQ(lineCount, GetParam().lineCount);
    // The count is optional: with a null pointer the verdict has to be the same.
    EXPECT_EQ(CheckSRecordFile(wxString(path), nullptr), GetParam().accepted);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only the hex digits may be in lower case; a line beginning with a small s is no record at
    // all. The text must not be empty, as its first character is overwritten.
    text[0] = 'S';
    return text;
}

std::string WithWrongChecksum(std::string line)
{
    // Changing the last digit is enough, and the new digit always differs from the old one, so the
    // line keeps its length and fails on the checksum alone.
    line.back() = line.back() == '0' ? '1' : '0';
    return line;
}

// A data record whose byte count claims fewer bytes than its address and checksum need.
std::string ShortCountRecord()
{
    // S1, count 2: address 0x0000 and no checksum byte; checksum made right.
    return "S1020000FD";
}

// Each refused file should break one rule, so that its line count shows where reading stopped. The
// address space cases depend on the fill to rows of 16: one byte at 0xFFFFFFF0 fills up to the
// last address, while one at 0xFFFFFFF8 would need a row running 8 bytes past it. The
// contradicting records are counted up to the termination line, so that verdict comes after the
// whole file is read.
const CheckCase kCheckCases[] = {
    // A file without a data byte would leave the drive without its program.
    {"OneTerminationLineHoldsNoData", kS9 + "\n", false, 1},
    {"TerminationWithoutLineEnd", kData + "\n" + kS9, true, 2},
    {"CrLfAndTrailingBlanks", kHeader + " \t\r\n" + kData + "\r\n" + kS9 + "\r\n", true, 3},
    {"HeaderDataAndEnd", kHeader + "\n" + kData + "\n" + kS9 + "\n", true, 3},
    {"S8AndS7End", kData + "\n" + Record('8', "000000") + "\n", true, 2},
    {"S7End", kData + "\n" + Record('7', "00000000") + "\n", true, 2},
    {"HeaderAndEndOnlyHoldNoData", kHeader + "\n" + Record('7', "00000000") + "\n", false, 2},
    {"LowerCaseDigits", Lower(kHeader) + "\n" + Lower(kData) + "\n" + Lower(kS9) + "\n", true, 3},
    {"S5AndS6WithRightChecksums",
     Record('5', "0001") + "\n" + Record('6', "000001") + "\n" + kData + "\n" + kS9 + "\n", true, 4},
    {"LinesAfterTheEndAreNotRead", kData + "\n" + kS9 + "\nrubbish\n\n", true, 2},
    {"DataOnlyAfterTheEndIsNoData", kS9 + "\n" + kData + "\n", false, 1},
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
    // Records longer than one page write are written in pieces.
    {"DataOf128BytesAccepted", DataRecord('3', 0x100, std::vector<uint8_t>(128, 0x5A)) + "\n" + kS9 + "\n", true, 2},
    {"DataOf240BytesAccepted", DataRecord('1', 0, std::vector<uint8_t>(240, 0x5A)) + "\n" + kS9 + "\n", true, 2},
    {"DataOver240BytesRefused", DataRecord('1', 0, std::vector<uint8_t>(241, 0x5A)) + "\n" + kS9 + "\n", false, 1},
    {"DataRecordWithoutDataAccepted", DataRecord('2', 0x100, {}) + "\n" + kData + "\n" + kS9 + "\n", true, 3},
    {"OnlyDataRecordsWithoutData", DataRecord('2', 0x100, {}) + "\n" + DataRecord('1', 0, {}) + "\n" + kS9 + "\n",
     false, 3},
    {"DataPastTheAddressSpaceRefused",
     kData + "\n" + DataRecord('3', 0xFFFFFFF8, {1}) + "\n" + kS9 + "\n", false, 2},
    {"DataUpToTheEndOfTheAddressSpaceAccepted", DataRecord('3', 0xFFFFFFF0, {1}) + "\n" + kS9 + "\n", true, 2},
    {"RecordsGivingDifferentBytesForOneAddress",
     DataRecord('1', 0x1234, {9, 9}) + "\n" + kData + "\n" + kS9 + "\n", false, 3},
};

// The case names become part of the test names, so they have to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, SRecordCheck, testing::ValuesIn(kCheckCases),
                         [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(SRecordCheckFile, AFileThatCannotBeOpenedLeavesTheCountUntouched)
{
    lmtest::TempDir dir;
    // A mark to recognise: it has to survive the call, so a caller cannot take the count as set
    // when the file did not open.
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
    // The long line has 18 + 600 = 618 characters: a piece of 511 that passes, then one of 107
    // zeros that is refused. Reading stops there with a count of 2, before the S9 line.
    unsigned lineCount = 0;
    EXPECT_FALSE(CheckSRecordFile(wxString(path), &lineCount));
    EXPECT_EQ(lineCount, 2u);
}

// Copies the text into a buffer of exactly the size the decoder takes; the reference to an array
// makes the compiler check that size. The last byte stays zero, so the line is terminated even if
// the text had to be cut. The longest case, 241 data bytes in an S3 record, is 498 characters with
// its line end.
void ToLine(const std::string& text, char (&line)[kSRecordLineSize])
{
    std::memset(line, 0, sizeof line);
    std::strncpy(line, text.c_str(), sizeof line - 1);
}

// One line and the page writes it should give. When decoded is false, the fields after it are not
// looked at.
struct DecodeCase {
    const char* name;
    std::string line;
    bool decoded;
    uint32_t address;
    std::vector<unsigned> pageLengths; // of the page writes, in order
    std::vector<uint8_t> data;         // the first bytes expected; 0xFF after them
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SRecordDecode : public testing::TestWithParam<DecodeCase> {};

// The pages follow one another from the record's address and together hold the
// record's data filled to whole rows.
TEST_P(SRecordDecode, GivesPageWritesOfTheDataFilledToWholeRows)
{
    char line[kSRecordLineSize];
    ToLine(GetParam().line + "\r\n", line);
    // Starts with one page already in the list, so that the case without data, which expects no
    // page, shows that the decoder drops old contents.
    std::vector<SRecordPage> pages(1);
    ASSERT_EQ(DecodeSRecordLine(line, pages), GetParam().decoded);
    if (!GetParam().decoded)
        return;
    // Has to stop the test on a mismatch, since the loop below indexes pageLengths by page number.
    ASSERT_EQ(pages.size(), GetParam().pageLengths.size());
    uint32_t address = GetParam().address;
    std::vector<uint8_t> written;
    for (size_t k = 0; k < pages.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "page " << k);
        EXPECT_EQ(pages[k].address, address);
        ASSERT_EQ(pages[k].data.GetLength(), GetParam().pageLengths[k]);
        written.insert(written.end(), pages[k].data.Data(), pages[k].data.Data() + pages[k].data.GetLength());
        // After a page at 0xFFFFFFF0 with 16 bytes this wraps to 0, which does no harm as no page
        // follows.
        address += pages[k].data.GetLength();
    }
    const std::vector<uint8_t>& data = GetParam().data;
    // Seventeen data bytes give 32 written ones: bytes 0 to 16 are compared with the data, and 17
    // to 31 have to be the fill.
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_EQ(written[i], i < data.size() ? data[i] : 0xFF) << "byte " << i;
}

// Gives 1, 2, 3 and so on. The longest run used here is 241 bytes, so no data byte equals the fill
// 0xFF and a misplaced fill shows up.
std::vector<uint8_t> Counting(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
    return bytes;
}

// Rows are counted from the record's own address, not from a multiple of 16. A page takes up to 64
// bytes and only the last one is filled: 65 bytes give 64 and 16, and 240 give three times 64 and
// 48. In DataCutShort the count 9 promises 18 digits, but only 8 follow.
const DecodeCase kDecodeCases[] = {
    {"SixteenBytes", DataRecord('1', 0x1234, Counting(16)), true, 0x1234, {16}, Counting(16)},
    {"SeventeenBytesFillToThirtyTwo", DataRecord('1', 0x1234, Counting(17)), true, 0x1234, {32}, Counting(17)},
    {"NoDataGivesNoPageWrite", DataRecord('1', 0x00FF, {}), true, 0x00FF, {}, {}},
    {"S2AddressOfSixDigits", DataRecord('2', 0xABCDEF, {0x11}), true, 0xABCDEF, {16}, {0x11}},
    {"S3AddressOfEightDigits", DataRecord('3', 0x12345678, {0x22, 0x33}), true, 0x12345678, {16}, {0x22, 0x33}},
    {"LowerCaseSIsNoRecord", "s1051234abcd00", false, 0, {}, {}},
    {"LowerCaseData", "S1051234abcdC6", true, 0x1234, {16}, {0xAB, 0xCD}},
    {"SixtyFourBytesInOnePage", DataRecord('3', 0x100, Counting(64)), true, 0x100, {64}, Counting(64)},
    {"SixtyFiveBytesInTwoPages", DataRecord('3', 0x100, Counting(65)), true, 0x100, {64, 16}, Counting(65)},
    {"OneHundredTwentyEightBytesInTwoPages", DataRecord('3', 0x100, Counting(128)), true, 0x100, {64, 64},
     Counting(128)},
    {"TwoHundredFortyBytesInFourPages", DataRecord('3', 0x100, Counting(240)), true, 0x100, {64, 64, 64, 48},
     Counting(240)},
    {"OverTwoHundredFortyBytes", DataRecord('3', 0x100, Counting(241)), false, 0, {}, {}},
    {"LastRowAtTheEndOfTheAddressSpace", DataRecord('3', 0xFFFFFFF0, {7}), true, 0xFFFFFFF0, {16}, {7}},
    {"RowPastTheEndOfTheAddressSpace", DataRecord('3', 0xFFFFFFF8, {7}), false, 0, {}, {}},
    {"CountBelowAddressAndChecksum", "S1020000FD", false, 0, {}, {}},
    {"DataCutShort", "S1091234ABCD", false, 0, {}, {}},
    {"HeaderIsNoData", Record('0', "0000414243"), false, 0, {}, {}},
    {"TerminationIsNoData", Record('9', "0000"), false, 0, {}, {}},
    {"KindOnly", "S1", false, 0, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Lines, SRecordDecode, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// The kind letter is case-sensitive, and an empty line has to be classed without reading past its
// end.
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

// The file checks by name (a test suite above bears the enumeration's name).
using Check = ::SRecordCheck;

// The flash after the image's page writes, made in the given order (erased: no entry).
std::map<uint32_t, uint8_t> Flashed(const std::vector<SRecordPage>& pages, bool reversed)
{
    std::map<uint32_t, uint8_t> flash;
    // A later page overwrites an earlier one where they overlap, which is why the order of writing
    // can matter.
    const auto write = [&](const SRecordPage& page) {
        for (unsigned i = 0; i < page.data.GetLength(); ++i)
            flash[page.address + i] = page.data.Data()[i];
    };
    if (reversed)
        std::for_each(pages.rbegin(), pages.rend(), write);
    else
        std::for_each(pages.begin(), pages.end(), write);
    return flash;
}

struct Given {
    uint32_t address;
    std::vector<uint8_t> bytes;
};

// One file given as records, with the expected verdict. pageAddresses is compared only for an
// accepted file and conflictAddress only for a contradicting one.
struct LoadCase {
    const char* name;
    std::vector<Given> records; // in the file's order, as S3 records
    Check check;
    std::vector<uint32_t> pageAddresses; // of the page writes, in order
    uint32_t conflictAddress;
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class SRecordLoad : public testing::TestWithParam<LoadCase> {};

// Whatever the order of the records and however their rows meet, the flash
// ends up holding exactly the bytes the file gives, and the fill 0xFF only
// where the file gives none; a file that gives two values for one byte is refused.
TEST_P(SRecordLoad, TheFlashHoldsExactlyTheFilesBytes)
{
    const LoadCase& c = GetParam();
    std::string text = kHeader + "\n";
    // The reference for the comparison below: what each address should hold, taken from the
    // records and not from the loader. In a contradicting file a later record replaces the earlier
    // byte here, but the test returns before using it.
    std::map<uint32_t, uint8_t> given;
    for (const Given& record : c.records) {
        text += DataRecord('3', record.address, record.bytes) + "\n";
        for (size_t i = 0; i < record.bytes.size(); ++i)
            given[record.address + static_cast<uint32_t>(i)] = record.bytes[i];
    }
    text += kS9 + "\n";
    lmtest::TempDir dir;
    const std::string path = dir.File("image.rec");
    ASSERT_TRUE(lmtest::WriteFileBytes(path, text));
    SRecordImage image;
    ASSERT_EQ(LoadSRecordFile(wxString(path), image), c.check);
    // The two extra lines are the header and the termination. This holds for refused cases too, as
    // their verdicts need the whole file.
    EXPECT_EQ(image.lineCount, c.records.size() + 2);
    if (c.check == Check::Contradicts) {
        EXPECT_EQ(image.conflictAddress, c.conflictAddress);
    }
    if (c.check != Check::Accepted) {
        EXPECT_TRUE(image.pages.empty());
        return;
    }
    std::vector<uint32_t> addresses;
    for (const SRecordPage& page : image.pages) {
        addresses.push_back(page.address);
        EXPECT_EQ(page.data.GetLength() % kSRecordRowBytes, 0u);
        EXPECT_LE(page.data.GetLength(), kSRecordPageBytes);
        EXPECT_GE(page.line, 2u);
        EXPECT_LE(page.line, c.records.size() + 1);
    }
    EXPECT_EQ(addresses, c.pageAddresses);
    // Writing in order can hide a wrong fill, because the next page may cover it. In
    // FillOverARecordThatFollows the 17 bytes at 0x1000 are filled to 32, over 0x1011 to 0x101F,
    // where the second record lies; only the reversed order leaves that fill standing.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "pages written last to first" : "pages written in order");
        for (const auto& [address, byte] : Flashed(image.pages, reversed)) {
            const auto file = given.find(address);
            EXPECT_EQ(byte, file != given.end() ? file->second : 0xFF) << std::hex << "at 0x" << address;
        }
        // The loop above sees only addresses that were written; this one goes the other way and
        // finds bytes of the file that no page carries.
        const std::map<uint32_t, uint8_t> flash = Flashed(image.pages, reversed);
        for (const auto& [address, byte] : given)
            EXPECT_EQ(flash.count(address), 1u) << std::hex << "0x" << address << " never written";
    }
}

// Counts up from first, so that overlaps can be made to agree on purpose: Run(1, 64) at 0x1000
// holds 0x21 at 0x1020, just where Run(0x21, 4) begins.
std::vector<uint8_t> Run(uint8_t first, size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

// Pages keep the order of the file and are not merged, so a repeated record gives its page twice.
// In LongRecordsMeet the second record's 100 bytes become pages of 64 and 48; the latter, at
// 0x1FDC, reaches 0x200B and has to carry the first record's bytes from 0x2000 on.
const LoadCase kLoadCases[] = {
    {"InAddressOrder", {{0x1000, Run(1, 16)}, {0x1010, Run(17, 16)}}, Check::Accepted, {0x1000, 0x1010}, 0},
    // The later record's last row is filled over the first record's bytes.
    {"OutOfOrderFillOverAnotherRecord", {{0x1010, Run(0x80, 16)}, {0x1008, Run(1, 8)}}, Check::Accepted,
     {0x1010, 0x1008}, 0},
    {"FillOverARecordThatFollows", {{0x1000, Run(1, 17)}, {0x1011, Run(0x80, 15)}}, Check::Accepted,
     {0x1000, 0x1011}, 0},
    // Seventeen bytes at 0x1000 and sixteen at 0x1010 that agree on 0x1010.
    {"OverlapThatAgrees", {{0x1010, Run(0x11, 16)}, {0x1000, Run(1, 17)}}, Check::Accepted,
     {0x1010, 0x1000}, 0},
    {"OverlapThatDisagrees", {{0x1010, Run(0x80, 16)}, {0x1000, Run(1, 17)}}, Check::Contradicts, {},
     0x1010},
    {"SameRecordTwice", {{0x1000, Run(1, 5)}, {0x1000, Run(1, 5)}}, Check::Accepted, {0x1000, 0x1000}, 0},
    {"RecordInsideAnother", {{0x1000, Run(1, 64)}, {0x1020, Run(0x21, 4)}}, Check::Accepted,
     {0x1000, 0x1020}, 0},
    {"ByteInsideAnotherDisagrees", {{0x1000, Run(1, 64)}, {0x1020, {0x55}}}, Check::Contradicts, {},
     0x1020},
    // A record of 100 bytes that ends where the one before it begins.
    {"LongRecordsMeet", {{0x2000, Run(0, 100)}, {0x1F9C, Run(0x60, 100)}}, Check::Accepted,
     {0x2000, 0x2040, 0x1F9C, 0x1FDC}, 0},
    {"NoDataBytes", {{0x1000, {}}}, Check::NoData, {}, 0},
};

INSTANTIATE_TEST_SUITE_P(Images, SRecordLoad, testing::ValuesIn(kLoadCases),
                         [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// A file that does not open has a verdict of its own, distinct from those on a file's contents.
TEST(SRecordLoadFile, AFileThatCannotBeOpenedIsToldApart)
{
    lmtest::TempDir dir;
    SRecordImage image;
    EXPECT_EQ(LoadSRecordFile(wxString(dir.File("missing.rec")), image), Check::CannotOpen);
    EXPECT_EQ(image.lineCount, 0u);
}

TEST(SRecordLoadFile, PageWritesBeyondTheBoundAreRefused)
{
    lmtest::TempDir dir;
    const std::string path = dir.File("large.rec");
    // One data byte per record takes a whole row of the page writes.
    std::string text;
    const size_t rows = kSRecordMaxImageBytes / kSRecordRowBytes;
    text.reserve((rows + 2) * 18);
    char line[32];
    // The loop runs to rows inclusive: rows records fill the bound exactly, and one more takes the
    // image a single row over it.
    for (size_t row = 0; row <= rows; ++row) {
        const auto address = static_cast<uint32_t>(row * kSRecordRowBytes);
        // The count 6 stands for four address bytes, one data byte and the checksum. For address 0
        // the sum is 6 + 0x42 = 0x48, which gives the checksum B7. It has to be right, or the file
        // would be refused for that and not for its size.
        const unsigned sum = 6 + (address >> 24) + (address >> 16 & 0xFF) + (address >> 8 & 0xFF) + (address & 0xFF) + 0x42;
        std::snprintf(line, sizeof line, "S306%08X42%02X\n", address, ~sum & 0xFF);
        text += line;
    }
    text += kS9 + "\n";
    ASSERT_TRUE(lmtest::WriteFileBytes(path, text));
    SRecordImage image;
    EXPECT_EQ(LoadSRecordFile(wxString(path), image), Check::TooLarge);
    EXPECT_TRUE(image.pages.empty());
}

} // namespace
