// The screens that ship beside the program load without a message: the
// welcome screen, and the cockpit of a drive without a screen of its own
// showing the motor's rated values.
#include "src/cockpit/schematicmainpanel.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxrestext.h"

#include <wx/frame.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

namespace {

using lmtest::Settle;

// Each shipped screen is loaded twice over: first alone, in a bare frame on a document the fixture
// fills with rated values, then through the main frame, which picks the pages itself and opens
// dialogs on command events. A row of this struct drives one run of the first test: the file to
// load, then the name and item count the panel must report. Both tests reset the program data
// folder before any screen loads and call Settle before reading results.
struct ShippedScreen {
    const wchar_t* file;
    const wchar_t* name;
    size_t items;
};

class ShippedScreenTest : public testing::TestWithParam<ShippedScreen> {
protected:
    ShippedScreenTest()
    {
        // The program's data folder is the build's, where the screens are copied beside the program.
        lmx::SetProgramDataDir(wxString());
        // A top-level wx window is given up through Destroy, not delete, so the fixture holds it
        // as a plain pointer.
        frame = new wxFrame(nullptr, wxID_ANY, wxT("shipped"), wxPoint(20, 20), wxDefaultSize);
        frame->SetClientSize(1000, 700);
        frame->Show();
        // The braced list needs one tuple type for all rows, so whole numbers are written as
        // doubles and a value without a unit carries an empty wide string.
        for (const auto& [id, value, unit] : {std::tuple{0x20144u, 400.0, L"V"}, std::tuple{0x20146u, 2.5, L"A"},
                                               std::tuple{0x20149u, 1450.0, L"rpm"}, std::tuple{0x70058u, 2.0, L""}}) {
            InverterParameterObjectVector& vector = *doc.GetParameterVector();
            vector.Create(id, nullptr);
            vector.SetProperty(id, lmx::kKeyValue, lm::Variant(value), kAssign, nullptr);
            vector.SetProperty(id, lmx::kKeyUnit, lm::Variant(unit), kAssign, nullptr);
            vector.SetProperty(id, wxT("prec"), lm::Variant(int32_t{0}), kAssign, nullptr);
        }
    }
    ~ShippedScreenTest() override
    {
        // Destroy only schedules a top-level window for deletion, so events are pumped afterwards.
        // This runs before the members are destroyed, while the document still exists.
        frame->Destroy();
        Settle();
    }

    static constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
    // Declared before the document, so it is constructed earlier and destroyed later than the
    // document is.
    lmtest::MessageRecorder messages;
    lmtest::TestFamilyDocument doc;
    wxFrame* frame = nullptr;
};

TEST_P(ShippedScreenTest, LoadsWithItsPictureAndItems)
{
    const ShippedScreen& screen = GetParam();
    // The frame is the parent and owns the panel, so the test never deletes it.
    auto* panel = new SchematicMainPanel(screen.file, &doc, frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel->GetHostWindow(), 1, wxEXPAND);
    frame->SetSizer(sizer);
    panel->Show();
    // The frame was sized and shown before it had a sizer, so no size event is due and the layout
    // has to be asked for.
    frame->Layout();
    Settle();
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
    EXPECT_TRUE(panel->HasPicture());
    EXPECT_EQ(panel->GetName(), screen.name);
    // The count is exact: adding or removing a control in a shipped file means changing its row
    // below.
    EXPECT_EQ(panel->GetItems().size(), screen.items);
    lmtest::SaveScreenshot(frame, wxString(wxT("schematic_")) + screen.name);
    // The panel outlives this body, until the fixture destroys the frame, so it lets go of the
    // document here.
    panel->SetDocument(nullptr);
}

// Each row becomes a test of its own, so one failing screen does not hide the other.
INSTANTIATE_TEST_SUITE_P(Screens, ShippedScreenTest,
                         testing::Values(ShippedScreen{L"schematics/welcome.xml", L"Welcome", 2},
                                         ShippedScreen{L"schematics/standard.xml", L"Cockpit", 10}));

} // namespace

#include "src/cockpit/parameterdialog.h"
#include "src/cockpit/schematicdialog.h"
#include "tests/src/shell/mainframefixture.h"
#include "tests/support/modaldriver.h"

#include "common.wx/lmxcommandevent.h"

namespace {

using CockpitInMainFrameTest = lmtest::MainFrameTest;

TEST_F(CockpitInMainFrameTest, TheMainFrameShowsTheShippedScreensAndOpensScreensAndGroupsAsDialogs)
{
    // Must come before the main frame is made, because its first page is already a shipped screen.
    lmx::SetProgramDataDir(wxString());
    lmtest::MessageRecorder messages;
    MainFrame* frame = MainFrame::FindOrCreate(manager.get());
    frame->Show();
    Settle();
    auto* welcome = dynamic_cast<SchematicMainPanel*>(frame->GetCurrentPage());
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->GetName(), wxT("Welcome"));
    EXPECT_TRUE(welcome->HasPicture());
    lmtest::SaveScreenshot(frame, wxT("mainframe_welcome_screen"));

    lmtest::TestFamilyDocument* doc = OpenDocument();
    // The document's schematic file is settled before it becomes ready; the page read next must
    // then be the standard cockpit.
    doc->UpdateSchematicFile();
    Enter(doc, InverterDocument::StateReady);
    auto* cockpit = dynamic_cast<SchematicMainPanel*>(FrameOf(doc)->GetCurrentPage());
    ASSERT_NE(cockpit, nullptr);
    EXPECT_EQ(cockpit->GetSchematicFile(), wxT("schematics/standard.xml"));
    EXPECT_EQ(cockpit->GetName(), wxT("Cockpit"));
    EXPECT_EQ(cockpit->GetDocument(), doc);
    lmtest::SaveScreenshot(FrameOf(doc), wxT("mainframe_cockpit_screen"));

    // The main frame's dispatcher opens screens and filter groups as modal dialogs.
    wxString screen;
    // Starts at a value other than the expected 4, so a dialog that never opened, or was of
    // another class, shows up in the final checks.
    int group = 0;
    lmtest::ModalDriver driver;
    // The steps are added before the events are sent, since a modal dialog holds up its caller
    // until something ends it.
    driver.Add([&](wxDialog* dialog) {
        if (auto* opened = dynamic_cast<SchematicDialog*>(dialog))
            screen = opened->GetPanel()->GetName();
        // Outside the condition on purpose of the flow: a dialog of another class is closed too,
        // and the test goes on to fail at its expectation instead of waiting.
        dialog->EndModal(wxID_OK);
    });
    driver.Add([&](wxDialog* dialog) {
        if (auto* opened = dynamic_cast<ParameterDialog*>(dialog))
            group = opened->GetFilterGroup();
        dialog->EndModal(wxID_OK);
    });
    lmxCommandEvent showScreen(wxT("schematic(welcome.xml)"));
    FrameOf(doc)->ProcessWindowEvent(showScreen);
    lmxCommandEvent showGroup(wxT("parameter(4)"));
    FrameOf(doc)->ProcessWindowEvent(showGroup);
    Settle();
    EXPECT_EQ(screen, wxT("Welcome"));
    EXPECT_EQ(group, 4);
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

} // namespace
