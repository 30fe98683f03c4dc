// The task bar pane: which groups a document offers, the page commands that
// expanding and collapsing them post, and the Parameter entries that follow
// the document's filter groups.
#include "tests/support/testpaths.h"
#include "src/shell/panes/taskbarpanel.h"

#include "src/base/appservices.h"
#include "src/comm/deviceport.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/mouseclick.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"
#include "tests/support/testfamilydocument.h"
#include "tests/support/parameterput.h"

#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxgradientbutton.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxtaskbar.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

namespace {


using Group = TaskBarPanel::GroupId;
// The order matters: GroupsFollowWhatTheDocumentOffers reads its shown flags by index into this
// table and expects the panel to number the shown groups in the same sequence. Moving or inserting
// an entry shifts the meaning of each shown list there.
const Group kAllGroups[] = {TaskBarPanel::kCockpitId,      TaskBarPanel::kParameterId, TaskBarPanel::kLookupTableId,
                            TaskBarPanel::kActualValuesId, TaskBarPanel::kErrorId,     TaskBarPanel::kControlId,
                            TaskBarPanel::kOscilloscopeId};

void SetProperty(lmtest::TestFamilyDocument& doc, lmx::ParameterId id, const wchar_t* key, const lm::Variant& value)
{
    lmtest::PutProperty(doc, id, key, value);
}

// A readable parameter of group 2 in the filter group.
void AddFilterParameter(lmtest::TestFamilyDocument& doc, lmx::ParameterId id, int32_t filterGroup)
{
    // The panel builds its Parameter entries from this property and not from "group", which is 1
    // for each parameter made here. Filter groups 1 and 5, for example, give the entries -1, 1 and
    // 5.
    SetProperty(doc, id, L"filter_group", lm::Variant(filterGroup));
    SetProperty(doc, id, L"group", lm::Variant(int32_t{1}));
    SetProperty(doc, id, L"pwl_rd", lm::Variant(int32_t{0}));
    SetProperty(doc, id, L"value", lm::Variant(1.0));
}

// Everything a drive can offer: parameters, actual values, control, lookup tables and error history.
void GiveEveryCapability(lmtest::TestFamilyDocument& doc)
{
    AddFilterParameter(doc, 0x20001, 1);
    AddFilterParameter(doc, 0x20002, 5);
    for (lmx::ParameterId id : {0x60001u, 0xD0001u, 0x180001u, 0x190001u, 0xB0000u})
        SetProperty(doc, id, L"value", lm::Variant(0.0));
    // Group 7 has a name here but no parameter, and the entry tests expect no entry for it: a name
    // alone does not make a group selectable.
    doc.Templates().groupNames = {{1, wxT("Basics")}, {5, wxT("Motor")}, {7, wxT("Inputs")}};
}

// Fixture that builds a panel in a real frame and records the page commands it posts. A test first
// prepares a document, then calls MakePanel, then acts and reads the result with Flush. The
// documents belong to the fixture and must outlive the panel, which keeps listening to its
// document until it is detached or destroyed.
class TaskBarPanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        lmx::SetResourcesDir(wxString::FromUTF8(lmtest::SourceResourcesDir()));
        lmx::SetProgramDataDir(wxString::FromUTF8(dataDir.Path()));
        frame = new wxFrame(nullptr, wxID_ANY, wxT("tasks"), wxDefaultPosition, wxSize(300, 600));
        // Page commands arrive at the frame as text events whose string is the command, such as
        // "parameterpanel(5)". Collecting them here lets the tests compare commands without
        // opening pages.
        frame->Bind(wxEventTypeTag<wxCommandEvent>(lmxEVT_COMMAND_TEXT), [this](wxCommandEvent& event) { commands.push_back(event.GetString()); });
        frame->Show();
    }
    void TearDown() override
    {
        // Delivers events that are still queued while the frame, the panel and the documents they
        // may refer to exist.
        wxTheApp->ProcessPendingEvents();
        // Deleting the frame destroys its child panels too. This has to come before docs.clear(),
        // or a panel would be left with a pointer to a deleted document.
        delete frame;
        docs.clear();
        lmx::SetProgramDataDir(wxString());
        lmx::SetResourcesDir(wxString());
        // Some tests raise the level to 3, and it is not held in the fixture, so it is put back to
        // 2 for whichever test runs next.
        SetAccessLevel(2);
    }

    // Returns a pointer that the fixture owns and that stays valid until TearDown. With a device
    // port the document stands for a connected drive, without one for an opened file, which offers
    // neither Control nor Oscilloscope.
    lmtest::TestFamilyDocument* NewDocument(bool devicePort)
    {
        docs.push_back(std::make_unique<lmtest::TestFamilyDocument>());
        lmtest::TestFamilyDocument* doc = docs.back().get();
        if (devicePort)
            doc->SetDevicePort(DevicePort(wxT("serial.zsp:COM3")));
        GiveEveryCapability(*doc);
        return doc;
    }

    // The document must have its port, screen and answers before this call, as the tests read the
    // groups straight after it. The frame owns the returned panel, and the next call destroys it.
    TaskBarPanel* MakePanel(InverterDocument* doc)
    {
        // A test that loops over cases calls this repeatedly; removing the earlier panel leaves
        // the new one as the frame's only child.
        frame->DestroyChildren();
        auto* panel = new TaskBarPanel(doc, frame);
        // The panel was added after the frame was shown, so a size event is needed to lay it out
        // before a test clicks at positions in it.
        frame->SendSizeEvent();
        lmtest::Settle();
        // Drops whatever was posted during construction, so that the first Flush returns only what
        // the test itself caused.
        commands.clear();
        return panel;
    }

    // The document opened with a screen of the shipped kind (not a drive-specific cockpit).
    void GiveScreen(lmtest::TestFamilyDocument* doc)
    {
        const wxString folder = wxString::FromUTF8(dataDir.File("schematics"));
        // Several cases of one test share the data folder, so the subfolder may be there already
        // from an earlier case.
        if (!wxFileName::DirExists(folder))
            wxFileName::Mkdir(folder, wxS_DIR_DEFAULT);
        // The temporary file object closes at the end of this statement, so the content is on disk
        // before the document is told about the screen.
        wxFFile(wxString::FromUTF8(dataDir.File("schematics/standard.xml")), wxT("w")).Write(wxT("<schematic/>"));
        // The name is relative, and the file was written at the same relative place below the
        // program data folder that SetUp set.
        doc->SetSchematicFile(wxFileName(wxT("schematics/standard.xml")));
    }

    // Returns the commands posted since the last call and forgets them. Events are processed
    // first, because commands may still be queued; an empty result therefore means that nothing
    // was posted.
    std::vector<wxString> Flush()
    {
        lmtest::Settle();
        std::vector<wxString> posted;
        posted.swap(commands);
        return posted;
    }

    static void Click(wxWindow* window, const wxPoint& at) { lmtest::ClickLeft(window, at); }

    // Null when the item found is not a group; callers have to check before using it.
    lmx::TaskBarItemGroup* GroupOf(TaskBarPanel* panel, Group id)
    {
        return wxDynamicCast(panel->GetTaskBar()->FindItem(panel->GetItemNumber(id)), lmx::TaskBarItemGroup);
    }

    void ClickCaption(TaskBarPanel* panel, Group id)
    {
        lmx::TaskBarItemGroup* group = GroupOf(panel, id);
        // A failed assertion leaves only this helper, not the calling test, so the test goes on
        // and its next Flush comparison reports the missing command too.
        ASSERT_NE(group, nullptr) << id;
        Click(group->GetCaptionButton(), wxPoint(5, 5));
    }

    std::vector<wxString> EntryTexts(TaskBarPanel* panel)
    {
        // The labels are picked out of the group's child windows by type and keep the child order,
        // which EntriesFollowTheDocumentsGroups relies on when it takes the last one.
        std::vector<wxString> texts;
        lmx::TaskBarItemGroup* group = panel->GetParameterGroup();
        for (wxWindow* child : group->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                texts.push_back(text->GetLabel());
        return texts;
    }

    lmtest::TempDir dataDir;
    wxFrame* frame = nullptr;
    // Held by pointer so that a document keeps its address when the vector grows; panels and tests
    // hold plain pointers to them.
    std::vector<std::unique_ptr<lmtest::TestFamilyDocument>> docs;
    std::vector<wxString> commands;
};

TEST_F(TaskBarPanelTest, GroupsFollowWhatTheDocumentOffers)
{
    struct Case {
        const char* name;
        bool devicePort;
        bool openedWithScreen;
        const wchar_t* vendor;
        int accessLevel;
        bool kindGD;
        // Shown groups, by the table order of kAllGroups.
        std::vector<bool> shown;
    } const cases[] = {
        {"drive with every screen", true, true, L"Dravon", 2, true, {true, true, true, true, true, true, true}},
        {"file document", false, true, L"Dravon", 2, true, {true, true, true, true, true, false, false}},
        {"file document without a screen", false, false, L"Dravon", 2, true, {false, true, true, true, true, false, false}},
        {"no screen", true, false, L"Dravon", 2, true, {false, true, true, true, true, true, true}},
        {"kessa below level 3", true, true, L"KESSA", 2, true, {true, true, true, true, true, false, true}},
        {"kessa at level 3", true, true, L"kessa", 3, true, {true, true, true, true, true, true, true}},
        {"no lookup-table kind", true, true, L"Dravon", 2, false, {true, true, false, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lmtest::BrandOverride brand;
        brand.Set(wxT("Vendor"), c.vendor);
        SetAccessLevel(c.accessLevel);
        lmtest::TestFamilyDocument* doc = NewDocument(c.devicePort);
        if (c.openedWithScreen)
            GiveScreen(doc);
        doc->answers.kindGD = c.kindGD;
        TaskBarPanel* panel = MakePanel(doc);
        // Counts only the shown groups, so a hidden one leaves no gap. For the file document
        // without a screen, Cockpit has number 0, Parameter 1, Lookup table 2, Actual values 3 and
        // Error 4, while Control and Oscilloscope have 0 again.
        int expectedNumber = 0;
        for (size_t i = 0; i < std::size(kAllGroups); ++i) {
            const int number = panel->GetItemNumber(kAllGroups[i]);
            EXPECT_EQ(number != 0, c.shown[i]) << kAllGroups[i];
            // Shown groups are numbered in table order.
            if (number) {
                EXPECT_EQ(number, ++expectedNumber);
            }
        }
    }
}

TEST_F(TaskBarPanelTest, ExpandingAGroupAsksForItsPage)
{
    // Level 3, a device port, a screen and the lookup-table kind together meet the conditions in
    // the case table above, so each page below has a group to click.
    SetAccessLevel(3);
    lmtest::TestFamilyDocument* doc = NewDocument(true);
    GiveScreen(doc);
    doc->answers.kindGD = true;
    TaskBarPanel* panel = MakePanel(doc);
    lmtest::SaveScreenshot(frame, wxT("taskbarpanel_collapsed"));

    const struct {
        Group group;
        const wchar_t* command;
    } pages[] = {
        {TaskBarPanel::kCockpitId, L"cockpit()"},
        // The heading shows the whole list until a group is picked.
        {TaskBarPanel::kParameterId, L"parameterpanel(-1)"},
        {TaskBarPanel::kLookupTableId, L"lookuptable()"},
        {TaskBarPanel::kActualValuesId, L"actualvaluespanel()"},
        {TaskBarPanel::kErrorId, L"errorpanel()"},
        {TaskBarPanel::kControlId, L"controlpanel()"},
        {TaskBarPanel::kOscilloscopeId, L"scopepanel()"},
    };
    for (const auto& page : pages) {
        ClickCaption(panel, page.group);
        // Exactly one command is expected although the click also closes the group expanded before
        // it: switching groups must not post "emptypanel()" in between.
        EXPECT_EQ(Flush(), std::vector<wxString>{page.command}) << page.group;
    }
    // Collapsing the last expanded group leaves none: the empty page.
    ClickCaption(panel, TaskBarPanel::kOscilloscopeId);
    EXPECT_EQ(Flush(), std::vector<wxString>{wxT("emptypanel()")});
}

TEST_F(TaskBarPanelTest, OscilloscopeAndParameterExpandedByTheFrame)
{
    TaskBarPanel* panel = MakePanel(NewDocument(true));
    // The frame shows the oscilloscope page itself: no page command.
    panel->ExpandOscilloscope(true);
    EXPECT_TRUE(Flush().empty());
    EXPECT_EQ(panel->GetTaskBar()->GetExpandedItem(), panel->GetItemNumber(TaskBarPanel::kOscilloscopeId));
    // Collapsing from code does post a command, unlike expanding, since no page is left to show.
    panel->ExpandOscilloscope(false);
    EXPECT_EQ(Flush(), std::vector<wxString>{wxT("emptypanel()")});

    panel->ExpandParameter();
    EXPECT_TRUE(Flush().empty());
    EXPECT_EQ(panel->GetTaskBar()->GetExpandedItem(), panel->GetItemNumber(TaskBarPanel::kParameterId));
    // Already the expanded one: nothing changes.
    panel->ExpandParameter();
    EXPECT_TRUE(Flush().empty());
    EXPECT_TRUE(panel->GetParameterGroup()->IsExpanded());
}

TEST_F(TaskBarPanelTest, ParameterEntriesOpenTheirGroupsPage)
{
    lmtest::TestFamilyDocument* doc = NewDocument(true);
    TaskBarPanel* panel = MakePanel(doc);
    // "All parameters" comes first, then the groups in ascending order.
    EXPECT_EQ(panel->GetEntryGroups(), (std::vector<int32_t>{-1, 1, 5}));
    ClickCaption(panel, TaskBarPanel::kParameterId);
    // Discards the "parameterpanel(-1)" of the caption click, so that the next Flush holds only
    // the command of the clicked entry.
    Flush();
    lmx::TaskBarItemGroup* group = panel->GetParameterGroup();
    lmtest::SaveScreenshot(frame, wxT("taskbarpanel_parameter"));

    // Hit rectangles go by position, commands by group number: position 2 in {-1, 1, 5} is group
    // 5, so the click must post "parameterpanel(5)" and not 2.
    const wxRect motor = group->GetEntryHitRect(2);
    ASSERT_FALSE(motor.IsEmpty());
    Click(group, wxPoint(motor.x + motor.width / 2, motor.y + motor.height / 2));
    EXPECT_EQ(Flush(), std::vector<wxString>{wxT("parameterpanel(5)")});
    const wxRect all = group->GetEntryHitRect(0);
    Click(group, wxPoint(all.x + all.width / 2, all.y + all.height / 2));
    EXPECT_EQ(Flush(), std::vector<wxString>{wxT("parameterpanel(-1)")});
}

TEST_F(TaskBarPanelTest, EntriesFollowTheDocumentsGroups)
{
    lmtest::TestFamilyDocument* doc = NewDocument(true);
    TaskBarPanel* panel = MakePanel(doc);
    // Asks the panel for the group at each call instead of keeping a pointer across the updates
    // below.
    const auto entryCount = [&] { return panel->GetParameterGroup()->GetEntryCount(); };
    ASSERT_EQ(entryCount(), 3u);

    // A new read: group 5 is gone, group 7 is new and group 1 has a new name.
    doc->GetParameterVector()->Remove(0x20002);
    AddFilterParameter(*doc, 0x20003, 7);
    AddFilterParameter(*doc, 0x20004, 9);
    doc->Templates().groupNames = {{1, wxT("Basic settings")}, {7, wxT("Inputs")}, {9, wxT("Outputs")}};
    // The parameters and names were changed directly in the document; this notification is what
    // makes the panel compare its entries with them. Position 2 goes from group 5 to 7, and group
    // 9 is added as a fourth entry.
    doc->NotifyParameterChanged(InverterDocument::kIdDataSetsChanged);
    lmtest::Settle();
    EXPECT_EQ(panel->GetEntryGroups(), (std::vector<int32_t>{-1, 1, 7, 9}));
    EXPECT_EQ(entryCount(), 4u);
    const std::vector<wxString> texts = EntryTexts(panel);
    EXPECT_NE(std::find(texts.begin(), texts.end(), wxT("Basic settings")), texts.end());
    // The old label must be gone as well, which shows that position 2 took the new group's name
    // and not just its number.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), wxT("Motor")), texts.end());

    // Surplus entries go from the end; a renamed group follows 0x1000A.
    doc->GetParameterVector()->Remove(0x20003);
    doc->GetParameterVector()->Remove(0x20004);
    doc->Templates().groupNames = {{1, wxT("Settings")}};
    doc->NotifyParameterChanged(InverterDocument::kIdGroupsChanged);
    lmtest::Settle();
    EXPECT_EQ(panel->GetEntryGroups(), (std::vector<int32_t>{-1, 1}));
    EXPECT_EQ(entryCount(), 2u);
    EXPECT_EQ(EntryTexts(panel).back(), wxT("Settings"));
}

TEST_F(TaskBarPanelTest, TooManyGroupsAreReportedOnce)
{
    lmtest::TestFamilyDocument* doc = NewDocument(true);
    // With "All parameters" these are 102 choices: one more than there are entries.
    for (int32_t group = 1; group <= 101; ++group)
        AddFilterParameter(*doc, 0x20100 + static_cast<lmx::ParameterId>(group), group);
    // Has to exist before the panel, because the message already appears while the panel is being
    // built.
    lmtest::MessageRecorder recorder;
    TaskBarPanel* panel = MakePanel(doc);
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(recorder.LastMessage(), wxT("E1201 Parameter group 101 too high!"));
    // "All parameters" takes position 0 and groups 1 to 100 the other hundred, which makes 101
    // entries; group 101 is the first without a place.
    EXPECT_EQ(panel->GetEntryGroups().size(), static_cast<size_t>(TaskBarPanel::kMaxEntries));
    EXPECT_EQ(panel->GetParameterGroup()->GetEntryCount(), static_cast<size_t>(TaskBarPanel::kMaxEntries));

    // Every later read finds the same group too many: no box again.
    for (int read = 0; read < 2; ++read) {
        doc->NotifyParameterChanged(InverterDocument::kIdDataSetsChanged);
        lmtest::Settle();
    }
    EXPECT_EQ(recorder.Count(), 1u);
    // Another group that does not fit is another cause: it is shown once as well.
    doc->GetParameterVector()->Remove(0x20100 + 101);
    // The number of choices is 102 again, but the one left over is now group 150. The message
    // names the filter group, not the parameter id.
    AddFilterParameter(*doc, 0x20100 + 102, 150);
    for (int read = 0; read < 2; ++read) {
        doc->NotifyParameterChanged(InverterDocument::kIdDataSetsChanged);
        lmtest::Settle();
    }
    ASSERT_EQ(recorder.Count(), 2u);
    EXPECT_EQ(recorder.LastMessage(), wxT("E1201 Parameter group 150 too high!"));
}

TEST_F(TaskBarPanelTest, GroupPictures)
{
    // A resources folder with the default picture, one unreadable group picture and none for group 1.
    lmtest::TempDir resources;
    wxCopyFile(wxString::FromUTF8(lmtest::SourceResourcesDir()) + wxT("/parameter.png"),
               wxString::FromUTF8(resources.File("parameter.png")));
    wxFFile(wxString::FromUTF8(resources.File("group5.png")), wxT("w")).Write(wxT("not a picture"));
    // Replaces the folder from SetUp and must come before MakePanel, since the pictures are loaded
    // during construction.
    lmx::SetResourcesDir(wxString::FromUTF8(resources.Path()));

    lmtest::MessageRecorder recorder;
    TaskBarPanel* panel = MakePanel(NewDocument(true));
    // One message for two groups: the missing picture of group 1 is accepted silently, and only
    // the file that exists but cannot be read is reported.
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_TRUE(recorder.LastMessage().StartsWith(wxT("E1102 Tool 'group5'"))) << recorder.LastMessage();
    EXPECT_TRUE(recorder.LastMessage().EndsWith(wxString::FromUTF8(resources.File("group5.png")) + wxT("'!")));
    // The entry is there all the same, with the default picture.
    EXPECT_EQ(panel->GetParameterGroup()->GetEntryCount(), 3u);
}

TEST_F(TaskBarPanelTest, TheScopePanelDocksOnceAndADetachedPanelListensNoMore)
{
    lmtest::TestFamilyDocument* doc = NewDocument(true);
    auto* panel = new TaskBarPanel(doc, frame);
    EXPECT_TRUE(wxClassInfo::FindClass(wxT("TaskBarPanel")) != nullptr);
    EXPECT_EQ(panel->GetBackgroundColour(), wxColour(199, 203, 209));
    // Looks for the panel among the document's registered listeners, so that the test sees the
    // registration itself and not only its effects.
    const auto listensTo = [&] {
        return std::any_of(doc->GetListeners().begin(), doc->GetListeners().end(),
                           [&](const InverterDocument::Listener& l) { return l.handler == panel; });
    };
    EXPECT_TRUE(listensTo());

    auto* scope = new wxPanel(panel, wxID_ANY, wxDefaultPosition, wxSize(180, 90));
    // Measured before docking, so that the check below can show the best height growing by at
    // least the scope panel's 90 pixels.
    const wxSize before = panel->GetBestSize();
    EXPECT_TRUE(panel->AttachScopePanel(scope));
    EXPECT_FALSE(panel->AttachScopePanel(scope));
    EXPECT_GE(panel->GetBestSize().y, before.y + 90);
    EXPECT_TRUE(panel->DetachScopePanel(true));
    EXPECT_FALSE(panel->DetachScopePanel(true));
    EXPECT_EQ(panel->GetScopePanel(), nullptr);

    // Without its document the panel no longer follows it: a change of data sets
    // neither reaches it nor rebuilds its groups.
    ASSERT_NE(panel->GetParameterGroup(), nullptr);
    const size_t entries = panel->GetParameterGroup()->GetEntryCount();
    // The document lives on after this, so the panel has to take its own entry out of the listener
    // list; the notification below is sent only after that was checked.
    panel->DetachDocument();
    EXPECT_FALSE(listensTo());
    doc->NotifyParameterChanged(InverterDocument::kIdDataSetsChanged);
    lmtest::Settle();
    EXPECT_EQ(panel->GetParameterGroup()->GetEntryCount(), entries);
}

} // namespace
