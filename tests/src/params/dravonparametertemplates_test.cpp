/*
 * Checks how the shared parameter templates are built from CSV files in the resources directory,
 * with device texts of the current language laid over the labels, and how error texts and EtherCAT
 * type tables are read. A test writes its files to a temporary directory, constructs the templates
 * object, and then looks at the template vector or at the recorded messages. The loaded set is
 * shared between instances, so the fixture discards it around each test, and files must be in
 * place before the first construction.
 */
#include "src/params/dravonparametertemplates.h"

#include "common.wx/lmxlanguage.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxvaluetable.h"
#include "src/base/appservices.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Entry 1 has no row in the device texts below and keeps its default label; entry 2 does have one.
// The trailing 3 and 0 of entry 2 are the version it exists from.
const char* const kValueInfo = "type;index;label\n"
                               "actvalue;1;Current default\n"
                               "actvalue;2;Voltage default;V;;;3;0\n"
                               "parameter;0x86;Input type\n"
                               "parameter;0x70;Output type\n"
                               "control;0x5E;Enable default\n";

const char* const kDeviceTexts = "key;index;unit;English|en\n"
                                 "actvalue;2;;Spannung\n"
                                 "control;0x5E;;Start\n"
                                 "profinet;1;;Name\n"
                                 "apperror;5;;Allgemein\n"
                                 "apperror;7;;Intern\n"
                                 "apperror;10;;Zehn\n"
                                 "actstate;6;;Bereit\n"
                                 "group;3;;Motor\n";

const char* const kEtherCat = "direction;value;text\n"
                              "prozessda in;2;Word\n"
                              "Prozessda In;1;Byte\n"
                              "Prozessda Out;3;Long\n"
                              "Prozessda Out;-1;Bad\n"
                              "Elsewhere;1;Bad\n";

class DravonTemplates : public ::testing::Test {
protected:
    void SetUp() override
    {
        lmx::SetResourcesDir(wxString::FromUTF8(m_dir.Path()));
        lmx::SetLanguageId(wxT("en"));
        // Drops a set that an earlier test loaded from another directory; otherwise the
        // constructor would reuse it and ignore this test's files.
        DravonParameterTemplates::Invalidate();
    }
    void TearDown() override
    {
        DravonParameterTemplates::Invalidate();
        lmx::SetResourcesDir(wxString());
        // The access level outlives the test that changes it, so it is put back to 2 for the next
        // one.
        SetAccessLevel(2);
    }

    void WriteFiles(const char* deviceTexts = kDeviceTexts)
    {
        lmtest::WriteFileBytes(m_dir.File("valueinfo.csv"), kValueInfo);
        // Device texts are stored as UTF-16LE, while the other two files are written byte for byte
        // as they stand above.
        lmtest::WriteFileBytes(m_dir.File("dravon.devicetexts.csv"), lmtest::AsciiToUtf16LE(deviceTexts));
        lmtest::WriteFileBytes(m_dir.File("EtherCatDataTypes.csv"), kEtherCat);
    }

    // Gives the detail lines of the first message with this beginning, or null when there is none.
    // The pointer leads into the recorder's list, so it must be used before the messages are
    // cleared.
    const wxArrayString* DetailsOf(const wxString& messageStart)
    {
        for (const auto& box : m_messages.Messages())
            if (box.message.StartsWith(messageStart))
                return &box.details;
        return nullptr;
    }

    static bool Contains(const wxArrayString& lines, const wxString& line) { return lines.Index(line) != wxNOT_FOUND; }

    lmtest::TempDir m_dir;
    lmtest::MessageRecorder m_messages;
};

TEST_F(DravonTemplates, LoadsOnceAndChecksLabels)
{
    WriteFiles();
    DravonParameterTemplates templates;
    // The first construction reports label errors. The second must add none, because it finds the
    // set loaded and does not read the files again.
    const size_t boxes = m_messages.Count();
    DravonParameterTemplates second;
    EXPECT_EQ(m_messages.Count(), boxes);

    const lmx::ParameterObjectVector& vector = templates.GetTemplateVector();
    const lmx::ParameterObject* current = vector.Find(0x60001);
    const lmx::ParameterObject* voltage = vector.Find(0x60002);
    ASSERT_NE(current, nullptr);
    ASSERT_NE(voltage, nullptr);
    EXPECT_EQ(current->GetString(wxT("label"), wxString()), wxT("Current default"));
    EXPECT_FALSE(current->HasKey(wxT("iptv default label")));
    EXPECT_EQ(voltage->GetString(wxT("label"), wxString()), wxT("Spannung"));
    EXPECT_FALSE(voltage->HasKey(wxT("iptv default label")));

    const wxArrayString* check = DetailsOf(wxT("E8002 Errors in file '"));
    ASSERT_NE(check, nullptr);
    // The report names the value that still shows its default label, not the one that received a
    // text.
    EXPECT_TRUE(Contains(*check, wxT("E8004 Label missing: E8005 Key ='actvalue' ID = 1")));
    EXPECT_FALSE(Contains(*check, wxT("E8004 Label missing: E8005 Key ='actvalue' ID = 2")));
    EXPECT_EQ(templates.GetGroupName(3), wxT("Motor"));
    EXPECT_EQ(templates.GetGroupName(4), wxString());

    // 0x60002 exists from version 3.0 on; ids already listed are not added again.
    lmx::ParameterIdList ids = {0x60001};
    // 0x20000 stands for version 2.0, too early for 0x60002; asking again with 0x30000 appends it
    // at the end of the same list.
    templates.GetActualValueIds(ids, 0x20000);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x60001u), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x60002u), 0);
    templates.GetActualValueIds(ids, 0x30000);
    EXPECT_EQ(ids.back(), 0x60002u);
    lmx::ParameterIdList controls;
    templates.CollectTemplateIdsOfGroup(controls, 13);
    EXPECT_EQ(controls.size(), 15u); // the fixed remote-control values
}

TEST_F(DravonTemplates, FixedTemplatesAndTheirLabels)
{
    WriteFiles();
    // The reference is used after the temporary object is gone, which works because the vector
    // belongs to the shared set. It holds until Invalidate.
    const lmx::ParameterObjectVector& vector = DravonParameterTemplates().GetTemplateVector();
    EXPECT_EQ(vector.Find(0xD005E)->GetString(wxT("label"), wxString()), wxT("Start"));
    // Neither file has a row for 0x5D, so this template and its label are built in; 0x5E just
    // above takes its text from the device texts.
    EXPECT_EQ(vector.Find(0xD005D)->GetString(wxT("label"), wxString()), wxT("Setpoint"));
    // The text in the file is just "Name"; the prefix is put in front while loading.
    EXPECT_EQ(vector.Find(0x160001)->GetString(wxT("label"), wxString()), wxT("Profinet Name"));
    EXPECT_EQ(vector.Find(0x50007)->GetLong(wxT("pwl_rd"), 0), 5);
    EXPECT_EQ(vector.Find(0xD0015)->GetDouble(wxT("limit_hi"), 0), 10.0);
    EXPECT_TRUE(vector.Find(0x700B9)->GetBool(wxT("display int as hex"), false));
}

TEST_F(DravonTemplates, ErrorAndStateTexts)
{
    WriteFiles();
    DravonParameterTemplates templates;
    struct Case {
        unsigned number;
        int accessLevel;
        const wchar_t* text;
    };
    // 0 and 64 lie outside the error numbers. Error 7 shows its own text from access level 4 on
    // and below that the general text of error 5, whereas error 10 shows its own even at level 2.
    // A number in range without a text gives "?".
    const Case cases[] = {
        {0, 4, L"E8001 Unknown error 0"}, {64, 4, L"E8001 Unknown error 64"}, {7, 3, L"Allgemein"},
        {7, 4, L"Intern"},                {10, 2, L"Zehn"},                   {11, 2, L"?"},
    };
    for (const Case& c : cases) {
        SetAccessLevel(c.accessLevel);
        EXPECT_EQ(templates.GetDeviceErrorText(c.number), c.text) << c.number << " at " << c.accessLevel;
    }
    EXPECT_EQ(templates.GetIndexText(6), wxT("Bereit"));
    EXPECT_EQ(templates.GetIndexText(7), wxT("E8001 Unknown error 7"));
}

TEST_F(DravonTemplates, EtherCatDataTypes)
{
    WriteFiles();
    lmx::ValueTable inputs;
    lmx::ValueTable outputs;
    // Bad rows are skipped and reported but do not make the reading fail.
    EXPECT_TRUE(DravonParameterTemplates::ReadEtherCatDataTypes(nullptr, inputs, outputs));
    // Entries come out ordered by value although the file lists 2 before 1, with the character
    // 0x1F between them.
    EXPECT_EQ(inputs.ToString(), wxString(wxT("1:Byte")) + wxChar(0x1F) + wxT("2:Word"));
    EXPECT_EQ(outputs.ToString(), wxT("3:Long"));
    ASSERT_EQ(m_messages.Count(), 1u);
    const wxArrayString& details = m_messages.Messages()[0].details;
    ASSERT_EQ(details.size(), 2u);
    EXPECT_EQ(details[0], wxT("E10106 Format error in line 5: invalid format!"));
    EXPECT_EQ(details[1], wxT("E10109 Format error in line 6: unknown key 'Elsewhere'!"));

    m_messages.Clear();
    const lmx::ParameterObjectVector& vector = DravonParameterTemplates().GetTemplateVector();
    // Parameter 0x86 receives the input types and 0x70 the output types; 0x87 is not in the value
    // file, and the type tables do not create it.
    EXPECT_EQ(vector.Find(0x20086)->GetString(wxT("ethercat_data_types"), wxString()), inputs.ToString());
    EXPECT_EQ(vector.Find(0x20070)->GetString(wxT("ethercat_data_types"), wxString()), wxT("3:Long"));
    EXPECT_EQ(vector.Find(0x20087), nullptr);
}

TEST_F(DravonTemplates, CustomTextsReplaceAndOneLanguageLoadsApart)
{
    WriteFiles("key;index;unit;English|en;Deutsch|de\n"
               "actvalue;1;;Current;Strom\n"
               "actvalue;2;;Voltage;Spannung\n"
               "apperror;10;;Ten;Zehn\n");
    // The custom file replaces just the rows it contains: entry 2 and error 10 change, while entry
    // 1 keeps "Current" from the normal file.
    lmtest::WriteFileBytes(m_dir.File("dravon.customdevicetexts.csv"),
                           lmtest::AsciiToUtf16LE("key;index;unit;English|en\nactvalue;2;;Line voltage\napperror;10;;Ten!\n"));
    DravonParameterTemplates templates;
    const lmx::ParameterObjectVector& shared = templates.GetTemplateVector();
    EXPECT_EQ(shared.Find(0x60001)->GetString(wxT("label"), wxString()), wxT("Current"));
    EXPECT_EQ(shared.Find(0x60002)->GetString(wxT("label"), wxString()), wxT("Line voltage"));
    EXPECT_EQ(templates.GetDeviceErrorText(10), wxT("Ten!"));

    // Texts of another language go into the caller's own vector. The shared labels and error texts
    // must stay as they were, so error 10 still reads "Ten!" and not "Zehn".
    lmx::ParameterObjectVector german;
    EXPECT_TRUE(templates.LoadTextsForLanguage(nullptr, german, wxT("de")));
    ASSERT_NE(german.Find(0x60002), nullptr);
    EXPECT_EQ(german.Find(0x60002)->GetString(wxT("label"), wxString()), wxT("Spannung"));
    EXPECT_EQ(shared.Find(0x60002)->GetString(wxT("label"), wxString()), wxT("Line voltage"));
    EXPECT_EQ(templates.GetDeviceErrorText(10), wxT("Ten!"));
}

TEST_F(DravonTemplates, MissingFilesAreReportedAndTheSetCountsAsLoaded)
{
    // No files were written, so the load finds an empty directory and reports both kinds of file.
    DravonParameterTemplates templates;
    EXPECT_NE(DetailsOf(wxT("E10102 File '")), nullptr);
    EXPECT_NE(DetailsOf(wxT("E10100 No language file '*.devicetexts.csv'")), nullptr);
    m_messages.Clear();
    lmx::ParameterIdList ids;
    // A failed load is not tried again on later calls; otherwise each use would bring up the same
    // messages once more.
    templates.GetActualValueIds(ids, 0x10000);
    EXPECT_EQ(m_messages.Count(), 0u);
}

} // namespace
