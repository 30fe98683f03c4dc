// Every kind of file the program reads as XML, opened the way the program
// opens it, with content beyond the XML reader's bounds (lowered for the
// test): very many empty elements, a long run of blanks, one huge attribute
// and, where a parameter list is read straight from the text, very many
// parameters. Each is refused with the bad-input error of its kind.
#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxstandardtexts.h"
#include "src/base/appservices.h"
#include "src/cockpit/schematicfile.h"
#include "src/documents/dravondevicedocument.h"
#include "src/documents/dravonfiledocuments.h"
#include "src/documents/dravonfileformat.h"
#include "src/documents/solmaradevicedocument.h"
#include "src/params/inverterparametertemplates.h"
#include "common.wx/lmxcsvfile.h"
#include "src/shell/dialogs/amortisationdialog.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/storedentries.h"
#include "tests/support/tempdir.h"
#include "tests/support/testfamilydocument.h"
#include "tests/support/xmllimits.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <cwchar>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using lmtest::OversizedXml;

// "parameter" elements of the plain form a parameter list is read in
// straight from the text: as many as a text within the bounds holds, which
// are more than what the reader takes from them may cost.
std::wstring ManyParameters()
{
    std::wstring text = L"<parameterlist>";
    wchar_t line[64];
    for (int i = 0; i < 9000; ++i) {
        std::swprintf(line, 64, L"<parameter id=\"#%08x\"/>", static_cast<unsigned>(0x20000 + i));
        text += line;
    }
    return text + L"</parameterlist>";
}

enum class Shape { ManyEmptyElements, LongBlankRun, HugeAttribute, ManyParameters, StoredSecondEntry };

std::wstring Content(Shape shape)
{
    switch (shape) {
    case Shape::ManyEmptyElements: return lmtest::OversizedXmlText(OversizedXml::ManyEmptyElements);
    case Shape::LongBlankRun: return lmtest::OversizedXmlText(OversizedXml::LongBlankRun);
    case Shape::HugeAttribute: return lmtest::OversizedXmlText(OversizedXml::HugeAttribute);
    case Shape::ManyParameters: return ManyParameters();
    case Shape::StoredSecondEntry: return std::wstring();
    }
    return std::wstring();
}

const char* ShapeName(Shape shape)
{
    switch (shape) {
    case Shape::ManyEmptyElements: return "many empty elements";
    case Shape::LongBlankRun: return "a long run of blanks";
    case Shape::HugeAttribute: return "a huge attribute";
    case Shape::ManyParameters: return "many parameters";
    case Shape::StoredSecondEntry: return "a small document beside a stored entry longer than the bound";
    }
    return "";
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class OversizedFiles : public testing::Test {
protected:
    void SetUp() override { lmx::SetProgramDataDir(wxString::FromUTF8(m_data.Path())); }
    void TearDown() override { lmx::SetProgramDataDir(wxString()); }

    // An encoded file of the kind whose root element holds the content.
    wxString EncodedFile(const lmxEncodedFile& format, const std::wstring& content)
    {
        const wxString path = wxString::FromUTF8(m_dir.File("file"));
        EXPECT_EQ(lmxEncodedFile::Write(path, format, Document(format, content)).code, lmxEncodedFile::CodeOk);
        return path;
    }

    static wxString Document(const lmxEncodedFile& format, const std::wstring& content)
    {
        return wxT("<") + format.GetRootName() + wxT(" type=\"") + format.GetTypeValue() + wxT("\">") +
               wxString(content) + wxT("</") + format.GetRootName() + wxT(">");
    }

    // The file of the shape: a zip tool's file with a stored second entry, or the program's own.
    wxString EncodedFile(const lmxEncodedFile& format, Shape shape)
    {
        if (shape != Shape::StoredSecondEntry)
            return EncodedFile(format, Content(shape));
        const std::string path = m_dir.File("file");
        EXPECT_TRUE(lmtest::WriteStoredEntries(path, format, Document(format, L"").ToStdWstring(),
                                               lmx::GetXmlLimits().bytes));
        return wxString::FromUTF8(path);
    }

    static wxString TooLarge()
    {
        return lmx::XmlNode::GetErrorText(lmx::XmlResults{lmx::XmlErrorTooLarge, 0, 0, true});
    }

    // The one error a document of the kind reports when it opens the file
    // (a family without its language files says so too, besides).
    wxString OpenDocument(std::unique_ptr<InverterDocument> document, const wxString& path)
    {
        m_messages.Clear();
        EXPECT_FALSE(document->OnOpenDocument(path));
        wxString error;
        for (const lmx::MessageBoxRequest& request : m_messages.Messages()) {
            if (request.message.StartsWith(wxT("E10100 ")))
                continue;
            EXPECT_TRUE(error.empty()) << error << "\n" << request.message;
            error = request.message;
        }
        return error;
    }

    std::string PlainFile(const std::string& relative, const std::wstring& root, const std::wstring& content)
    {
        const std::string path = m_data.File(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(lmtest::WriteFileBytes(path, Narrow(L"<" + root + L">" + content + L"</" + root + L">")));
        return path;
    }

    lmtest::TempDir m_dir;
    lmtest::TempDir m_data;
    lmtest::MessageRecorder m_messages;
};

// The encoded kinds: a file longer than the bound and a text beyond it are
// refused before they are read or decoded, a tree beyond the bounds by the
// parser; each with the container's "unable to decrypt" and the words that
// say why.
TEST_F(OversizedFiles, EncodedKindsAreRefusedWithTheirBadInputError)
{
    const lmtest::ScopedXmlLimits limits(lmtest::kSmallXmlLimits);
    const struct {
        const char* name;
        lmxEncodedFile format;
        std::function<InverterDocument*()> make;
    } kinds[] = {
        {"device file", DravonDeviceFileFormat(), [] { return new DravonDeviceDocument; }},
        {"second-family device file", SolmaraFileFormat(), [] { return new SolmaraDeviceDocument; }},
        {"motor file", DravonMotorFileFormat(), [] { return new DravonMotorDocument; }},
        {"parameter-update file", DravonParameterUpdateFileFormat(), [] { return new dravonDownloadDocument; }},
        {"scope file", DravonScopeFileFormat(), [] { return new DravonOscilloscopeDocument; }},
    };
    for (const auto& kind : kinds) {
        for (const Shape shape : {Shape::ManyEmptyElements, Shape::LongBlankRun, Shape::HugeAttribute,
                                  Shape::ManyParameters, Shape::StoredSecondEntry}) {
            SCOPED_TRACE(std::string(kind.name) + ", " + ShapeName(shape));
            const wxString path = EncodedFile(kind.format, shape);
            const wxString message = OpenDocument(std::unique_ptr<InverterDocument>(kind.make()), path);
            EXPECT_TRUE(message.StartsWith(wxT("E10503 Unable to decrypt file '") + path + wxT("'!\n"))) << message;
            EXPECT_NE(message.Find(TooLarge()), wxNOT_FOUND) << message;
        }
    }
}

// The plain XML kinds: cockpit screens, custom parameter files and the
// choices of the amortisation add-on.
TEST_F(OversizedFiles, PlainKindsAreRefusedWithTheirBadInputError)
{
    const lmtest::ScopedXmlLimits limits(lmtest::kSmallXmlLimits);
    // A refusal for size says so, not what a syntax error of its code would say.
    const wxString tooLarge = TooLarge();
    for (const Shape shape : {Shape::ManyEmptyElements, Shape::LongBlankRun, Shape::HugeAttribute,
                              Shape::ManyParameters}) {
        SCOPED_TRACE(ShapeName(shape));
        const std::wstring content = Content(shape);

        const std::string screen = PlainFile("screens/screen.xml", L"schematic", content);
        const schematic::Screen read = schematic::ReadScreenFile(wxString::FromUTF8(screen));
        EXPECT_EQ(read.results.error, lmx::XmlErrorTooLarge);
        EXPECT_TRUE(read.controls.empty());

        PlainFile("resources/customParameter.xml", L"CustomParameterVector", content);
        lmtest::TestFamilyDocument document;
        m_messages.Clear();
        document.LoadCustomParameters(nullptr, wxFileName(wxT("resources/customParameter.xml")));
        ASSERT_EQ(m_messages.Count(), 1u);
        EXPECT_TRUE(m_messages.LastMessage().StartsWith(wxT("E1001 "))) << m_messages.LastMessage();
        EXPECT_NE(m_messages.LastMessage().Find(tooLarge), wxNOT_FOUND) << m_messages.LastMessage();
        EXPECT_EQ(document.GetParameterVector()->GetCount(), 0u);

        const std::string choices = PlainFile("amortisation/choices.xml", L"Amortisation", content);
        wxString error;
        EXPECT_TRUE(ReadAmortisationChoices(wxString::FromUTF8(choices), &error).empty());
        EXPECT_TRUE(error.StartsWith(wxT("E1001 "))) << error;
        EXPECT_NE(error.Find(tooLarge), wxNOT_FOUND) << error;
    }
}

// The same files within the bounds open: the bounds refuse size, not form.
TEST_F(OversizedFiles, FilesWithinTheBoundsOpen)
{
    const lmtest::ScopedXmlLimits limits(lmtest::kSmallXmlLimits);
    std::wstring parameters = L"<parameterlist>";
    for (int i = 0; i < 200; ++i)
        parameters += L"<parameter id=\"#000200" + std::to_wstring(10 + i % 80) + L"\"/>";
    parameters += L"</parameterlist>";
    const wxString path = EncodedFile(DravonMotorFileFormat(), parameters + L"<e v=\"" +
                                                                   std::wstring(40000, L'x') + L"\"/>" +
                                                                   std::wstring(40000, L' '));
    // The first document of a process loads the shared templates, and reports
    // what the test's empty data folder lacks; nothing may be said about the file.
    DravonMotorDocument().OnOpenDocument(path);
    m_messages.Clear();
    DravonMotorDocument document;
    EXPECT_TRUE(document.OnOpenDocument(path)) << m_messages.LastMessage();
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// A screen makes a window of every control it lists: it may list a thousand
// (the shipped screens list a few dozen at most); one more is refused for its
// size before any control is read, as a screen too large to read.
TEST_F(OversizedFiles, AScreenOfMoreControlsThanItMayHoldIsRefused)
{
    const struct {
        int32_t controls;
        bool read;
    } cases[] = {{schematic::kMaxControls, true}, {schematic::kMaxControls + 1, false}, {24000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.controls);
        std::wstring content = L"<description name=\"many\"/><background src=\"none.png\"/>";
        for (int32_t i = 0; i < c.controls; ++i)
            content += L"<control type=\"Text\" x=\"" + std::to_wstring(i % 800) + L"\" y=\"10\" label=\"t\"/>";
        const std::string path = PlainFile("schematics/welcome.xml", L"schematic", content);
        const schematic::Screen screen = schematic::ReadScreenFile(wxString::FromUTF8(path));
        EXPECT_EQ(screen.IsParsed(), c.read);
        EXPECT_EQ(screen.controls.size(), c.read ? size_t(c.controls) : 0u);
        if (!c.read) {
            EXPECT_EQ(screen.results.error, lmx::XmlErrorTooLarge);
            const wxString message = schematic::FormatParseError(wxString::FromUTF8(path), screen.results);
            EXPECT_TRUE(message.StartsWith(wxT("E1001 "))) << message;
            EXPECT_NE(message.Find(TooLarge()), wxNOT_FOUND) << message;
        }
    }
}

// A device-texts table, read whenever a drive's texts are loaded, beyond its
// share of the bound: refused before its text is read, with the table's
// error and the words that say why.
TEST_F(OversizedFiles, ADeviceTextsTableBeyondItsShareOfTheBoundIsRefused)
{
    const lmtest::ScopedXmlLimits limits(lmtest::kSmallXmlLimits);
    using IPT = InverterParameterTemplates;
    const struct {
        const char* what;
        size_t rows;
        size_t rowBytes;
        bool read;
    } cases[] = {
        {"rows within the bound", 300, 40, true},
        {"more bytes than the table may take", 100, size_t(lmx::CsvTextBuffer::MaxBytes()) / 100 + 1, false},
        {"more lines than the table may take", size_t(lmx::CsvTextBuffer::MaxLines()) + 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = "key;index;unit;English|en\n";
        for (size_t i = 0; i < c.rows; ++i) {
            const std::string row = "parameter;" + std::to_string(i + 1) + ";;";
            text += row + std::string(c.rowBytes > row.size() + 1 ? c.rowBytes - row.size() - 1 : 0, 'x') + "\n";
        }
        const std::string path = m_dir.File("drive.devicetexts.csv");
        ASSERT_TRUE(lmtest::WriteFileBytes(path, text));
        lmx::ParameterObjectVector templates;
        wxArrayString errorTexts(64, wxT("?"));
        wxArrayString stateTexts(7, wxT("?"));
        TemplateGroupNames groups;
        m_messages.Clear();
        EXPECT_EQ(IPT::ReadDeviceTextFile(nullptr, wxString::FromUTF8(path), 3, templates, false,
                                          IPT::DeviceTypeDravon, errorTexts, stateTexts, groups),
                  c.read);
        if (c.read) {
            EXPECT_EQ(templates.GetCount(), c.rows);
            continue;
        }
        EXPECT_EQ(templates.GetCount(), 0u);
        ASSERT_EQ(m_messages.Count(), 1u);
        EXPECT_TRUE(m_messages.LastMessage().StartsWith(wxT("E1003 Can not open '") + wxString::FromUTF8(path)))
            << m_messages.LastMessage();
        EXPECT_NE(m_messages.LastMessage().Find(TooLarge()), wxNOT_FOUND) << m_messages.LastMessage();
    }
}

} // namespace
