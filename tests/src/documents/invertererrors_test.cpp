/*
 * Checks how result codes of the communication become error values and how those become the texts
 * shown to the user. A code goes through ToParameterError to a value, and GetErrorText joins the
 * value's text with a subject, which for a parameter is the name built from the properties in the
 * document's parameter vector. Codes that have no mapping raise a message, and a document
 * remembers which ones it has already reported. A last test looks up entries of the text catalogue
 * by their key.
 */
#include "src/comm/commresults.h"
#include "src/documents/errortexts.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfamilydocument.h"

#include <gtest/gtest.h>

namespace {

using lmtest::TestFamilyDocument;

// One row follows a code through both steps. In a continuous range the distance between code and
// value is constant, so the two ends are enough to pin it: 544 gives 54 and 564 gives 74, both 490
// lower. Different codes may share a value, as 2 and 4208 both give 10.
struct ConversionCase {
    int code;
    int value;
    const char* text; // with the subject "S"
};

// One code of every row of the mapping, both ends of each range.
const ConversionCase kConversions[] = {
    {0, 0, "E299 S unknown error 0!"},
    {1, 9, "E215 S Undefined error!"},
    {2, 10, "E216 S Communication port not available!"},
    {3, 5, "E212 S Communication offline!"},
    {4, 6, "E213 S Send failed!"},
    {5, 11, "E217 S Invalid command!"},
    {6, 12, "E218 S Invalid data length!"},
    {7, 8, "E214 S No answer from device!"},
    {8, 13, "E219 S Invalid parameter!"},
    {14, 19, "E225 S Port unknown!"},
    {30, 20, "E230 S Address not accessible!"},
    // A drive's checksum error keeps its text; the simulator's answer has its own.
    {41, 31, "E241 S Checksum error!"},
    {0x71, 107, "E296 S The built-in simulator does not offer this!"},
    {49, 39, "E249 S Address is write protected!"},
    {513, 40, "E900 S Invalid key!"},
    {516, 43, "E903 S Invalid settings!"},
    {518, 44, "E904 S Read access failed!"},
    {523, 45, "E905 S Badge mismatch!"},
    {524, 46, "E909 S Get drive status failed!"},
    {525, 47, "E906 S Control failed!"},
    {526, 48, "E911 S Set speed reference failed!"},
    {528, 49, "E912 S Write parameter failed!"},
    {529, 50, "E907 S Invalid counter!"},
    {530, 51, "E908 S Set default failed!"},
    {531, 52, "E913 S Set user default failed!"},
    {533, 53, "E914 S Drive is running, failed to progress!"},
    {544, 54, "E950 S Multiple drives are detected in the same network!"},
    {564, 74, "E970 S Input phase mismatch!"},
    {592, 75, "E920 S Drive is tripped!"},
    {597, 80, "E925 S Hardware is not ready (not enabled)!"},
    {598, 81, "E910 S Drive is in terminal control mode!"},
    {599, 82, "E926 S Parameter index over limit!"},
    {611, 94, "E938 S Incorrect Password!"},
    {614, 95, "E939 S Drive is in external 24V mode!"},
    {623, 96, "E940 S Command is not supported!"},
    {4200, 97, "E290 S Received data size error!"},
    {4202, 99, "E292 S Wrong number of values received! Oscilloscope stopped."},
    {4203, 100, "E299 S unknown error 100!"},
    {4204, 101, "E299 S unknown error 101!"},
    {4205, 4, "E211 S Communication thread error!"},
    {4206, 103, "E299 S unknown error 103!"},
    {4207, 104, "E293 S Wrong number of bytes received! Oscilloscope stopped."},
    {4208, 10, "E216 S Communication port not available!"},
    {4251, 105, "E294 S Unknown drive Id!"},
    {4252, 106, "E295 S Write access rejected!"},
};

class ResultConversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(ResultConversion, GivesTheValueAndItsText)
{
    // Created before the conversion so that a message raised by it is counted at the end.
    lmtest::MessageRecorder messages;
    const ConversionCase& c = GetParam();
    const InverterDocument::ParameterError value = InverterDocument::ToParameterError(c.code);
    // The enum value is compared as a plain number, so renumbering the enum makes this fail even
    // if the texts still fit.
    EXPECT_EQ(c.value, value);
    EXPECT_EQ(wxString::FromUTF8(c.text), InverterDocument::GetErrorText(value, wxT("S")));
    // A known code converts silently, also where its text is the unknown error, as for 4203. Only
    // a code without a mapping raises a message.
    EXPECT_EQ(0u, messages.Count());
}

INSTANTIATE_TEST_SUITE_P(InverterDocument, ResultConversion, testing::ValuesIn(kConversions),
                         [](const testing::TestParamInfo<ConversionCase>& info) {
                             // Google Test needs unique names made of letters, digits and
                             // underscores. The codes in the table are distinct and not negative,
                             // so the number can be used as it is, for example Code113 for 0x71. A
                             // repeated code would clash, and a negative one would bring in a
                             // minus sign.
                             return "Code" + std::to_string(info.param.code);
                         });

TEST(InverterDocumentErrors, ValuesSetDirectlyHaveTheirOwnTexts)
{
    // These values are passed to GetErrorText directly, without a result code to convert first.
    EXPECT_EQ(wxString(wxT("E201 S Invalid value!")), InverterDocument::GetErrorText(InverterDocument::ErrorInvalidValue, wxT("S")));
    EXPECT_EQ(wxString(wxT("E200 S Parameter is not writeable!")),
              InverterDocument::GetErrorText(InverterDocument::ErrorNotWritable, wxT("S")));
    EXPECT_EQ(wxString(wxT("E202 S Unknown parameter!")),
              InverterDocument::GetErrorText(InverterDocument::ErrorUnknownParameter, wxT("S")));
    EXPECT_EQ(wxString(wxT("E229 S Unknown communication error!")),
              InverterDocument::GetErrorText(InverterDocument::ErrorUnknownCommunication, wxT("S")));
}

TEST(InverterDocumentErrors, ValuesWithoutTextShowTheUnknownErrorWithTheirNumber)
{
    // 100, 101 and 103 are values that the codes 4203, 4204 and 4206 do convert to, while 102 has
    // no row in the table above. 108 lies just above 107, the highest value there, and -1 lies
    // below them all. The number in the text is the value, not the code it came from.
    for (int value : {0, 100, 101, 102, 103, 108, -1}) {
        EXPECT_EQ(wxString::Format(wxT("E299 S unknown error %d!"), value),
                  InverterDocument::GetErrorText(static_cast<InverterDocument::ParameterError>(value), wxT("S")));
    }
}

TEST(InverterDocumentErrors, EmptySubjectKeepsBothBlanks)
{
    // The subject stands between two fixed blanks, and neither is dropped when it is empty, so two
    // blanks follow E212.
    EXPECT_EQ(wxString(wxT("E212  Communication offline!")),
              InverterDocument::GetErrorText(InverterDocument::ErrorOffline, wxString()));
}

TEST(InverterDocumentErrors, UnknownCodesAreShownOncePerDocumentAndCauseThenCountAsUnknown)
{
    lmtest::MessageRecorder messages;
    TestFamilyDocument doc;
    TestFamilyDocument other;
    // Six conversions with two distinct codes must leave two messages. Both codes are direct
    // neighbours of known ones, 113 and 4208, so a range that reaches one too far would show here.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(InverterDocument::ErrorUnknownCommunication, doc.ConvertResultCode(112));
        EXPECT_EQ(InverterDocument::ErrorUnknownCommunication, doc.ConvertResultCode(4209));
    }
    ASSERT_EQ(2u, messages.Count());
    EXPECT_TRUE(messages.Messages()[0].message.StartsWith(wxT("E99998 ")));
    EXPECT_NE(wxNOT_FOUND, messages.Messages()[0].message.Find(wxT("value=112")));
    EXPECT_NE(wxNOT_FOUND, messages.Messages()[1].message.Find(wxT("value=4209")));
    // The message is raised without a parent window.
    EXPECT_EQ(nullptr, messages.Messages()[0].parent);

    // Another document reports its own causes.
    other.ConvertResultCode(112);
    EXPECT_EQ(3u, messages.Count());
    // Without a document's record every conversion reports.
    InverterDocument::ToParameterError(112);
    EXPECT_EQ(4u, messages.Count());
}

TEST(InverterDocumentErrors, ParameterNamesAndSubjects)
{
    TestFamilyDocument doc;
    // This refers to the document's own vector, so the properties set here are the ones
    // GetParameterName reads.
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    vector.Create(0x20005, nullptr);
    vector.Create(0x20007, nullptr);
    vector.SetProperty(0x20007, wxT("dravon_id"), lm::Variant(L"1.07"), lmx::PropertyMap::SetMode::AssignOrCreate,
                       nullptr);
    vector.SetProperty(0x20007, wxT("label"), lm::Variant(L"Ramp"), lmx::PropertyMap::SetMode::AssignOrCreate,
                       nullptr);

    EXPECT_EQ(wxString(wxT("Parameter 5 ???:")), doc.GetParameterName(0x20005));
    // The low 16 bits are read as a signed number, so 0xFFFF becomes -1. This id was never created
    // in the vector, which gives the same fallback.
    EXPECT_EQ(wxString(wxT("Parameter -1 ???:")), doc.GetParameterName(0x2FFFF));
    EXPECT_EQ(wxString(wxT("Parameter 1.07 Ramp:")), doc.GetParameterName(0x20007));
    // For this group the id alone is enough: 0x29 is 41. Nothing was created for it in the vector.
    EXPECT_EQ(wxString(wxT("MMI data 41:")), doc.GetParameterName(0xE0029));
    // An id from a group without a name of its own is shown as eight hex digits, with no colon
    // after it.
    EXPECT_EQ(wxString(wxT("#00070058")), doc.GetParameterName(0x70058));
    // Without a number the name follows the word after one blank.
    EXPECT_EQ(wxString(wxT("E212 Parameter ???: Communication offline!")),
              doc.GetParameterErrorText(InverterDocument::ErrorOffline, 0x20005));
    EXPECT_EQ(wxString(wxT("E213 Parameter 1.07 Ramp: Send failed!")),
              doc.GetParameterErrorText(InverterDocument::ErrorSendFailed, 0x20007));
}

// A first-family number is padded to line up in lists (group 0, index 0 reads
// " 0.000"); the messages name the parameter by the number without the padding.
TEST(InverterDocumentErrors, APaddedNumberStandsWithOneBlankBeforeIt)
{
    TestFamilyDocument doc;
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    vector.Create(0x20000, nullptr);
    vector.SetProperty(0x20000, wxT("dravon_id"), lm::Variant(L" 0.000"), lmx::PropertyMap::SetMode::AssignOrCreate,
                       nullptr);
    vector.SetProperty(0x20000, wxT("label"), lm::Variant(L"Device name"), lmx::PropertyMap::SetMode::AssignOrCreate,
                       nullptr);
    EXPECT_EQ(doc.GetParameterName(0x20000), wxT("Parameter 0.000 Device name:"));
    // The static form takes the vector as an argument and has to agree with the member function.
    EXPECT_EQ(InverterDocument::GetParameterName(&vector, 0x20000), wxT("Parameter 0.000 Device name:"));
    EXPECT_EQ(doc.GetParameterErrorText(InverterDocument::ToParameterError(CommResult::kNotSimulated), 0x20000),
              wxT("E296 Parameter 0.000 Device name: The built-in simulator does not offer this!"));
}

TEST(InverterDocumentErrors, CatalogueTextsBeginWithTheirCode)
{
    for (const wchar_t* key : {L"E100", L"E1011", L"E1501", L"E414", L"E604"}) {
        const lmx::ResText* text = FindApplicationText(key);
        ASSERT_NE(nullptr, text) << key;
        // The blank after the key matters: without it a text starting with E1001 would pass for
        // the key E100.
        EXPECT_TRUE(text->GetDefaultText().StartsWith(wxString(key) + wxT(" "))) << key;
    }
    EXPECT_EQ(wxString(wxT("E1011 Error in line $1 in developer\\tools.csv:\nname = '$2'\ntype = '$3'\ncommand = '$4'")),
              FindApplicationText(wxT("E1011"))->GetDefaultText());
    // E1 is the beginning of several existing keys, so this also shows that a key has to match as
    // a whole. An unknown key gives null, not an empty text.
    EXPECT_EQ(nullptr, FindApplicationText(wxT("E1")));
}

} // namespace
