// The parameter group page: its header per document and group, the pictures,
// how it follows a new read of the document, and how the user reaches it
// from the task bar of the main frame.
#include "tests/support/testpaths.h"
#include "src/paramviews/parametermainpanel.h"

#include "src/paramviews/parametergrid.h"
#include "src/shell/panes/taskbarpanel.h"
#include "tests/src/shell/mainframefixture.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modaldriver.h"
#include "tests/support/mouseclick.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"
#include "tests/support/parameterput.h"

#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxgradientbutton.h"
#include "common.wx/lmxtaskbar.h"

#include <wx/button.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <gtest/gtest.h>

#include <memory>

namespace {


// Writes one property through the shared put helper, so tests can give the key as a plain wide
// string and need not touch the parameter vector themselves.
void Set(InverterDocument& doc, lmx::ParameterId id, const wchar_t* key, const lm::Variant& value)
{
    lmtest::PutProperty(doc, id, key, value);
}

// Readable parameters in filter groups 1 and 33, with the groups' names.
void AddGroups(lmtest::TestFamilyDocument& doc)
{
    // Group 33 gets two parameters and group 1 gets one, which is where the row counts 2 and 1 in
    // the tests come from. The index is the low byte of the id, so 0x20001 gives 1, 0x20021 gives
    // 33 and 0x20022 gives 34.
    for (const auto& [id, group] : {std::pair{0x20001u, 1}, std::pair{0x20021u, 33}, std::pair{0x20022u, 33}}) {
        Set(doc, id, L"filter_group", lm::Variant(int32_t(group)));
        Set(doc, id, L"group", lm::Variant(int32_t(group)));
        Set(doc, id, L"group_index", lm::Variant(int32_t(id & 0xFF)));
        Set(doc, id, L"pwl_rd", lm::Variant(int32_t{0}));
        Set(doc, id, L"label", lm::Variant(L"Rated current"));
        Set(doc, id, L"value", lm::Variant(2.5));
    }
    // The names sit in the document's templates, apart from the parameters. A test can therefore
    // change a group's name or its members independently.
    doc.Templates().groupNames = {{1, wxT("Basics")}, {33, wxT("Motor")}};
}

// Looks at direct children only and compares the whole name. The first match wins, and nullptr
// means that the parent has no such child, which several tests expect.
wxWindow* FindChild(wxWindow* parent, const wxString& name)
{
    for (wxWindow* child : parent->GetChildren())
        if (child->GetName() == name)
            return child;
    return nullptr;
}

// Hosts a single page at a time in a plain frame, without the main frame. The page is given the
// address of the fixture's document, so it has to be gone before that member is destroyed.
class ParameterPageTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The resources directory is switched to the temporary one before a page exists, so a
        // group has a picture only if the test has put a file there.
        lmx::SetResourcesDir(wxString::FromUTF8(resources.Path()));
        frame = new wxFrame(nullptr, wxID_ANY, wxT("page host"), wxDefaultPosition, wxSize(700, 500));
        frame->Show();
        AddGroups(doc);
    }
    void TearDown() override
    {
        // Deleting the frame also deletes the page inside it, while the document is still alive.
        // Events that are still queued are delivered next, and the resources directory is reset
        // last.
        delete frame;
        lmtest::DeliverPostedEvents();
        lmx::SetResourcesDir(wxString());
    }

    // Each call destroys the previous page first, so a pointer from an earlier call must not be
    // used afterwards. The size event makes the frame lay out the new child, and the page is
    // returned once things have settled.
    ParameterMainPanel* MakePage(int group)
    {
        frame->DestroyChildren();
        auto* page = new ParameterMainPanel(group, &doc, frame);
        page->Show();
        frame->SendSizeEvent();
        lmtest::Settle();
        return page;
    }

    lmtest::TempDir resources;
    lmtest::TestFamilyDocument doc;
    wxFrame* frame = nullptr;
};

TEST_F(ParameterPageTest, HeaderFollowsDocumentAndGroup)
{
    // The commissioning button needs both conditions: a device port and group 33. The second and
    // third rows each take one of them away.
    const struct {
        const char* name;
        bool devicePort;
        int group;
        const wchar_t* title;
        bool commissioning;
    } cases[] = {
        {"motor group of a drive", true, 33, L"Motor", true},
        {"motor group of a file", false, 33, L"Motor", false},
        {"other group of a drive", true, 1, L"Basics", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.SetDevicePort(DevicePort(c.devicePort ? wxT("serial.zsp:COM3") : wxT("")));
        // Installed before the page is built, so that messages raised during construction are
        // counted too.
        lmtest::MessageRecorder recorder;
        ParameterMainPanel* page = MakePage(c.group);
        EXPECT_EQ(page->GetTitle()->GetLabel(), c.title);
        EXPECT_EQ(page->GetFilterGroup(), c.group);
        auto* button = dynamic_cast<wxButton*>(FindChild(page, wxT("button")));
        EXPECT_EQ(button != nullptr, c.commissioning);
        if (button) {
            EXPECT_EQ(button->GetId(), ParameterMainPanel::kCommissioningId);
            EXPECT_EQ(button->GetLabel(), wxT("Co&mmissioning"));
            // The button runs the self-commissioning wizard (cancelled here).
            lmtest::ModalDriver driver;
            // ProcessEvent runs the handler before it returns. The modal driver must therefore
            // exist beforehand, and its list of opened dialogs can be checked straight afterwards.
            wxCommandEvent press(wxEVT_BUTTON, button->GetId());
            button->GetEventHandler()->ProcessEvent(press);
            EXPECT_EQ(driver.Opened(), std::vector<wxString>{wxT("SelfCommissioning")});
        }
        // A group without its picture: no picture and no message.
        EXPECT_EQ(FindChild(page, wxT("staticBitmap")), nullptr);
        EXPECT_EQ(recorder.Count(), 0u);
        // The grid lists the group's values.
        EXPECT_EQ(page->GetGrid()->GetName(), wxT("ParValue"));
        EXPECT_EQ(page->GetGrid()->GetFilterGroup(), c.group);
        EXPECT_EQ(page->GetGrid()->GetNumberRows(), c.group == 33 ? 2 : 1);
    }
}

TEST_F(ParameterPageTest, GroupPictures)
{
    // The picture is found by the group number: group33.png is a real image here, while group1.png
    // holds plain text and cannot be loaded as one.
    wxCopyFile(wxString::FromUTF8(lmtest::SourceResourcesDir()) + wxT("/parameter.png"),
               wxString::FromUTF8(resources.File("group33.png")));
    // The temporary file object closes at the end of this statement, so the text is on disk before
    // the page tries to load it.
    wxFFile(wxString::FromUTF8(resources.File("group1.png")), wxT("w")).Write(wxT("no picture"));
    {
        // The inner block ends this recorder's life before the second one is created, so each
        // counts the messages of its own page.
        lmtest::MessageRecorder recorder;
        ParameterMainPanel* page = MakePage(33);
        EXPECT_EQ(recorder.Count(), 0u);
        EXPECT_NE(FindChild(page, wxT("staticBitmap")), nullptr);
    }
    lmtest::MessageRecorder recorder;
    ParameterMainPanel* page = MakePage(1);
    // Exactly one message is required before its text is read. The page itself still opens, with
    // its title and without a picture.
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(recorder.LastMessage(), wxT("E1102 Tool 'group1' ('") + page->GetLabel() + wxT("') invalid bitmap file '") +
                                          wxString::FromUTF8(resources.File("group1.png")) + wxT("'!"));
    EXPECT_EQ(FindChild(page, wxT("staticBitmap")), nullptr);
    EXPECT_EQ(page->GetTitle()->GetLabel(), wxT("Basics"));
}

TEST_F(ParameterPageTest, AGroupGoneAfterANewReadGivesAllParameters)
{
    // The same page is kept for the whole test. All changes reach it through the document's
    // notifications, not by building it again.
    ParameterMainPanel* page = MakePage(33);
    // The group is renamed: the title follows.
    doc.Templates().groupNames = {{1, wxT("Basics")}, {33, wxT("Motor data")}};
    doc.NotifyParameterChanged(InverterDocument::kIdGroupsChanged);
    lmtest::Settle();
    EXPECT_EQ(page->GetTitle()->GetLabel(), wxT("Motor data"));
    EXPECT_EQ(page->GetFilterGroup(), 33);

    // A new read without the group's parameters.
    doc.GetParameterVector()->Remove(0x20021);
    // Both members of group 33 are now gone, though its name is still in the templates. So it is
    // the lack of parameters, not of a name, that sends the page back to -1.
    doc.GetParameterVector()->Remove(0x20022);
    doc.NotifyParameterChanged(InverterDocument::kIdDataSetsChanged);
    lmtest::Settle();
    EXPECT_EQ(page->GetFilterGroup(), -1);
    EXPECT_EQ(page->GetTitle()->GetLabel(), doc.GetFilterGroupName(-1));
    EXPECT_EQ(page->GetGrid()->GetFilterGroup(), -1);
    // Only 0x20001 is left in the document, hence one row.
    EXPECT_EQ(page->GetGrid()->GetNumberRows(), 1);
}

TEST_F(ParameterPageTest, TheContextMenuHoldsTheParameterFileEntries)
{
    doc.answers.dravon = true;
    ParameterMainPanel* page = MakePage(1);
    // The menu is never shown or attached to a window, so the test owns it and must free it.
    std::unique_ptr<wxMenu> menu(page->CreateContextMenu());
    EXPECT_NE(menu->FindItem(6010), nullptr);
    EXPECT_NE(menu->FindItem(6022), nullptr);
    EXPECT_NE(menu->FindItem(6034), nullptr);
    EXPECT_NE(menu->FindItem(6035), nullptr);
    // Compare values make the grid show its compare columns; the page's Off
    // answers on its top-level window and takes them away again.
    lmtest::TestFamilyDocument file;
    Set(file, 0x20001, L"value", lm::Variant(1.0));
    // The second document supplies 1.0 and 1.5 for the same id that holds 2.5 in the page's
    // document, so there is a parameter to compare.
    Set(file, 0x20001, L"value_2", lm::Variant(1.5));
    doc.SetCompareValues(*file.GetParameterVector());
    lmtest::Settle();
    // FindColumn gives an index from 0 when the column is present and a negative number when it is
    // not.
    EXPECT_GE(page->GetGrid()->FindColumn(wxT("compare_value")), 0);
    wxCommandEvent off(wxEVT_MENU, ParameterMenu::kOffId);
    // The event goes to the frame, not to the page. A true result shows that a handler for the
    // page's command was reachable from there.
    EXPECT_TRUE(frame->GetEventHandler()->ProcessEvent(off));
    lmtest::Settle();
    EXPECT_FALSE(doc.HasCompareValues());
    EXPECT_LT(page->GetGrid()->FindColumn(wxT("compare_value")), 0);
    // The commands leave with the page.
    page->Destroy();
    // Destroying a child window deletes it at once, so nothing has to settle first. The same event
    // now finds no handler, and the page pointer is no longer valid.
    EXPECT_FALSE(frame->GetEventHandler()->ProcessEvent(off));
}

// The page as the user reaches it: the task bar of a ready drive, its
// Parameter group and the group's entry.
class ParameterPageInFrameTest : public lmtest::MainFrameTest {};

TEST_F(ParameterPageInFrameTest, TheTaskBarEntryOpensTheGroupsPage)
{
    lmtest::TestFamilyDocument* doc = OpenDocument();
    // The groups are in place before the document enters the ready state, and the task bar is
    // examined only after that.
    AddGroups(*doc);
    Enter(doc, InverterDocument::StateReady);
    MainFrame* frame = FrameOf(doc);
    auto* taskBar = dynamic_cast<TaskBarPanel*>(frame->GetTaskBar());
    ASSERT_NE(taskBar, nullptr);

    lmx::TaskBarItemGroup* group = taskBar->GetParameterGroup();
    ASSERT_NE(group, nullptr);
    wxGradientButton* caption = group->GetCaptionButton();
    // The heading alone shows the whole list at once: the page is never left blank.
    lmtest::ClickLeft(caption, wxPoint(5, 5));
    lmtest::Settle();
    // The number in the command is the filter group, so the heading asks for -1, the whole list.
    EXPECT_EQ(frame->GetLastPageCommand(), wxT("parameterpanel(-1)"));
    auto* whole = dynamic_cast<ParameterMainPanel*>(frame->GetCurrentPage());
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetFilterGroup(), InverterDocument::kAllParameters);
    EXPECT_EQ(whole->GetTitle()->GetLabel(), wxT("All Parameters"));
    frame->SendSizeEvent();
    lmtest::Settle();
    lmtest::SaveScreenshot(frame, wxT("parametermainpanel_heading_whole_list"));

    // "All parameters", "Basics", "Motor": the third entry opens group 33.
    ASSERT_EQ(group->GetEntryCount(), 3u);
    // Entries count from 0, so index 2 is the third one; the check above makes sure that it
    // exists. The click is sent to the group window at the middle of the entry's rectangle: with x
    // 10 and width 100 it lands at 60.
    const wxRect motor = group->GetEntryHitRect(2);
    lmtest::ClickLeft(group, wxPoint(motor.x + motor.width / 2, motor.y + motor.height / 2));
    lmtest::Settle();
    auto* page = dynamic_cast<ParameterMainPanel*>(frame->GetCurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetFilterGroup(), 33);
    EXPECT_EQ(frame->GetCurrentPageName(), wxT("Parameter"));
    EXPECT_NE(FindChild(page, wxT("button")), nullptr);
    frame->SendSizeEvent();
    lmtest::Settle();
    lmtest::SaveScreenshot(frame, wxT("parametermainpanel_motor"));

    // The same through the frame's text command.
    wxPostEvent(frame, lmxCommandEvent(wxT("parameterpanel(1)")));
    // wxPostEvent only queues the command, so the page changes once the events have run. The
    // current page is then fetched again instead of relying on the old pointer.
    lmtest::Settle();
    page = dynamic_cast<ParameterMainPanel*>(frame->GetCurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTitle()->GetLabel(), wxT("Basics"));
}

} // namespace
