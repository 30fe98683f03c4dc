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
#include "src/shell/dialogs/amortisationdialog.h"
#include "tests/support/messagerecorder.h"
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

enum class Shape { ManyEmptyElements, LongBlankRun, HugeAttribute, ManyParameters };

std::wstring Content(Shape shape)
{
    switch (shape) {
    case Shape::ManyEmptyElements: return lmtest::OversizedXmlText(OversizedXml::ManyEmptyElements);
    case Shape::LongBlankRun: return lmtest::OversizedXmlText(OversizedXml::LongBlankRun);
    case Shape::HugeAttribute: return lmtest::OversizedXmlText(OversizedXml::HugeAttribute);
    case Shape::ManyParameters: return ManyParameters();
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
        const wxString text = wxT("<") + format.GetRootName() + wxT(" type=\"") + format.GetTypeValue() + wxT("\">") +
                              wxString(content) + wxT("</") + format.GetRootName() + wxT(">");
        EXPECT_EQ(lmxEncodedFile::Write(path, format, text).code, lmxEncodedFile::CodeOk);
        return path;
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

// The encoded kinds: a text beyond the bounds is refused before it is decoded
// (the container's "unable to decrypt"), a tree beyond them by the parser.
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
                                  Shape::ManyParameters}) {
            SCOPED_TRACE(std::string(kind.name) + ", " + ShapeName(shape));
            const wxString path = EncodedFile(kind.format, Content(shape));
            const wxString message = OpenDocument(std::unique_ptr<InverterDocument>(kind.make()), path);
            const wxString expected = shape == Shape::LongBlankRun ? wxT("E10503 Unable to decrypt file '")
                                                                    : wxT("E10601 XML decode failure (9). File = '");
            EXPECT_TRUE(message.StartsWith(expected + path)) << message;
        }
    }
}

// The plain XML kinds: cockpit screens, custom parameter files and the
// choices of the amortisation add-on.
TEST_F(OversizedFiles, PlainKindsAreRefusedWithTheirBadInputError)
{
    const lmtest::ScopedXmlLimits limits(lmtest::kSmallXmlLimits);
    // A refusal for size says so, not what a syntax error of its code would say.
    const wxString tooLarge(lmx::XmlNode::GetErrorText(lmx::XmlResults{lmx::XmlErrorTooLarge, 0, 0, true}));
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

} // namespace
