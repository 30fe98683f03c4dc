// What the document knows beside its parameters: firmware version and
// factory-settings file, custom parameter files, the cockpit screen, the
// oscilloscope file and the listeners of formula variables.
#include "src/documents/inverterdocument.h"

#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxscopedata.h"
#include "common.wx/lmxscopefile.h"
#include "core/lmrpncalc.h"
#include "core/lmscoperawdata.h"
#include "src/documents/dravonfileformat.h"
#include "src/documents/oszilliscopeeventnotifier.h"
#include "tests/support/filefault.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"
#include "tests/support/testfamilydocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using lmtest::TestFamilyDocument;

// Replaces a property that is there and creates one that is not, so the tests can write to a fresh
// document without preparing it.
constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

// Writes straight into the parameter vector and not through SetParameterProperty, so the
// document's write path to a drive is not involved. The parameter is created when its id is new.
void SetValue(InverterDocument& doc, lmx::ParameterId id, const lm::Variant& value)
{
    doc.GetParameterVector()->CreateAndSetProperty(id, wxT("value"), value, kAssign, nullptr);
}

// A data folder of the test's own beside the program.
class DataFolder {
public:
    // The data folder is one setting for the whole program, so only one DataFolder may live at a
    // time: a second one would replace the setting and its end would not bring the first back.
    DataFolder() { lmx::SetProgramDataDir(wxString::FromUTF8(m_dir.Path())); }
    // A destructor's body runs before its members are destroyed, so the setting stops naming the
    // folder while m_dir still exists.
    ~DataFolder() { lmx::SetProgramDataDir(wxString()); }

    // Returns the full path, which a test needs when it looks for that path in a message. The
    // default content is enough where only the existence of the file counts.
    std::string Add(const std::string& relative, const std::string& content = "<x/>")
    {
        const std::string path = m_dir.File(relative);
        // The parent must exist before the file can be written. A folder that is already there is
        // no error, so several files can go into the same one.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        lmtest::WriteFileBytes(path, content);
        return path;
    }
    // Builds a path without writing anything there, for tests that expect a name and not a file.
    std::string File(const std::string& relative) const { return m_dir.File(relative); }

private:
    lmtest::TempDir m_dir;
};

// ---- Firmware version and factory settings ----

TEST(DocumentConfiguration, TheFirmwareVersionComesFromFiveCharacters)
{
    // A version packs the number before the separator into the upper sixteen bits and the one
    // after it into the lower: 03.20 is 3 and 20, hence 0x30014, and 12.34 is 0xC0022. Text of
    // five characters that gives no two numbers yields -1.
    struct Case {
        const wchar_t* text;
        int32_t version;
    };
    // The third character is not checked, so 03:20 counts as 03.20, and a first character that is
    // no ASCII digit is passed over, as in x3.20. 3.200 has the right length but its separator in
    // the wrong place. The Arabic digit is a literal of its own because the 3 after it would
    // otherwise be read as part of the hexadecimal escape.
    const Case cases[] = {
        {L"03.20", 0x30014}, {L"3.200", -1},      {L"x3.20", 0x30014}, {L"12.34", 0xC0022},
        {L"03:20", 0x30014}, {L"0a.20", -1},      {L"03.2x", -1},      {L"\x0663" L"3.20", 0x30014},
        // Any other length leaves the version as it was.
        {L"1.45", 0x30014},  {L"03.200", 0x30014}, {L"", 0x30014},
    };
    for (const Case& c : cases) {
        TestFamilyDocument doc;
        EXPECT_EQ(doc.GetFirmwareVersion(), 0);
        // A valid version goes in first. Without it, a text of the wrong length that leaves the
        // version alone could not be told from one that resets it to 0.
        SetValue(doc, 0xC0001, lm::Variant(std::wstring(L"03.20")));
        doc.UpdateFirmwareVersion();
        SetValue(doc, 0xC0001, lm::Variant(std::wstring(c.text)));
        doc.UpdateFirmwareVersion();
        EXPECT_EQ(doc.GetFirmwareVersion(), c.version) << wxString(c.text);
    }
}

TEST(DocumentConfiguration, TheFactorySettingsFileIsNamedByTheVersion)
{
    DataFolder data;
    struct Case {
        const wchar_t* text;
        const char* file; // empty: none
    };
    // The last text has five characters but no numbers, so its version is -1 and no file may be
    // named.
    const Case cases[] = {{L"03.20", "files/03.20.default"}, {L"01.45", "files/01.45.default"}, {L"x.yzz", ""}};
    for (const Case& c : cases) {
        TestFamilyDocument doc;
        SetValue(doc, 0xC0001, lm::Variant(std::wstring(c.text)));
        doc.UpdateFirmwareVersion();
        doc.UpdateFactorySettingsFile();
        // No file is created here: the document names the factory settings by version alone,
        // whether or not the file exists.
        const std::string expected = *c.file ? data.File(c.file) : std::string();
        EXPECT_EQ(doc.GetFactorySettingsFile(), wxString::FromUTF8(expected)) << wxString(c.text);
        // The feature goes together with the file name: it is there exactly when a file is named.
        EXPECT_EQ(doc.HasFeature(L"FactorySettings"), *c.file != '\0') << wxString(c.text);
    }
    // Before the version is known there is no file.
    TestFamilyDocument unknown;
    // The feature is switched on by hand first, so the check below proves that the update takes it
    // away and not merely that it was never set.
    unknown.SetFeature(L"FactorySettings", lm::Variant(true));
    unknown.UpdateFactorySettingsFile();
    EXPECT_TRUE(unknown.GetFactorySettingsFile().empty());
    EXPECT_FALSE(unknown.HasFeature(L"FactorySettings"));
}

// ---- The cockpit screen ----

TEST(DocumentConfiguration, TheCockpitScreenFallsBackToTheStandardScreenElseNone)
{
    // The port tells a document with a device from one opened from a file. The expected path is
    // relative to the data folder, and empty when no screen is found.
    struct Case {
        const char* name;
        std::vector<std::string> files;
        bool port;
        std::function<void(TestFamilyDocument&)> family;
        const wchar_t* expected;
    };
    const auto dravon = [](TestFamilyDocument& d) { d.answers.dravon = true; };
    const auto solmaraE = [](TestFamilyDocument& d) { d.answers.solmaraE = true; };
    const auto solmara = [](TestFamilyDocument& d) { d.answers.solmaraStandard = true; };
    // Each family looks for its own screen, then for standard.xml, and never borrows another
    // family's. So the E drive passes over cockpit2.xml and takes the standard screen, and the
    // first family ends with none when only cockpit2.xml is there. Without a port even an existing
    // cockpit.xml is not used.
    const Case cases[] = {
        {"first family", {"cockpit.xml", "standard.xml"}, true, dravon, L"schematics/cockpit.xml"},
        {"second family", {"cockpit2.xml", "cockpit3.xml"}, true, solmara, L"schematics/cockpit2.xml"},
        {"E drive", {"cockpit3.xml"}, true, solmaraE, L"schematics/cockpit3.xml"},
        {"E drive without its screen", {"cockpit2.xml", "standard.xml"}, true, solmaraE, L"schematics/standard.xml"},
        {"file document", {"cockpit.xml", "standard.xml"}, false, dravon, L"schematics/standard.xml"},
        {"nothing there", {"cockpit2.xml"}, true, dravon, L""},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that no screen of the case before can be found.
        DataFolder data;
        for (const std::string& file : c.files)
            data.Add("schematics/" + file);
        TestFamilyDocument doc;
        c.family(doc);
        if (c.port)
            doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM1")));
        doc.UpdateSchematicFile();
        // The path is compared with forward slashes, so the expected text holds on every platform.
        EXPECT_EQ(doc.GetSchematicFile().GetFullPath(wxPATH_UNIX), wxString(c.expected)) << c.name;
    }
}

TEST(DocumentConfiguration, AScreenIsSetOnlyWhenItExists)
{
    DataFolder data;
    data.Add("custom1/amortisation.xml");
    TestFamilyDocument doc;
    doc.SetSchematicFile(wxFileName(wxT("custom1/amortisation.xml")));
    // The refused name must not clear the screen set before: the first one stays.
    doc.SetSchematicFile(wxFileName(wxT("custom1/missing.xml")));
    EXPECT_EQ(doc.GetSchematicFile().GetFullPath(wxPATH_UNIX), wxT("custom1/amortisation.xml"));
}

// ---- Custom parameter files ----

class CustomParameters : public testing::Test {
protected:
    void SetUp() override
    {
        // One known parameter, so a count of 1 later means that nothing was added. Its value of
        // 1.0 shows whether a file that names the same id keeps what it does not mention.
        SetValue(doc, 0x20010, lm::Variant(1.0));
        // Creating the parameter may count as a change. Clearing the marks here leaves only the
        // effect of the load to be seen by HasModifiedParameters.
        doc.GetParameterVector()->MarkAllUnmodified(nullptr);
    }

    // Relative to the data folder: the tests add the file under the same relative name, and
    // LoadCustomParameters finds it there.
    const wxFileName kRelative{wxT("resources/customParameter.xml")};
    DataFolder data;
    lmtest::MessageRecorder messages;
    TestFamilyDocument doc;
};

TEST_F(CustomParameters, AMissingFileIsNoError)
{
    doc.LoadCustomParameters(nullptr, kRelative);
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(doc.GetParameterVector()->GetCount(), 1u);
}

TEST_F(CustomParameters, ABrokenFileIsShownWithItsPlaceAndChangesNothing)
{
    const std::string path = data.Add("resources/customParameter.xml",
                                      "<CustomParameterVector>\n<parameterlist>\n<parameter id=\"#00020011\">\n"
                                      "</parameterlist>\n</CustomParameterVector>\n");
    doc.LoadCustomParameters(nullptr, kRelative);
    ASSERT_EQ(messages.Count(), 1u);
    const wxString message = messages.LastMessage();
    EXPECT_TRUE(message.StartsWith(wxT("E1001 Error in line 4, column "))) << message;
    EXPECT_NE(message.Find(wxString::FromUTF8(path)), wxNOT_FOUND) << message;
    EXPECT_EQ(messages.Messages()[0].style, lmx::MD_ICON_ERROR | lmx::MD_CLOSE);
    EXPECT_EQ(doc.GetParameterVector()->GetCount(), 1u);
    // The parameter was already begun when the error came up, yet nothing of a broken file may
    // reach the document.
    EXPECT_FALSE(doc.ParameterExists(0x20011));
}

TEST_F(CustomParameters, AFileAddsAndOverridesParametersUnmodified)
{
    // Three cases in one file: 0x20010 exists and gains a formula, 0x20046 is new and holds 65,
    // the code of the letter A, and 0x110401 is stored empty, so that its text can only come from
    // joining the characters.
    data.Add("resources/customParameter.xml",
             "<CustomParameterVector><parameterlist>"
             "<parameter id=\"#00020010\"><property-map>"
             "<property key=\"formula\" type=\"string\" value=\"pushvar ##\"/></property-map></parameter>"
             "<parameter id=\"#00020046\"><property-map>"
             "<property key=\"value\" type=\"long\" value=\"65\"/></property-map></parameter>"
             "<parameter id=\"#00110401\"><property-map>"
             "<property key=\"value\" type=\"string\" value=\"\"/></property-map></parameter>"
             "</parameterlist></CustomParameterVector>");
    doc.LoadCustomParameters(nullptr, kRelative);
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(doc.GetPropertyText(0x20010, wxT("formula"), wxString()), wxT("pushvar ##"));
    // The file merges property by property: the formula is added and the value from SetUp
    // survives.
    EXPECT_DOUBLE_EQ(doc.GetPropertyDouble(0x20010, wxT("value"), 0), 1.0);
    EXPECT_FALSE(doc.HasModifiedParameters());
    // The text the drive keeps as single characters is joined again.
    EXPECT_EQ(doc.GetPropertyText(0x110401, wxT("value"), wxString()), wxT("A"));
}

// ---- Manual override, formula listeners and scope events ----

TEST(DocumentConfiguration, ManualOverrideIsActiveWhileAnyControlValueHasIt)
{
    TestFamilyDocument doc;
    // Two control values, so that the last check shows one override among several to be enough.
    doc.AddControlValue(0, 0xD005D, lm::Variant(0.0));
    doc.AddControlValue(0, 0xD005C, lm::Variant(false));
    EXPECT_FALSE(doc.IsManualOverrideActive());
    // A parameter outside the control values does not count.
    doc.GetParameterVector()->CreateAndSetProperty(0x20005, wxT("manual override"), lm::Variant(true), kAssign, nullptr);
    EXPECT_FALSE(doc.IsManualOverrideActive());
    doc.GetParameterVector()->SetProperty(0xD005C, wxT("manual override"), lm::Variant(true), kAssign, nullptr);
    EXPECT_TRUE(doc.IsManualOverrideActive());
}

// "Manual" tells what the drive took over: a reply without error to a control
// value sent while its override was set, from a drive still connected, and
// only while that override stays set.
TEST(DocumentConfiguration, ControlCountsAsTakenOnlyWhileTheConnectedDriveConfirmedIt)
{
    constexpr lmx::ParameterId kSetpoint = 0xD005D;
    struct Case {
        const char* what;
        lmx::ParameterId replied; // 0: no reply came
        int result;
        bool connected;
        bool overrideAfterReply;
        bool confirmed;
    };
    // The second row is the only confirmed one, and each other row differs from it in a single
    // condition. A reply counts only with result 0; the 5 stands for a refusal.
    const Case cases[] = {
        {"ticked, no reply yet", 0, 0, true, true, false},
        {"confirmed by the drive", kSetpoint, 0, true, true, true},
        {"the drive refused", kSetpoint, 5, true, true, false},
        {"the link is gone", kSetpoint, 0, false, true, false},
        {"unticked after the reply", kSetpoint, 0, true, false, false},
        {"a reply to a parameter", 0x20005, 0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFamilyDocument doc;
        doc.answers.connected = c.connected;
        doc.AddControlValue(0, kSetpoint, lm::Variant(0.0));
        // The plain parameter has its override set as well, so the last row fails because 0x20005
        // is no control value and not because an override is lacking.
        doc.GetParameterVector()->CreateAndSetProperty(0x20005, wxT("manual override"), lm::Variant(true), kAssign,
                                                       nullptr);
        const auto setOverride = [&doc](bool on) {
            doc.GetParameterVector()->SetProperty(kSetpoint, wxT("manual override"), lm::Variant(on), kAssign, nullptr);
        };
        // The override must be set before the reply arrives, since a reply confirms only what was
        // set when it came. Setting it to true once more afterwards does not lose the
        // confirmation.
        setOverride(true);
        if (c.replied != 0)
            doc.NoteControlReply(c.replied, c.result);
        setOverride(c.overrideAfterReply);
        EXPECT_EQ(doc.HasConfirmedControl(), c.confirmed);
        // The override itself depends on neither reply nor link, so it stays active in rows where
        // the control is not confirmed.
        EXPECT_EQ(doc.IsManualOverrideActive(), c.overrideAfterReply);
    }
}

// A confirmation does not outlive the link: after a disconnect the control
// taken before counts no more, also once the drive is reached again.
TEST(DocumentConfiguration, ADisconnectEndsTheConfirmedControl)
{
    constexpr lmx::ParameterId kSetpoint = 0xD005D;
    TestFamilyDocument doc;
    doc.answers.connected = true;
    doc.AddControlValue(0, kSetpoint, lm::Variant(0.0));
    doc.GetParameterVector()->SetProperty(kSetpoint, wxT("manual override"), lm::Variant(true), kAssign, nullptr);
    doc.NoteControlReply(kSetpoint, 0);
    ASSERT_TRUE(doc.HasConfirmedControl());
    doc.Disconnect();
    // The override is set again and the document still answers that it is connected. Only the lost
    // confirmation can therefore make the next check false.
    doc.GetParameterVector()->SetProperty(kSetpoint, wxT("manual override"), lm::Variant(true), kAssign, nullptr);
    EXPECT_FALSE(doc.HasConfirmedControl());
}

// A link that was lost and made again has confirmed nothing, though the
// override is still ticked: "Manual" waits for the drive's reply to it.
TEST(DocumentConfiguration, ANewLinkHasConfirmedNoControlYet)
{
    constexpr lmx::ParameterId kSetpoint = 0xD005D;
    TestFamilyDocument doc;
    doc.answers.connected = true;
    doc.AddControlValue(0, kSetpoint, lm::Variant(0.0));
    doc.GetParameterVector()->SetProperty(kSetpoint, wxT("manual override"), lm::Variant(true), kAssign, nullptr);
    doc.NoteControlReply(kSetpoint, 0);
    ASSERT_TRUE(doc.HasConfirmedControl());
    // The link is reported as lost before Connect and as present after it. The override is not
    // touched in between, so the confirmation must end with the old link.
    doc.answers.connected = false;
    ASSERT_TRUE(doc.Connect(wxT("serial.zsp:COM7")));
    doc.answers.connected = true;
    EXPECT_FALSE(doc.HasConfirmedControl());
    // A new reply is enough; the override need not be ticked again.
    doc.NoteControlReply(kSetpoint, 0);
    EXPECT_TRUE(doc.HasConfirmedControl());
}

// A tick of manual override that could not be sent leaves the override unset;
// other writes and a sent tick keep what they set.
TEST(DocumentConfiguration, AnOverrideThatCouldNotBeSentIsDropped)
{
    constexpr lmx::ParameterId kSetpoint = 0xD005D;
    struct Case {
        const char* what;
        const wchar_t* key;
        lm::Variant value;
        int writeResult;
        bool overrideAfter;
    };
    // A write result of 0 means sent, 4 not sent. Only a failed write of the override itself drops
    // the override; a failed set-point leaves it standing.
    const Case cases[] = {
        {"a sent tick", L"manual override", lm::Variant(true), 0, true},
        {"a tick without a link", L"manual override", lm::Variant(true), 4, false},
        {"a set-point without a link", L"value", lm::Variant(12.0), 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFamilyDocument doc;
        doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM3")));
        doc.ConfirmManualControl();
        doc.AddControlValue(0, kSetpoint, lm::Variant(0.0));
        // The set-point row needs an override that is already on, to show that it survives. In the
        // other rows the write under test does the ticking.
        if (std::wstring(c.key) != L"manual override")
            doc.GetParameterVector()->SetProperty(kSetpoint, wxT("manual override"), lm::Variant(true), kAssign,
                                                  nullptr);
        lmtest::NotificationRecorder window;
        doc.RegisterListener(&window, 7, kSetpoint);
        doc.answers.writeResult = c.writeResult;
        // The result of the write is passed on to the caller unchanged, also when the override is
        // dropped.
        EXPECT_EQ(doc.SetParameterProperty(kSetpoint, c.key, c.value, true, nullptr, -1), c.writeResult);
        EXPECT_EQ(doc.GetPropertyBool(kSetpoint, wxT("manual override"), false), c.overrideAfter);
        // Notifications are posted and not delivered at once, so they must be pumped before the
        // recorder is looked at.
        lmtest::DeliverPostedEvents();
        EXPECT_FALSE(window.received.empty()) << "the windows of the value show it again";
        // The recorder is declared after the document and so is destroyed first. Unregistering
        // keeps the document from holding a pointer to it.
        doc.UnregisterListener(&window);
    }
}

TEST(DocumentConfiguration, AFormulaRegistersOneListenerPerParameterItReads)
{
    TestFamilyDocument doc;
    lm::RPNCalc formula;
    // 131088 is 0x20010 in decimal, so the formula reads that parameter three times, once through
    // its limit_hi property, and 0x20011 once. Spelling and property make no difference: two
    // listeners result.
    formula.Compile("pushvar 0x20010|pushvar 0x20010|*|pushvar 131088:limit_hi|+|pushvar 0x20011|+", &doc.GetCalcVariables());
    lmtest::NotificationRecorder graph;
    doc.RegisterFormulaListeners(&graph, formula);
    const InverterDocument::ListenerList expected{{&graph, 6001, 0x20010}, {&graph, 6001, 0x20011}};
    EXPECT_EQ(doc.GetListeners(), expected);
}

TEST(DocumentConfiguration, ScopeEventsWithoutARecordingChangeNothing)
{
    TestFamilyDocument doc;
    lmtest::NotificationRecorder panel;
    doc.RegisterScopeListener(&panel);
    OszilliscopeEventNotifier notifier(&doc);
    notifier.OnScopeStarted(0);
    notifier.OnScopeStopped(0);
    // Without this the next check would pass even if a notification were still waiting in the
    // queue.
    lmtest::DeliverPostedEvents();
    EXPECT_TRUE(panel.received.empty());
    EXPECT_EQ(doc.GetScopeData(), nullptr);
}

// ---- The oscilloscope file ----

TEST(DocumentConfiguration, AScopeFileWithoutARecordingIsValidAndEmpty)
{
    lmtest::MessageRecorder messages;
    lmtest::TempDir dir;
    const wxString path = wxString::FromUTF8(dir.File("empty.dsc"));
    TestFamilyDocument doc;
    ASSERT_TRUE(doc.SaveScopeFile(path));
    // The format must be the one the document writes with, since reading checks the file's header
    // against it.
    lmxEncodedXMLFile file{DravonScopeFileFormat()};
    ASSERT_EQ(file.Read(path).code, lmxEncodedFile::CodeOk);
    EXPECT_FALSE(lmx::HasScopeRoot(file.GetDocument()));
    EXPECT_EQ(messages.Count(), 0u);
}

TEST(DocumentConfiguration, AScopeFileHoldsTheRecording)
{
    lmtest::TempDir dir;
    const wxString path = wxString::FromUTF8(dir.File("recording.dsc"));
    TestFamilyDocument doc;
    doc.CreateScopeData(10, 1);
    std::vector<double> sample{1.5, 2.5};
    doc.GetScopeRawData()->AddSample(sample);
    doc.GetScopeData()->UpdatePoints();
    ASSERT_TRUE(doc.SaveScopeFile(path));
    lmxEncodedXMLFile file{DravonScopeFileFormat()};
    ASSERT_EQ(file.Read(path).code, lmxEncodedFile::CodeOk);
    EXPECT_TRUE(lmx::HasScopeRoot(file.GetDocument()));
}

// A full disk halfway leaves the old file byte for byte and no temporary file.
TEST(DocumentConfiguration, AFailedScopeFileLeavesTheOldFile)
{
    lmtest::MessageRecorder messages;
    lmtest::TempDir dir;
    const std::string path = dir.File("old.dsc");
    const std::string old(300, 'x');
    lmtest::WriteFileBytes(path, old);
    TestFamilyDocument doc;
    // A thousand samples make the file far larger than the limit set below, so the write breaks
    // off partway and not before it starts.
    doc.CreateScopeData(2000, 4);
    for (int i = 0; i < 1000; ++i) {
        std::vector<double> sample{i * 0.5, i * 1.5, i * 2.5, i * 3.5, double(i)};
        doc.GetScopeRawData()->AddSample(sample);
    }
    doc.GetScopeData()->UpdatePoints();
    {
        // The limit holds only inside this block and is lifted before the old file and the folder
        // are examined.
        lmtest::FileSizeLimit limit(64);
        EXPECT_FALSE(doc.SaveScopeFile(wxString::FromUTF8(path)));
    }
    EXPECT_EQ(lmtest::ReadFileBytes(path), old);
    // The whole folder is compared, so a leftover temporary file of whatever name would show.
    EXPECT_EQ(lmtest::FolderEntries(dir.Path()), (std::vector<std::string>{"old.dsc"}));
    // The user is told of the failure once, not once per failed step.
    EXPECT_EQ(messages.Count(), 1u);
}

} // namespace
