// The parameter-file menu: its entries per drive family, comparing with the
// parameter files the document's own writers make (and what it refuses), the
// compare commands bound on the served window's top-level window, and their
// enabled states.
#include "tests/support/testpaths.h"
#include "src/paramviews/parametermenu.h"

#include "src/base/appservices.h"
#include "src/documents/dravonfileformat.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/support/canceledfiledialog.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"
#include "tests/support/testfamilydocument.h"
#include "tests/support/parameterput.h"

#include "common.wx/lmxrestext.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/config.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// SetUp gives both documents a value for these two ids. 0x20003, which a later test adds to the
// target alone, stands for a parameter that a written file lacks.
constexpr lmx::ParameterId kSpeed = 0x20001;
constexpr lmx::ParameterId kTorque = 0x20002;

void Set(InverterDocument& doc, lmx::ParameterId id, const wchar_t* key, const lm::Variant& value)
{
    lmtest::PutProperty(doc, id, key, value);
}

// Ids and texts of a menu, submenus indented by two blanks, separators as "-".
std::vector<std::string> Describe(const wxMenu& menu, const std::string& indent = std::string())
{
    // Lines come out in menu order, and a submenu's entries follow directly after the line of the
    // item that opens it, so comparing two lists checks ids, texts, order and nesting at once.
    std::vector<std::string> lines;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) {
            lines.push_back(indent + "-");
            continue;
        }
        // GetItemLabel keeps the ampersand that marks the shortcut letter, so the expected texts
        // must spell it out, as in "6010 &Export".
        lines.push_back(indent + std::to_string(item->GetId()) + " " + item->GetItemLabel().ToStdString());
        if (const wxMenu* sub = item->GetSubMenu())
            for (const std::string& line : Describe(*sub, indent + "  "))
                lines.push_back(line);
    }
    return lines;
}

// The target is the document compared and the source is the one whose values fill the files. Both
// start from the same values and then differ in speed, so a compare value of 7.5 in the target can
// only have come from a file.
class ParameterMenuTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The wxConfig object is shared by the whole process, so what an earlier test stored in
        // this group would otherwise still be there.
        wxConfigBase::Get()->DeleteGroup(wxT("/LastRun"));
        lmx::SetResourcesDir(wxString::FromUTF8(lmtest::SourceResourcesDir()));
        // The temporary folder doubles as the program data directory, which is why the factory
        // settings are later expected under its "files" subfolder.
        lmx::SetProgramDataDir(wxString::FromUTF8(folder.Path()));
        // Only the target is told its family here. The source needs none, because the format
        // handed to the writer decides which family's file comes out.
        target.answers.dravon = true;
        for (InverterDocument* doc : {static_cast<InverterDocument*>(&target), static_cast<InverterDocument*>(&source)}) {
            Set(*doc, kSpeed, L"value", lm::Variant(1.0));
            Set(*doc, kTorque, L"value", lm::Variant(2.0));
        }
        // The file's values differ from the document's.
        Set(source, kSpeed, L"value", lm::Variant(7.5));
        // The target gets no second value, so the compare_value_2 of 8.5 checked later shows that
        // a second data set is taken from the file even where the document has none.
        Set(source, kSpeed, L"value_2", lm::Variant(8.5));
        frame = new wxFrame(nullptr, wxID_ANY, wxT("menu host"), wxDefaultPosition, wxSize(300, 200), 
                            wxDEFAULT_FRAME_STYLE, wxT("menuHost"));
        frame->Show();
    }
    void TearDown() override
    {
        // The frame was created with new and is given up through Destroy, as wxWidgets requires
        // for windows. Events still queued are then delivered while the documents and the folder
        // exist.
        frame->Destroy();
        lmtest::DeliverPostedEvents();
        // Both directories were set through free functions and not in members of the fixture, so
        // they would outlast the test if they were not reset here.
        lmx::SetProgramDataDir(wxString());
        lmx::SetResourcesDir(wxString());
    }

    // A parameter file written by the document's own writer.
    wxString WriteFile(const char* name, const lmxEncodedFile& format)
    {
        const wxString path = wxString::FromUTF8(folder.File(name));
        // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a
        // value. After a failed write the path is still returned and the test goes on. A name with
        // a subfolder, such as "files/02.10.default", needs that folder to be made first.
        EXPECT_TRUE(source.WriteParameterFile(path, format)) << name;
        return path;
    }

    // Sends the menu command straight to the window and waits for its handlers. The result says
    // whether some handler took the event, not whether it changed anything: a bound handler
    // without a document still gives true.
    static bool Command(wxWindow* window, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(window);
        return window->GetEventHandler()->ProcessEvent(event);
    }

    static bool IsEnabled(wxWindow* window, int id)
    {
        wxUpdateUIEvent event(id);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
        // GetSetEnabled holds only after a handler has called Enable, so a command that no handler
        // answers counts as not enabled.
        return event.GetSetEnabled() && event.GetEnabled();
    }

    double Compare(lmx::ParameterId id) const
    {
        // The default of -1.0 stands for a missing compare value. No test here stores -1.0, so the
        // two cannot be mixed up.
        return target.GetParameterVector()->GetPropertyDouble(id, wxT("compare_value"), -1.0);
    }

    lmtest::TempDir folder;
    lmtest::TestFamilyDocument target;
    lmtest::TestFamilyDocument source;
    wxFrame* frame = nullptr;
};

// Each menu is flattened to text and compared whole, so an added, missing or moved entry fails the
// test as a wrong label does.
TEST_F(ParameterMenuTest, EntriesFollowTheDrivesFamily)
{
    const std::vector<std::string> firstFamily = {
        "6010 &Export",
        "6022 &Data sets",
        "  6025 Copy all &displayed 'Value' to 'Value 2'",
        "  6028 Copy all &displayed 'Value 2' to 'Value'",
        "6033 &Compare",
        "  6034 With &File",
        "  6035 With Factory &Settings",
        "  6036 &Off",
        "  -",
        "  6029 Copy all &displayed 'Compare 1' to 'Value'",
        "  6027 Copy all &displayed 'Compare 2' to 'Value 2'",
    };
    // Against the first family's menu this one has no data sets, no factory settings and no
    // copying from 'Compare 2'. The last case below expects the same entries when there is no
    // document at all.
    const std::vector<std::string> otherFamily = {
        "6010 &Export", "6033 &Compare", "  6034 With &File", "  6036 &Off", "  -",
        "  6029 Copy all &displayed 'Compare 1' to 'Value'",
    };
    lmtest::TestFamilyDocument second;
    second.answers.solmara = true;
    const struct {
        InverterDocument* document;
        const std::vector<std::string>& expected;
    } cases[] = {{&target, firstFamily}, {&second, otherFamily}, {nullptr, otherFamily}};
    for (const auto& c : cases) {
        // The menu created here belongs to the caller, hence the unique_ptr. The one passed in
        // further down lives on the stack and must not be deleted.
        std::unique_ptr<wxMenu> menu(ParameterMenu::CreateMenu(c.document));
        EXPECT_EQ(Describe(*menu), c.expected);
    }
    // A given menu is filled, not replaced; no menu, nothing.
    wxMenu given;
    given.Append(1, wxT("first"));
    EXPECT_EQ(ParameterMenu::CreateMenu(&target, &given), &given);
    EXPECT_EQ(Describe(given).front(), "1 first");
    // Submenu entries do not count: the entry appended beforehand plus Export, Data sets and
    // Compare make 4.
    EXPECT_EQ(given.GetMenuItemCount(), 4u);
    // There is nothing to check afterwards; the call passes by returning.
    ParameterMenu::AppendTo(nullptr, true, true);
}

TEST_F(ParameterMenuTest, ComparingWithAFileOfTheDocumentsFamily)
{
    const struct {
        const char* name;
        std::unique_ptr<lmxEncodedFile> format;
    } files[] = {
        {"motor.drvmot", std::make_unique<DravonMotorFileFormat>()},
        {"device.drv", std::make_unique<DravonDeviceFileFormat>()},
        {"update.drvdownload", std::make_unique<DravonParameterUpdateFileFormat>()},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const wxString path = WriteFile(file.name, *file.format);
        // The target is shared by the three rounds. Without clearing, the values loaded from the
        // previous file would satisfy the checks even if this file loaded nothing.
        target.ClearCompareValues();
        // An earlier compare value of a parameter the file lacks goes.
        Set(target, 0x20003, L"value", lm::Variant(3.0));
        Set(target, 0x20003, L"compare_value", lm::Variant(9.0));
        lmtest::MessageRecorder recorder;
        ParameterMenu::CompareWithChosenFile(frame, &target, path);
        EXPECT_EQ(recorder.Count(), 0u) << recorder.LastMessage();
        EXPECT_TRUE(target.HasCompareValues());
        EXPECT_DOUBLE_EQ(Compare(kSpeed), 7.5);
        EXPECT_DOUBLE_EQ(target.GetParameterVector()->GetPropertyDouble(kSpeed, wxT("compare_value_2"), -1.0), 8.5);
        // Torque is 2.0 in both documents, so a value that equals the document's own gets a
        // compare value too.
        EXPECT_DOUBLE_EQ(Compare(kTorque), 2.0);
        EXPECT_FALSE(target.GetParameterVector()->HasProperty(0x20003, wxT("compare_value")));
        // The folder is offered next time.
        wxString stored;
        EXPECT_TRUE(lmx::ReadWindowSetting(frame, wxT("PathCompareParameter"), stored));
        EXPECT_EQ(stored, wxString::FromUTF8(folder.Path()));
    }
}

TEST_F(ParameterMenuTest, AFileOfTheOtherFamilyOrNoParameterFileChangesNothing)
{
    const wxString secondFamily = WriteFile("drive.hl", SolmaraFileFormat());
    const wxString firstFamily = WriteFile("device.drv", DravonDeviceFileFormat());
    const wxString notAFile = wxString::FromUTF8(folder.File("notes.txt"));
    // The temporary wxFFile closes at the end of this statement, so the text is on disk before the
    // compare reads it.
    wxFFile(notAFile, wxT("w")).Write(wxT("just text, no parameters"));

    lmtest::TestFamilyDocument second;
    second.answers.solmara = true;
    Set(second, kSpeed, L"value", lm::Variant(1.0));
    const struct {
        lmtest::TestFamilyDocument* document;
        wxString path;
        wxString message;
    } cases[] = {
        {&target, secondFamily, wxT("E10208 Invalid type. File = '") + secondFamily + wxT("'!")},
        {&second, firstFamily, wxT("E10208 Invalid type. File = '") + firstFamily + wxT("'!")},
        {&target, notAFile, wxString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.ToStdString());
        // A compare value from before is planted so that a refusal which cleared or overwrote it
        // would show: 4.0 must still be there afterwards, not 7.5 and not the default -1.0.
        Set(*c.document, kSpeed, L"compare_value", lm::Variant(4.0));
        lmtest::MessageRecorder recorder;
        ParameterMenu::CompareWithChosenFile(frame, c.document, c.path);
        ASSERT_EQ(recorder.Count(), 1u);
        if (!c.message.empty()) {
            EXPECT_EQ(recorder.LastMessage(), c.message);
        }
        EXPECT_DOUBLE_EQ(c.document->GetParameterVector()->GetPropertyDouble(kSpeed, wxT("compare_value"), -1.0), 4.0);
    }
    // The second family takes its own files.
    lmtest::MessageRecorder recorder;
    ParameterMenu::CompareWithChosenFile(frame, &second, secondFamily);
    EXPECT_EQ(recorder.Count(), 0u) << recorder.LastMessage();
    EXPECT_DOUBLE_EQ(second.GetParameterVector()->GetPropertyDouble(kSpeed, wxT("compare_value"), -1.0), 7.5);
}

// Both second-family variants' files carry the same marker: a compare takes
// only the file of the document's own variant, told by its extension as a
// download tells it, so that a copy never writes another table's values.
TEST_F(ParameterMenuTest, ACompareTakesOnlyTheFileOfTheDocumentsSecondFamilyVariant)
{
    lmtest::BrandOverride brand;
    brand.OfferSecondFamily();
    // Both files come from the same source and the same format, so the extension is the one thing
    // that can tell them apart.
    const wxString standardFile = WriteFile("values.sol", SolmaraFileFormat());
    const wxString eFile = WriteFile("values.sol3", SolmaraFileFormat());
    lmtest::TestFamilyDocument standard;
    standard.answers.solmara = true;
    standard.answers.solmaraStandard = true;
    lmtest::TestFamilyDocument e;
    e.answers.solmara = true;
    e.answers.solmaraE = true;
    const struct {
        const char* name;
        lmtest::TestFamilyDocument* document;
        wxString path;
        bool taken;
    } cases[] = {
        {"an E file for a standard drive", &standard, eFile, false},
        {"a standard file for an E drive", &e, standardFile, false},
        {"a standard file for a standard drive", &standard, standardFile, true},
        {"an E file for an E drive", &e, eFile, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Set(*c.document, kSpeed, L"value", lm::Variant(1.0));
        // Planted again in each round, since both documents appear twice. A taken file must turn
        // 4.0 into 7.5 and a refused one must leave it.
        Set(*c.document, kSpeed, L"compare_value", lm::Variant(4.0));
        lmtest::MessageRecorder recorder;
        ParameterMenu::CompareWithChosenFile(frame, c.document, c.path);
        const double compare = c.document->GetParameterVector()->GetPropertyDouble(kSpeed, wxT("compare_value"), -1.0);
        if (c.taken) {
            EXPECT_EQ(recorder.Count(), 0u) << recorder.LastMessage();
            EXPECT_DOUBLE_EQ(compare, 7.5);
        } else {
            ASSERT_EQ(recorder.Count(), 1u);
            EXPECT_EQ(recorder.LastMessage(), wxT("E10208 Invalid type. File = '") + c.path + wxT("'!"));
            EXPECT_DOUBLE_EQ(compare, 4.0);
        }
    }
}

TEST_F(ParameterMenuTest, CommandsOnTheTopLevelWindowAndTheirStates)
{
    // The menu is built on a panel, yet the commands below go to the frame. Events do not travel
    // from a parent down to its child, so they are answered only if the menu bound itself on the
    // top-level window.
    auto* page = new wxPanel(frame, wxID_ANY);
    auto menu = std::make_unique<ParameterMenu>(page, &target);

    // No factory-settings file yet, no compare values.
    EXPECT_FALSE(IsEnabled(frame, ParameterMenu::kWithFactorySettingsId));
    EXPECT_FALSE(IsEnabled(frame, ParameterMenu::kOffId));

    // The firmware's factory settings lie beside the program under its version.
    Set(target, 0xC0001, L"value", lm::Variant(L"02.10"));
    // These two calls turn the version text 02.10 just set into the path files/02.10.default,
    // which is checked below.
    target.UpdateFirmwareVersion();
    target.UpdateFactorySettingsFile();
    wxFileName::Mkdir(wxString::FromUTF8(folder.File("files")));
    EXPECT_EQ(target.GetFactorySettingsFile(), wxString::FromUTF8(folder.File("files/02.10.default")));
    // The path is known by now but no file lies there, so the entry must stay disabled. Once the
    // file is written it is enabled without another update of the document.
    EXPECT_FALSE(IsEnabled(frame, ParameterMenu::kWithFactorySettingsId));
    WriteFile("files/02.10.default", DravonDeviceFileFormat());
    EXPECT_TRUE(IsEnabled(frame, ParameterMenu::kWithFactorySettingsId));

    lmtest::MessageRecorder recorder;
    EXPECT_TRUE(Command(frame, ParameterMenu::kWithFactorySettingsId));
    EXPECT_EQ(recorder.Count(), 0u) << recorder.LastMessage();
    EXPECT_DOUBLE_EQ(Compare(kSpeed), 7.5);
    EXPECT_TRUE(IsEnabled(frame, ParameterMenu::kOffId));

    // Off removes them from every parameter.
    EXPECT_TRUE(Command(frame, ParameterMenu::kOffId));
    EXPECT_FALSE(target.HasCompareValues());
    EXPECT_FALSE(IsEnabled(frame, ParameterMenu::kOffId));

    // Without a document nothing is enabled and nothing happens.
    menu->SetDocument(nullptr);
    EXPECT_FALSE(IsEnabled(frame, ParameterMenu::kWithFactorySettingsId));
    // The handler stays bound without a document, so the command still counts as processed
    // although it does nothing.
    EXPECT_TRUE(Command(frame, ParameterMenu::kWithFactorySettingsId));
    EXPECT_FALSE(target.HasCompareValues());
}

// Three menus serve one document on two frames. They are destroyed one by one, and after each step
// the commands show which handlers are left.
TEST_F(ParameterMenuTest, EachMenuBindsAndUnbindsOnItsOwnTopLevelWindow)
{
    wxFileName::Mkdir(wxString::FromUTF8(folder.File("files")));
    const wxString path = WriteFile("files/02.10.default", DravonDeviceFileFormat());
    auto* other = new wxFrame(nullptr, wxID_ANY, wxT("frame"));
    other->Show();
    auto* page = new wxPanel(frame, wxID_ANY);
    auto pageMenu = std::make_unique<ParameterMenu>(page, &target);
    auto frameMenu = std::make_unique<ParameterMenu>(other, &target);
    // A second menu on the same window (a page beside a grid frame's own).
    auto secondPageMenu = std::make_unique<ParameterMenu>(frame, &target);

    // Loads the values directly, without a menu command, so they can be put back after Off has
    // removed them, whichever menus still exist.
    const auto compare = [&] { ParameterMenu::LoadCompareFile(frame, &target, path, DravonDeviceFileFormat()); };
    compare();
    ASSERT_TRUE(target.HasCompareValues());
    // Two menus are bound on this frame, one through its panel and one directly. Destroying the
    // first must remove its own handlers and leave those of the second.
    pageMenu.reset();
    // The other menu of the same window still answers.
    EXPECT_TRUE(Command(frame, ParameterMenu::kOffId));
    EXPECT_FALSE(target.HasCompareValues());
    secondPageMenu.reset();
    compare();
    // Nobody on this window any more; the other frame's menu is untouched.
    EXPECT_FALSE(Command(frame, ParameterMenu::kOffId));
    EXPECT_TRUE(target.HasCompareValues());
    // The compare values belong to the document and not to a window, so Off on the other frame
    // removes what was loaded for the first.
    EXPECT_TRUE(Command(other, ParameterMenu::kOffId));
    EXPECT_FALSE(target.HasCompareValues());
    frameMenu.reset();
    EXPECT_FALSE(Command(other, ParameterMenu::kOffId));
    // This frame is the test's own and TearDown does not know it. Its menu is gone by now, so
    // nothing is left to unbind from it.
    other->Destroy();
}

TEST_F(ParameterMenuTest, TheFileDialogStartsInTheLastFolderWithTheFamilysFileTypes)
{
    // The same setting that a successful compare stores, written here directly so that the folder
    // the dialog starts in is known.
    lmx::WriteWindowSetting(frame, wxT("PathCompareParameter"), wxString::FromUTF8(folder.Path()));
    lmtest::TestFamilyDocument second;
    second.answers.solmara = true;
    second.answers.solmaraStandard = true;
    const struct {
        InverterDocument* document;
        size_t filters;
    } cases[] = {{&target, 4}, {&second, 1}};
    for (const auto& c : cases) {
        lmtest::CanceledFileDialog dialog;
        lmtest::MessageRecorder recorder;
        ParameterMenu::SelectCompareFile(frame, c.document);
        ASSERT_EQ(dialog.opened, 1);
        EXPECT_EQ(dialog.title, wxT("Select compare file"));
        EXPECT_EQ(dialog.directory, wxString::FromUTF8(folder.Path()));
        // A wxWidgets wildcard joins description and pattern pairs with bars, so n filters hold 2n
        // - 1 of them: 7 for the first family's four, 1 for the single one of the second.
        EXPECT_EQ(static_cast<size_t>(dialog.wildcard.Freq(wxT('|'))), c.filters * 2 - 1) << dialog.wildcard;
        EXPECT_EQ(recorder.Count(), 0u);
    }
    EXPECT_FALSE(target.HasCompareValues());
    // Without a document no dialog opens.
    lmtest::CanceledFileDialog dialog;
    ParameterMenu::SelectCompareFile(frame, nullptr);
    EXPECT_EQ(dialog.opened, 0);
}

} // namespace
