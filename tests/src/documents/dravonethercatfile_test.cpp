// The EtherCAT description export over small templates built in the test.
#include "src/documents/dravondocument.h"

#include "common.wx/lmxrestext.h"
#include "common.wx/lmxvaluetable.h"
#include "core/lmwstring.h"
#include "tests/support/cp1252bytes.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using lmx::ParameterId;

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// ASCII text as little-endian UTF-16 without a byte-order mark.
std::string Utf16(const std::string& text)
{
    std::string bytes;
    for (const char c : text) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return bytes;
}

std::string Entry(const std::string& indent, const std::string& index, int subIndex, const std::string& name,
                  const std::string& type)
{
    return indent + "<Entry>\r\n" + indent + "\t<Index>" + index + "</Index>\r\n" + indent + "\t<SubIndex>" +
           std::to_string(subIndex) + "</SubIndex>\r\n" + indent + "\t<BitLen>32</BitLen>\r\n" + indent +
           "\t<Name>" + name + "</Name>\r\n" + indent + "\t<DataType>" + type + "</DataType>\r\n" + indent +
           "</Entry>\r\n";
}

class DravonEtherCatFile : public testing::Test {
protected:
    void SetUp() override
    {
        // The document's templates come from the shipped resources; the export's from the test.
        m_document = std::make_unique<DravonDocument>();
        lmx::SetResourcesDir(wxString::FromUTF8(m_resources.Path()));
        m_output = m_dir.File("device.xml");
    }
    void TearDown() override { lmx::SetResourcesDir(wxString()); }

    void SetTemplate(const std::string& text) { WriteBytes(m_resources.File("EtherCatTemplate.xml"), text); }

    // Maps the parameter to an object; an empty type leaves its data-type table out.
    void Map(ParameterId id, int value, const wchar_t* name, const wchar_t* type)
    {
        auto* vector = m_document->GetParameterVector();
        const auto mode = lmx::PropertyMap::SetMode::AssignOrCreate;
        lmx::ValueTable names;
        names.Add(value, name);
        vector->CreateAndSetProperty(id, wxT("value"), lm::Variant(int32_t(value)), mode, nullptr);
        vector->CreateAndSetProperty(id, wxT("value_table"), lm::Variant(names.ToString().ToStdWstring()), mode,
                                     nullptr);
        if (*type != L'\0') {
            lmx::ValueTable types;
            types.Add(value, type);
            vector->CreateAndSetProperty(id, wxT("ethercat_data_types"),
                                         lm::Variant(types.ToString().ToStdWstring()), mode, nullptr);
        }
    }

    bool Export() { return m_document->WriteEtherCatFile(wxString::FromUTF8(m_output)); }

    // Nothing but the output (if any) is left in its folder.
    size_t FilesInOutputFolder() const
    {
        wxArrayString files;
        return wxDir::GetAllFiles(wxString::FromUTF8(m_dir.Path()), &files, wxEmptyString, wxDIR_FILES);
    }

    lmtest::TempDir m_resources;
    lmtest::TempDir m_dir;
    lmtest::MessageRecorder m_messages;
    std::unique_ptr<DravonDocument> m_document;
    std::string m_output;
};

TEST_F(DravonEtherCatFile, MarkersBecomeTheEntriesOfTheMappedParameters)
{
    struct Case {
        const char* name;
        std::string templateText;
        std::string expected;
    };
    const std::string input = Entry("    ", "#x3000", 5, "Status word", "UDINT");
    const std::string output = Entry("\t", "#x2000", 6, "Setpoint", "REAL");
    const Case cases[] = {
        {"indentation kept, text after the marker dropped",
         "<Device>\n    <LmxInputEntry/> dropped\n\t<LmxOutputEntry/>\n</Device>\n",
         "<Device>\r\n" + input + output + "</Device>\r\n"},
        {"both markers on one line give the inputs",
         "<Device>\n    <LmxInputEntry/><LmxOutputEntry/>\n</Device>\n", "<Device>\r\n" + input + "</Device>\r\n"},
        {"a template without markers is copied", "<Device>\n\t<Name>x</Name>\n</Device>",
         "<Device>\r\n\t<Name>x</Name>\r\n</Device>\r\n"},
    };
    Map(0x20072, 1, L"Status word", L"UDINT");
    Map(0x20089, 2, L"Setpoint", L"REAL");
    // An unmapped parameter (empty name) is left out.
    Map(0x20070, 0, L"", L"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTemplate(c.templateText);
        ASSERT_TRUE(Export());
        EXPECT_EQ(ReadBytes(m_output), Utf16(c.expected));
    }
    EXPECT_EQ(m_messages.Count(), 0u);
}

TEST_F(DravonEtherCatFile, NoMappingLeavesTheTemplateWithoutItsMarkers)
{
    SetTemplate("<a>\n  <LmxInputEntry/>\n  <LmxOutputEntry/>\n</a>\n");
    ASSERT_TRUE(Export());
    EXPECT_EQ(ReadBytes(m_output), Utf16("<a>\r\n</a>\r\n"));
}

// The template is read as the program reads every 8-bit text: UTF-8 where it
// is valid, else Windows-1252, where 0x80 is the euro sign.
TEST_F(DravonEtherCatFile, AnEightBitOrUtf8TemplateKeepsItsCharacters)
{
    const struct {
        const char* what;
        std::string bytes;
        std::wstring chars;
    } cases[] = {
        {"Windows-1252", lmtest::Cp1252HighBytes(), lmtest::Cp1252HighChars()},
        {"UTF-8", "\xE2\x82\xAC\xC3\xA4", L"\u20AC\u00E4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetTemplate("<a>" + c.bytes + "</a>\n");
        ASSERT_TRUE(Export());
        EXPECT_EQ(ReadBytes(m_output), lm::EncodeUtf16LE(L"<a>" + c.chars + L"</a>\r\n"));
    }
}

// A name holding a lone surrogate is written with U+FFFD in its place; the
// rest of the file stays as it is.
TEST_F(DravonEtherCatFile, ALoneSurrogateInANameBecomesTheReplacementCharacter)
{
    SetTemplate("<a>\n<LmxInputEntry/>\n</a>\n");
    Map(0x20072, 1, L"Status\xD800", L"UDINT");
    ASSERT_TRUE(Export());
    std::string expected = Utf16("<a>\r\n" + Entry("", "#x3000", 5, "Status?", "UDINT") + "</a>\r\n");
    const size_t mark = expected.find(Utf16("?"));
    ASSERT_NE(mark, std::string::npos);
    expected.replace(mark, 2, "\xFD\xFF");
    EXPECT_EQ(ReadBytes(m_output), expected);
}

// A failing export never touches what is already there, and leaves no temporary file.
TEST_F(DravonEtherCatFile, FailuresKeepTheOldFile)
{
    const std::string old = "old contents";
    WriteBytes(m_output, old);

    // The template is missing.
    ASSERT_FALSE(Export());
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.LastMessage(),
              wxString::Format(wxT("E1402 EtherCAT template file '%s' is missing!"),
                               wxString::FromUTF8(m_resources.File("EtherCatTemplate.xml"))));
    EXPECT_EQ(ReadBytes(m_output), old);

    // A mapped value without a data type names the parameter by its number.
    SetTemplate("<a>\n<LmxInputEntry/>\n</a>\n");
    Map(0x20073, 9, L"Torque", L"");
    m_messages.Clear();
    ASSERT_FALSE(Export());
    ASSERT_EQ(m_messages.Count(), 1u);
    const wxString text = m_messages.LastMessage();
    EXPECT_TRUE(text.StartsWith(wxT("E1403 Unknown EtherCAT data type, ID='115', value='9'."))) << text;
    EXPECT_TRUE(text.Contains(wxT("EtherCatDataTypes.csv"))) << text;
    EXPECT_EQ(ReadBytes(m_output), old);
    EXPECT_EQ(FilesInOutputFolder(), 1u);

    // The target cannot be replaced (a folder stands there).
    Map(0x20073, 9, L"Torque", L"DINT");
    const std::string folder = m_dir.File("folder.xml");
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(folder)));
    m_messages.Clear();
    EXPECT_FALSE(m_document->WriteEtherCatFile(wxString::FromUTF8(folder)));
    EXPECT_EQ(m_messages.Count(), 1u);
    EXPECT_TRUE(wxFileName::DirExists(wxString::FromUTF8(folder)));
    EXPECT_EQ(FilesInOutputFolder(), 1u);

    ASSERT_TRUE(Export());
    EXPECT_EQ(ReadBytes(m_output), Utf16("<a>\r\n" + Entry("", "#x3000", 6, "Torque", "DINT") + "</a>\r\n"));
}

} // namespace
