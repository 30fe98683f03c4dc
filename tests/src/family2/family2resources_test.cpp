// What the program ships for the second family: the device texts of the simulated
// drives read without errors in every language they offer, every parameter and
// actual value they name is one the drive behind libAxlebridge.so answers, and
// the pictures load.
#include "src/family2/axlebridgeapi.h"
#include "src/params/inverterparametertemplates.h"
#include "src/params/solmaraids.h"
#include "tools/axlebridge/axsim.h"

#include "common.wx/lmxlanguage.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxvaluetable.h"
#include "src/base/appservices.h"
#include "tests/support/loadedlibrary.h"
#include "tests/support/messagerecorder.h"

#include <gtest/gtest.h>

#include <wx/image.h>

namespace {

using IPT = InverterParameterTemplates;

// isE chooses how an id is split for the library, so it has to match the variant of the drive at
// that address; otherwise the reads would go to the wrong coordinates.
struct DriveTexts {
    const char* suffix;
    int32_t address; // of the drive the texts describe on the simulated bus
    bool isE;
};
const DriveTexts kTexts[] = {{"devicetexts2.csv", 1, false}, {"devicetexts3.csv", 2, true}};

// Where the library receives an id: the id that a read delivers it through,
// split as the program splits it for the drive's variant.
void Coordinates(uint32_t id, bool isE, int32_t& a, int32_t& b, int32_t& c)
{
    // The mapping to the request id comes before the split, because a value can be delivered
    // through another id than its own. The caller passes a, b and c to the library in this order,
    // after the drive's address.
    const lmx::ParameterId request = Solmara::GetRequestId(id);
    if (isE)
        Solmara::SplitEId(request, a, b, c);
    else
        Solmara::SplitStandardId(request, a, b, c);
}

// Gives each test the shipped resources and a freshly reset simulated bus with communication
// enabled, so that a test can read from the drives directly through the library. Read() leaves its
// results in the text arrays and group names below, where the tests pick them up.
class ShippedDriveTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        lmx::SetResourcesDir(wxString::FromUTF8(lmtest::BesideTestProgram("resources")));
        // These checks are fatal and their order matters: nothing can be bound from a library that
        // did not load, and the bus is reset before it is initialized and enabled.
        ASSERT_TRUE(m_library.IsLoaded()) << m_library.Error();
        ASSERT_EQ(LMTEST_BIND(m_library, AxSim_Reset)(), 0);
        ASSERT_EQ(LMTEST_BIND(m_library, InitializeAxleassist)(L"COM1", 0), 0);
        ASSERT_EQ(LMTEST_BIND(m_library, EnableCommunication)(), 0);
    }
    // The resource directory is a global setting, so it is put back to empty for whatever test
    // runs next in the same process.
    void TearDown() override { lmx::SetResourcesDir(wxString()); }

    // Fills the error and state texts with "?" before reading, so that an entry the file does not
    // set can be told from one it does. Texts of an earlier read are discarded, and the return
    // value is the reader's own.
    bool Read(const wxString& path, size_t column, lmx::ParameterObjectVector& templates)
    {
        m_errorTexts.assign(80, wxT("?"));
        m_stateTexts.assign(9, wxT("?"));
        m_groups.clear();
        return IPT::ReadDeviceTextFile(nullptr, path, column, templates, false, IPT::DeviceTypeSolmara,
                                       m_errorTexts, m_stateTexts, m_groups);
    }

    lmtest::LoadedLibrary m_library{lmtest::BesideTestProgram("libAxlebridge.so")};
    lmtest::MessageRecorder m_messages;
    wxArrayString m_errorTexts;
    wxArrayString m_stateTexts;
    TemplateGroupNames m_groups;
};

TEST_F(ShippedDriveTexts, ReadCleanlyInEveryLanguage)
{
    for (const DriveTexts& texts : kTexts) {
        for (const char* code : {"en_US", "de_DE"}) {
            // The entry found for a language names both the file and the column that holds its
            // texts, so both are taken from it and handed to Read().
            const wxString entry = lmx::FindLanguageFile(code, texts.suffix, true);
            ASSERT_FALSE(entry.empty()) << texts.suffix << " " << code;
            lmx::ParameterObjectVector templates;
            unsigned long column = 0;
            // The entry is name|code|column|path.
            ASSERT_TRUE(wxSplit(entry, '|', 0)[2].ToULong(&column)) << entry;
            ASSERT_TRUE(Read(lmx::GetLanguageFilePath(entry), column, templates)) << entry;
            // The recorder is cleared after this check, so a message caused by one file is not
            // counted against the next one.
            EXPECT_EQ(m_messages.Count(), 0u) << texts.suffix << " " << code << ": " << m_messages.LastMessage();
            m_messages.Clear();
            // The state word is named, and its value table names each state as the status bar does.
            EXPECT_NE(templates.GetPropertyText(0x70058, wxT("label"), wxString()), wxString())
                << texts.suffix << " " << code;
            const lmx::ValueTable states(templates.GetPropertyText(0x70058, wxT("value_table"), wxString()));
            // The loop below visits only the states the reader knows, so a surplus entry in the
            // value table would go unnoticed without this comparison of the counts.
            EXPECT_EQ(states.GetCount(), m_stateTexts.size()) << texts.suffix << " " << code;
            for (size_t state = 0; state < m_stateTexts.size(); ++state) {
                // Checked before the comparison, because a text missing on both sides would
                // compare "?" with "?" and pass.
                EXPECT_NE(m_stateTexts[state], wxT("?")) << texts.suffix << " state " << state;
                EXPECT_EQ(states.GetText(int32_t(state), wxT("?")), m_stateTexts[state])
                    << texts.suffix << " " << code << " state " << state;
            }
            EXPECT_NE(m_errorTexts[21], wxT("?")) << "the fault of a failed measurement";
            EXPECT_FALSE(m_groups.empty());
        }
    }
}

TEST_F(ShippedDriveTexts, NameOnlyWhatTheSimulatedDrivesAnswer)
{
    auto readValue = LMTEST_BIND(m_library, ReadSingleParameterFromDrive);
    for (const DriveTexts& texts : kTexts) {
        const wxString entry = lmx::FindLanguageFile(wxT("en_US"), texts.suffix, true);
        lmx::ParameterObjectVector templates;
        ASSERT_TRUE(Read(lmx::GetLanguageFilePath(entry), 3, templates));
        size_t named = 0;
        for (size_t i = 0; i < templates.GetCount(); ++i) {
            const uint32_t id = templates.GetIdAt(i);
            // The upper 16 bits are the group. 0x20001 gives 2, a parameter, and 0x6000D gives 6,
            // an actual value, so both are read; 0x70058 gives 7 and is skipped.
            if (id >> 16 != 2 && id >> 16 != 6)
                continue;
            int32_t a = 0, b = 0, c = 0;
            Coordinates(id, texts.isE, a, b, c);
            // The library needs a buffer to deliver into, but only its result is checked: 0 means
            // that the drive knows the coordinates.
            uint8_t record[kAxRecordSize];
            EXPECT_EQ(readValue(texts.address, a, b, c, record), 0)
                << texts.suffix << wxString::Format(wxT(" id 0x%X"), id) << " at " << a << "," << b << "," << c;
            ++named;
        }
        // Keeps the test from passing on nothing: a file that yielded no ids of the two groups
        // would cause no read and so no failure.
        EXPECT_GT(named, 50u) << texts.suffix;
    }
}

// The manual-control entries are named by the shipped texts in the user's language.
TEST_F(ShippedDriveTexts, NameTheManualControlEntriesInEachLanguage)
{
    struct Case {
        const char* code;
        const wchar_t* setpoint;
        const wchar_t* enable;
        const wchar_t* off;
    };
    const Case cases[] = {{"en_US", L"Setpoint", L"Enable", L"Manual control off"},
                          {"de_DE", L"Sollwert", L"Freigabe", L"Manuelle Steuerung aus"}};
    for (const DriveTexts& texts : kTexts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << texts.suffix << " " << c.code);
            const wxString entry = lmx::FindLanguageFile(c.code, texts.suffix, true);
            unsigned long column = 0;
            ASSERT_TRUE(wxSplit(entry, '|', 0)[2].ToULong(&column)) << entry;
            // Created anew for each language, so a label from the previous round cannot stand in
            // for one that is missing. A missing label comes back as the empty default and fails
            // the comparison.
            lmx::ParameterObjectVector templates;
            ASSERT_TRUE(Read(lmx::GetLanguageFilePath(entry), column, templates));
            EXPECT_EQ(templates.GetPropertyText(0xD005D, wxT("label"), wxString()), c.setpoint);
            EXPECT_EQ(templates.GetPropertyText(0xD005E, wxT("label"), wxString()), c.enable);
            EXPECT_EQ(templates.GetPropertyText(0xD005C, wxT("label"), wxString()), c.off);
        }
    }
}

TEST(ShippedImages, LoadAsPng)
{
    // wxImage takes ownership of the handler, and CleanUpHandlers() at the end deletes it, so the
    // test must not.
    wxImage::AddHandler(new wxPNGHandler);
    const std::pair<const char*, int> images[] = {{"selfcom.png", 116}, {"controlstop.png", 32}};
    for (const auto& [name, width] : images) {
        wxImage image;
        ASSERT_TRUE(image.LoadFile(wxString::FromUTF8(lmtest::BesideTestProgram(std::string("resources/") + name)),
                                   wxBITMAP_TYPE_PNG))
            << name;
        EXPECT_EQ(image.GetWidth(), width) << name;
    }
    wxImage::CleanUpHandlers();
}

} // namespace
