// A screen in a dialog: its items open the parameter dialog of a filter
// group and further screens as nested dialogs, and it asks for values
// itself while the drive is online. The parameter dialog lists a group's
// items and offers each for the side bar.
#include "tests/src/cockpit/schematic_support.h"

#include "src/cockpit/controlitem.h"
#include "src/cockpit/parameterdialog.h"
#include "src/cockpit/schematicdialog.h"
#include "src/cockpit/schematicmainpanel.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"
#include "tests/support/parameterput.h"

#include "common.wx/lmxcommandevent.h"

#include <wx/app.h>
#include <wx/uiaction.h>

#include <memory>
#include <vector>

namespace {

using lmtest::DeliverUntil;
using lmtest::ModalDriver;
using lmtest::Settle;


// The constructor fills the document and writes the screens before a test body runs, so a dialog
// finds both when it is built. The document belongs to the fixture and the dialogs are locals of
// the tests, so a dialog is gone before the document it points to.
class DialogTest : public lmtest::SchematicFolderTest {
protected:
    DialogTest()
    {
        doc.SetFilename(wxT("drive7.drv"), false);
        // Two ids go to filter group 3 and one to group 5, so a dialog that ignored its group
        // would list a wrong number of items. The index within the group is the low byte of the
        // id: 0x20021 & 0xFF is 33.
        for (const auto& [id, group] : {std::pair{0x20001u, 3}, std::pair{0x20002u, 3}, std::pair{0x20021u, 5}}) {
            Set(id, L"filter_group", lm::Variant(int32_t(group)));
            Set(id, L"group", lm::Variant(int32_t(2)));
            Set(id, L"group_index", lm::Variant(int32_t(id & 0xFF)));
            Set(id, L"pwl_rd", lm::Variant(int32_t{0}));
            Set(id, L"value", lm::Variant(2.5));
            Set(id, L"valueid", lm::Variant(id));
        }
        doc.Templates().groupNames = {{3, wxT("Pumps")}, {5, wxT("Valves")}};
        WritePicture(wxT("p.png"), 600, 400);
        // The tests click the items by their place in the file: 0 carries parameter(3), 1 the
        // nested screen with a backslash in its path, 2 a parameter command with two arguments.
        WriteScreen(wxT("plant.xml"),
                    "<schematic><description name='Plant'/><background src='p.png'/>"
                    "<control type='Rect' x='20' y='20' width='100' height='60' command='parameter(3)'/>"
                    "<control type='Rect' x='200' y='20' width='100' height='60' command='schematic(sub\\pump.xml)'/>"
                    "<control type='Rect' x='20' y='200' width='100' height='60' command='parameter(3,4)'/>"
                    "</schematic>");
        wxFileName::Mkdir(ScreenPath(wxT("sub")));
        WritePicture(wxT("sub/p.png"), 300, 200);
        WriteScreen(wxT("sub/pump.xml"), "<schematic><description name='Pump'/><background src='p.png'/></schematic>");
    }
    void Set(lmx::ParameterId id, const wchar_t* key, const lm::Variant& value)
    {
        lmtest::PutProperty(doc, id, key, value);
    }
    lmtest::TestFamilyDocument doc;
};

TEST_F(DialogTest, ItemsOpenTheParameterDialogOfAGroupAndNestedScreens)
{
    auto dialog = std::make_unique<SchematicDialog>(&doc, wxT("plant.xml"), frame);
    EXPECT_EQ(dialog->GetName(), wxT("Schematic"));
    EXPECT_TRUE(dialog->GetTitle().StartsWith(wxT("drive7.drv - Plant : "))) << dialog->GetTitle();
    EXPECT_EQ(dialog->GetSize(), wxSize(850, 600));
    SchematicMainPanel* panel = dialog->GetPanel();
    ASSERT_EQ(panel->GetItems().size(), 3u);
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(panel->GetHostWindow()->GetParent(), dialog.get());
    dialog->Show();
    Settle();
    lmtest::SaveScreenshot(dialog.get(), wxT("schematicdialog"));

    int group = 0;
    wxString parameterName;
    wxString nestedScreen;
    ModalDriver driver;
    // Handlers are used in the order they are added: this one meets the parameter dialog, the next
    // one the nested screen. EndModal stands outside the type check, because a dialog of another
    // kind would otherwise stay open in its modal loop; group then keeps its 0 and the comparison
    // below fails.
    driver.Add([&](wxDialog* opened) {
        auto* parameters = dynamic_cast<ParameterDialog*>(opened);
        if (parameters) {
            group = parameters->GetFilterGroup();
            parameterName = parameters->GetName();
        }
        opened->EndModal(wxID_OK);
    });
    driver.Add([&](wxDialog* opened) {
        auto* nested = dynamic_cast<SchematicDialog*>(opened);
        if (nested)
            nestedScreen = nested->GetPanel()->GetName();
        EXPECT_EQ(opened->GetParent(), dialog.get());
        opened->EndModal(wxID_OK);
    });
    Click(panel->GetItems()[0]);
    ASSERT_TRUE(DeliverUntil([&] { return driver.Opened().size() == 1; }));
    EXPECT_EQ(group, 3);
    EXPECT_EQ(parameterName, wxT("Pumps"));
    Click(panel->GetItems()[1]);
    ASSERT_TRUE(DeliverUntil([&] { return driver.Opened().size() == 2; }));
    EXPECT_EQ(nestedScreen, wxT("Pump"));

    // A command with another number of arguments opens nothing.
    Click(panel->GetItems()[2]);
    Settle();
    // The temporary event lives until the end of the full expression, so it outlasts the handler.
    dialog->ProcessWindowEvent(*std::make_unique<lmxCommandEvent>(wxT("parameter()")));
    dialog->ProcessWindowEvent(*std::make_unique<lmxCommandEvent>(wxT("cockpit")));
    Settle();
    EXPECT_EQ(driver.Opened(), (std::vector<wxString>{wxT("ParameterDialog"), wxT("SchematicDialog")}));
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
    dialog->Hide();
}

TEST_F(DialogTest, TheDialogAsksItsItemsForValuesOnlyWhileOnline)
{
    WriteScreen(wxT("values.xml"), "<schematic><description name='v'/><background src='p.png'/>"
                                   "<control type='Rect' paramobjid='0x60049' width='10' height='10'/></schematic>");
    SchematicDialog dialog(&doc, wxT("values.xml"), frame);
    EXPECT_TRUE(dialog.GetValueTimer().IsRunning());
    EXPECT_EQ(dialog.GetValueTimer().GetInterval(), 1000);
    // Whatever opening the dialog asked for is dropped here, and the test calls RequestValues
    // itself instead of waiting a second for the timer. The offline call adds nothing; with
    // comThread set, the one item bound to 0x60049 gives one request.
    doc.ClearCalls();
    dialog.RequestValues();
    EXPECT_EQ(doc.CountCalls("RequestValue"), 0u);
    doc.answers.comThread = true;
    dialog.RequestValues();
    EXPECT_EQ(doc.CountCalls("RequestValue"), 1u);
}

TEST_F(DialogTest, TheParameterDialogListsItsGroupAndKeepsAPlacePerGroup)
{
    // The first two dialogs are destroyed at the end of their blocks, so the place has to outlive
    // the window. It is read back after the move, since the window system may not put the window
    // at exactly (150, 120).
    wxPoint firstPlace;
    {
        ParameterDialog pumps(&doc, 3, frame);
        EXPECT_EQ(pumps.GetName(), wxT("Pumps"));
        EXPECT_TRUE(pumps.GetTitle().StartsWith(wxT("drive7.drv - Pumps : "))) << pumps.GetTitle();
        EXPECT_EQ(pumps.GetIds(), (std::vector<lmx::ParameterId>{0x20001, 0x20002}));
        ASSERT_EQ(pumps.GetItems().size(), 2u);
        EXPECT_EQ(pumps.GetItems()[0]->GetAttributes().GetString(wxT("layout"), wxString()), wxT("sidebar"));
        EXPECT_FALSE(pumps.HasFlag(wxRESIZE_BORDER));
        pumps.Show();
        Settle();
        // The panel keeps a margin of 10 pixels; the right click at (3, 3) in the next test relies
        // on it to miss the items.
        EXPECT_EQ(pumps.GetPanel()->GetPosition(), wxPoint(10, 10));
        lmtest::SaveScreenshot(&pumps, wxT("parameterdialog"));
        pumps.Move(150, 120);
        Settle();
        firstPlace = pumps.GetPosition();
        pumps.Hide();
    }
    {
        ParameterDialog valves(&doc, 5, frame);
        EXPECT_EQ(valves.GetName(), wxT("Valves"));
        EXPECT_EQ(valves.GetItems().size(), 1u);
        EXPECT_NE(valves.GetPosition(), firstPlace);
    }
    ParameterDialog again(&doc, 3, frame);
    EXPECT_EQ(again.GetPosition(), firstPlace);
    // A given window name and title are kept.
    ParameterDialog named(&doc, 3, frame, wxID_ANY, wxT("Mine"), wxDefaultPosition, wxDefaultSize, 0, wxT("mine"));
    EXPECT_EQ(named.GetName(), wxT("mine"));
    EXPECT_EQ(named.GetTitle(), wxT("Mine"));
}

TEST_F(DialogTest, ARightClickOnAnItemOffersItForTheSideBar)
{
    std::vector<wxString> commands;
    // The listener sits on the frame, the dialog's parent, so the chosen command has to leave the
    // dialog to be recorded.
    frame->Bind(wxEventTypeTag<wxCommandEvent>(lmxEVT_COMMAND_TEXT), [&commands](wxCommandEvent& event) { commands.push_back(event.GetString()); });
    ParameterDialog dialog(&doc, 3, frame);
    dialog.Show();
    Settle();

    // The margin around the panel holds no item: no menu.
    wxContextMenuEvent margin(wxEVT_CONTEXT_MENU, dialog.GetId(), dialog.ClientToScreen(wxPoint(3, 3)));
    dialog.ProcessWindowEvent(margin);
    EXPECT_EQ(dialog.GetContextItem(), -1);

    ControlItem* second = dialog.GetItems()[1];
    bool open = true;
    // A popup menu holds ProcessWindowEvent until it closes, so the choice is queued beforehand
    // and runs from the menu's own loop: it sends the command, then closes the menu with Escape.
    // If no menu came up, this would run in the later Settle; open is false by then and nothing is
    // chosen.
    wxTheApp->CallAfter([&open, &dialog] {
        if (!open)
            return;
        wxCommandEvent choose(wxEVT_MENU, ParameterDialog::kAddToSideBarId);
        dialog.ProcessWindowEvent(choose);
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    wxContextMenuEvent over(wxEVT_CONTEXT_MENU, second->GetId(), second->ClientToScreen(wxPoint(3, 3)));
    over.SetEventObject(second);
    second->ProcessWindowEvent(over);
    open = false;
    Settle();
    EXPECT_EQ(dialog.GetContextItem(), 1);
    // 131074 is 0x20002, the second id of group 3, which matches the item at index 1.
    EXPECT_EQ(commands, std::vector<wxString>{wxT("add2sidebar(131074)")});
    dialog.Hide();
}

} // namespace
