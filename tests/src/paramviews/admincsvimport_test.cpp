// Definition files written by the test are imported into a first-family
// document: which rows make entries, which properties they get, and the
// messages of files and rows that are refused.
#include "src/paramviews/admincsvimport.h"

#include "src/comm/zspvalueids.h"
#include "src/documents/dravondocument.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Group numbers handed to the import. They decide whether a row's index becomes a parameter id or
// an MMI id, so the same index can exist once in each.
constexpr int kParameters = 2;
constexpr int kMMI = 14;

// Thirteen properties after the number.
std::string Row(const std::string& number, const std::string& limitLow = "0", const std::string& value = "5")
{
    // Counting the number as column 0, limitLow is column 10 and value is column 13, the positions
    // that the E604 messages name. The row has no line end, so callers can append further fields
    // or must add the newline themselves.
    return number + ";3;1;2;1;0;7;Name;User;rpm;" + limitLow + ";100;4;" + value;
}

// Has 14 fields like a data row, because a shorter first row is not checked for the format name.
const std::string kHeader = "PLK definition;a;b;c;d;e;f;g;h;i;j;k;l;m\n";

// Each test gets a fresh document, but imports within one test add to the same document. An index
// that an earlier import created must be removed before it is imported again, or the row is
// refused as a duplicate.
class AdminImport : public testing::Test {
protected:
    // Writes the text as the file and imports it into the group.
    bool Import(int group, const std::string& text)
    {
        lmtest::WriteFileBytes(Path(), text);
        return admincsv::ImportFile(nullptr, document, group, wxString::FromUTF8(Path()));
    }
    std::string Path() const { return dir.File("definition.csv"); }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& request : recorder.Messages())
            texts.push_back(request.message.ToStdString(wxConvUTF8));
        return texts;
    }
    bool Exists(lmx::ParameterId id) const { return document.ParameterExists(id); }

    lmtest::TempDir dir;
    lmtest::MessageRecorder recorder;
    DravonDocument document;
};

TEST_F(AdminImport, FilesThatAreRefusedAsAWholeChangeNothing)
{
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const std::string path = dir.File("definition.csv");
    const Case cases[] = {
        {"first row does not name the format", "XYZ;a;b;c;d;e;f;g;h;i;j;k;l;m\n" + Row("0") + "\n",
         "E601 Invalid file format.\nFile '%s'!"},
        {"no row numbered 0", kHeader + Row("1") + "\n" + Row("2") + "\n",
         "E603 Unable to detect start of data.\nFile '%s'!"},
        {"a blank before the 0 does not end the header", kHeader + Row(" 0") + "\n",
         "E603 Unable to detect start of data.\nFile '%s'!"},
        {"empty file", "", "E603 Unable to detect start of data.\nFile '%s'!"},
    };
    // Two of these texts contain a complete data row, so the check for id 0 proves that the
    // refusal comes before any entry is made. The expected message is a format string that takes
    // the path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.Clear();
        EXPECT_FALSE(Import(kParameters, c.text));
        ASSERT_EQ(recorder.Count(), 1u);
        EXPECT_EQ(Messages()[0], wxString::Format(c.message, path).ToStdString());
        EXPECT_FALSE(Exists(ZSP::ParameterIndexToId(0)));
    }
    recorder.Clear();
    // Calls the importer directly because the Import helper would first write the file.
    EXPECT_FALSE(admincsv::ImportFile(nullptr, document, kParameters, wxString::FromUTF8(dir.File("missing.csv"))));
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(Messages()[0], "E1003 Can not open '" + dir.File("missing.csv") + "'!");
}

TEST_F(AdminImport, DataRowsFromTheZeroRowOnCreateEntriesWithTheirProperties)
{
    // A short first row is not checked for the format name; short rows take no part.
    const std::string text = "short;row\n" + Row("7") + "\nskip;me\n" + Row("0 ") + "\n" + Row("12", "3") +
                             ";ignored beyond\n" + Row("") + "\n";
    // Row 7 comes before the zero row and so still belongs to the header. "0 " with a trailing
    // blank does end the header and creates index 0, unlike " 0". The row with an empty number is
    // passed over without a message, and the fifteenth field of row 12 is dropped.
    EXPECT_TRUE(Import(kParameters, text));
    // The streamed text is evaluated only when the check fails, and then at least one message
    // exists, so taking the first is valid.
    EXPECT_EQ(recorder.Count(), 0u) << Messages()[0];
    EXPECT_FALSE(Exists(ZSP::ParameterIndexToId(7))) << "a header row";
    ASSERT_TRUE(Exists(ZSP::ParameterIndexToId(0)));
    const lmx::ParameterId id = ZSP::ParameterIndexToId(12);
    ASSERT_TRUE(Exists(id));
    EXPECT_EQ(document.GetPropertyLong(id, wxT("group"), -1), 3);
    EXPECT_EQ(document.GetPropertyLong(id, wxT("group_index"), -1), 7);
    EXPECT_EQ(document.GetPropertyText(id, wxT("usr_name"), wxString()), wxT("User"));
    EXPECT_EQ(document.GetPropertyText(id, wxT("unit"), wxString()), wxT("rpm"));
    EXPECT_DOUBLE_EQ(document.GetPropertyDouble(id, wxT("limit_lo"), -1), 3.0);
    EXPECT_DOUBLE_EQ(document.GetPropertyDouble(id, wxT("limit_hi"), -1), 100.0);
    EXPECT_DOUBLE_EQ(document.GetPropertyDouble(id, wxT("value"), -1), 5.0);
    // Nothing goes to a drive, but the entries are marked for a later write.
    EXPECT_TRUE(document.HasModifiedParameters());
}

TEST_F(AdminImport, BadRowsAndRefusedColumnsAreListedInOneBoxAtTheEnd)
{
    // Rows are counted from 1 with the header included, so 65536 stands in row 3, while columns
    // are counted from 0. The second 0 in row 5 is refused because that index exists by then.
    // Index 5 loses only its columns 10 and 13 and is still created.
    const std::string text = kHeader + Row("0") + "\n" + Row("65536") + "\n" + Row("12ab") + "\n" + Row("0") +
                             "\n" + Row("5", "low", "high") + "\n" + Row("6") + "\n";
    // The import still reports success, since bad rows and columns do not refuse the file.
    EXPECT_TRUE(Import(kParameters, text));
    ASSERT_EQ(recorder.Count(), 1u);
    const std::string box = Messages()[0];
    const std::string refused = "'" + InverterDocument::GetErrorText(InverterDocument::ErrorInvalidValue, wxString())
                                          .ToStdString(wxConvUTF8) + "'";
    EXPECT_EQ(box, "E602 Invalid index '65536' in row '3'\n"
                   "E602 Invalid index '12ab' in row '4'\n"
                   "E602 Invalid index '0' in row '5'\n"
                   "E604 Error in line '6', column '10', index '5', " + refused + "\n"
                   "E604 Error in line '6', column '13', index '5', " + refused);
    // The rows around the refused ones, and the row with refused columns, are there.
    EXPECT_TRUE(Exists(ZSP::ParameterIndexToId(5)));
    EXPECT_TRUE(Exists(ZSP::ParameterIndexToId(6)));
}

TEST_F(AdminImport, MMIEntriesTakeTheirLimitsAsNumbers)
{
    // The text "low" is refused as a parameter limit but becomes 0 here without a message. Row 0
    // is needed only to end the header.
    EXPECT_TRUE(Import(kMMI, kHeader + Row("0") + "\n" + Row("9", "low", "42") + "\n"));
    EXPECT_EQ(recorder.Count(), 0u) << Messages()[0];
    const lmx::ParameterId id = ZSP::MMIIndexToId(9);
    ASSERT_TRUE(Exists(id));
    EXPECT_EQ(document.GetPropertyLong(id, wxT("mmi_limit_lo"), -1), 0);
    EXPECT_EQ(document.GetPropertyLong(id, wxT("mmi_limit_hi"), -1), 100);
    EXPECT_EQ(document.GetPropertyLong(id, wxT("mmi_value_def"), -1), 4);
    EXPECT_EQ(document.GetPropertyLong(id, wxT("mmi_value"), -1), 42);
    // The same index in the parameter group stays free, as the entry was made under its MMI id.
    EXPECT_FALSE(Exists(ZSP::ParameterIndexToId(9)));
}

TEST_F(AdminImport, EightBitFilesAreWindows1252AndUtf16FilesCarryTheirMark)
{
    // "°C" in Windows-1252, and "µs" in UTF-16LE with its byte-order mark.
    std::string latin = kHeader + Row("0");
    // The literal is split because a hex escape takes every hex digit that follows, and "\xB0C"
    // would be read as one character.
    latin.replace(latin.find("rpm"), 3, "\xB0" "C");
    EXPECT_TRUE(Import(kParameters, latin + "\n"));
    EXPECT_EQ(document.GetPropertyText(ZSP::ParameterIndexToId(0), wxT("unit"), wxString()), wxT("\u00B0C"));

    // Index 0 exists from the first import, and the second would refuse it as a duplicate.
    document.GetParameterVector()->Remove(ZSP::ParameterIndexToId(0));
    std::string wide = lmtest::AsciiToUtf16LE(kHeader + Row("1") + "\n" + Row("0") + "\n");
    // The helper puts the two-byte mark in front of its text; it is cut off here so that the
    // pattern matches in the middle of the file.
    const std::string rpm = lmtest::AsciiToUtf16LE("rpm").substr(2);
    // Searching from the end finds the unit of row 0; the first "rpm" belongs to row 1, which is
    // only a header row. The length 4 is given because the text contains zero bytes that would
    // otherwise end it.
    wide.replace(wide.rfind(rpm), rpm.size(), std::string("\xB5\0s\0", 4));
    EXPECT_TRUE(Import(kParameters, wide));
    EXPECT_EQ(recorder.Count(), 0u) << Messages()[0];
    EXPECT_EQ(document.GetPropertyText(ZSP::ParameterIndexToId(0), wxT("unit"), wxString()), wxT("\u00B5s"));
}

// Every byte of an 8-bit file reads, the five Windows-1252 leaves unassigned
// included, so such a file is never taken as empty.
TEST_F(AdminImport, EveryByteOfAnEightBitFileReads)
{
    // 0x80 must read as the euro sign, which tells Windows-1252 from Latin-1. The five unassigned
    // bytes keep their own value as the character code, so 0x81 reads as U+0081.
    const struct {
        const char* byte;
        wchar_t read;
    } cases[] = {{"\x80", L'\u20AC'}, {"\x81", L'\u0081'}, {"\x8D", L'\u008D'}, {"\x8F", L'\u008F'},
                 {"\x90", L'\u0090'}, {"\x9D", L'\u009D'}, {"\xFF", L'\u00FF'}};
    for (const auto& c : cases) {
        // Going through unsigned char keeps the traced number positive where char is signed: 0x81
        // shows as 129, not -127.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(*c.byte)));
        // Every pass imports index 0 again, so the entry of the pass before has to go first.
        document.GetParameterVector()->Remove(ZSP::ParameterIndexToId(0));
        recorder.Clear();
        std::string latin = kHeader + Row("0") + "\n";
        latin.replace(latin.find("rpm"), 3, std::string("u") + c.byte);
        EXPECT_TRUE(Import(kParameters, latin));
        EXPECT_EQ(recorder.Count(), 0u) << Messages()[0];
        EXPECT_EQ(document.GetPropertyText(ZSP::ParameterIndexToId(0), wxT("unit"), wxString()),
                  wxString(L"u") + c.read);
    }
}

TEST(AdminImportIndex, OnlyWholeDecimalNumbersUpTo65535AreIndexes)
{
    // Leading zeros do not count towards the size, so "000065535" is still 65535, but a blank, a
    // sign or a hex prefix refuses the text.
    const std::pair<const wxChar*, int> cases[] = {
        {wxT("0"), 0},   {wxT("65535"), 65535}, {wxT("00012"), 12}, {wxT("65536"), -1}, {wxT("12ab"), -1},
        {wxT(" 1"), -1}, {wxT("-1"), -1},       {wxT("0x10"), -1},  {wxT(""), -1},      {wxT("000065535"), 65535},
    };
    for (const auto& [text, expected] : cases) {
        uint16_t index = 0;
        const bool parsed = admincsv::ParseIndex(text, index);
        // The conditional widens index to int, so the -1 for a refused text cannot be confused
        // with the valid index 65535.
        EXPECT_EQ(parsed ? index : -1, expected) << text;
    }
}

} // namespace
