/*
 * Fills the task bar pane for one drive document and turns clicks on its headings and entries into
 * page commands posted to the outermost top-level window. A fixed table of groups is tested
 * against what the document offers, and m_groups keeps one slot per table row, with number 0 for a
 * group left out. Document notifications only renew the Parameter entries; the set of headings
 * stays as it was built. m_lastExpanded records the heading last acted on, so that an expansion
 * made by code posts no page command. An attached scope panel shares the pane's sizer, and the
 * pane is fitted again when it comes or goes.
 */
#include "src/shell/panes/taskbarpanel.h"

#include "src/base/appservices.h"
#include "src/base/brandtexts.h"
#include "src/comm/invertercommand.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/panelresources.h"
#include "src/kit/resourcepicture.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/panes/sidepane.h"

#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxscrollpane.h"
#include "common.wx/lmxtaskbar.h"
#include "common.wx/lmxvaluetable.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/aui/framemanager.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(TaskBarPanel, wxScrolledWindow);

namespace {

// Below this access level a drive of the vendor "kessa" offers no manual control here.
constexpr int kKessaControlLevel = 3;
// Has to stay in lower case, because OffersControl lowers the brand's text before comparing.
const wxChar* const kKessaVendor = wxT("kessa");
const wxChar* const kDefaultEntryPicture = wxT("parameter.png");
// The user may make the pane this small again after it was fitted.
const wxSize kSmallestPane(100, 100);

struct GroupRow {
    TaskBarPanel::GroupId id;
    const lmx::ResText* caption;
    // The page command posted when the group becomes the expanded one.
    const wchar_t* command;
};

// The Parameter heading shows the whole list until one of its groups is picked.
constexpr int kWholeList = InverterDocument::kAllParameters;

// The order counts: AddGroups fills m_groups row by row, and OnGroupChanged uses a slot's index to
// find its row here.
const GroupRow kGroupRows[] = {
    {TaskBarPanel::kCockpitId, &paneltext::TaskBarCockpit, TextCommand::kCockpit},
    {TaskBarPanel::kParameterId, &paneltext::TaskBarParameter, TextCommand::kParameterPanel},
    {TaskBarPanel::kLookupTableId, &paneltext::TaskBarLookupTable, TextCommand::kLookupTable},
    {TaskBarPanel::kActualValuesId, &paneltext::TaskBarActualValues, TextCommand::kActualValuesPanel},
    {TaskBarPanel::kErrorId, &paneltext::TaskBarError, TextCommand::kErrorPanel},
    {TaskBarPanel::kControlId, &paneltext::TaskBarControl, TextCommand::kControlPanel},
    {TaskBarPanel::kOscilloscopeId, &paneltext::TaskBarOscilloscope, TextCommand::kScopePanel},
};

const wxColour& PaneColour()
{
    static const wxColour colour(199, 203, 209);
    return colour;
}

// The screen the drive's document opened with, so the user can return to it.
bool HasCockpitScreen(const InverterDocument& document)
{
    // A path without a file name, such as a bare folder, counts as no screen.
    return !document.GetSchematicFile().GetFullName().empty();
}

// For the named vendor level 2 hides the Control group and level 3 shows it; other vendors pass at
// any level. The level is read while the groups are built, so a later change leaves an existing
// pane as it is.
bool OffersControl()
{
    return brand::Text(brand::kVendor).Lower() != kKessaVendor || GetAccessLevel() >= kKessaControlLevel;
}

// The task bar is made only for a document; without it the main frame has no pane.
const bool g_registered = [] {
    // Registration happens as this constant is initialised, during the program's static set-up;
    // the bool only gives the call a place to run.
    MainFrame::RegisterTaskBarMaker([](MainFrame* frame, InverterDocument* document) -> wxWindow* {
        return document ? new TaskBarPanel(document, frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxT("TaskBar"))
                        : nullptr;
    });
    return true;
}();

} // namespace

// The dynamic class macro needs this constructor. It builds no content, so methods have to test
// the task bar, sizer and document before using them.
TaskBarPanel::TaskBarPanel() = default;

TaskBarPanel::TaskBarPanel(InverterDocument* document, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, const wxString& name)
    : wxScrolledWindow(parent, id, pos, size, wxTAB_TRAVERSAL | wxVSCROLL, name), m_document(document)
{
    SetBackgroundColour(PaneColour());
    // The oscilloscope's control panel reaches below the pane: its scroll bar shows that.
    lmx::KeepScrollBarsShown(this);
    // Both ends belong to the range, so the group ids have to lie between these two. The entry
    // range must not overlap it: neither handler skips the event, so only one of them would run.
    Bind(wxEVT_MENU, &TaskBarPanel::OnGroupChanged, this, kCockpitId, kOscilloscopeId);
    Bind(wxEVT_MENU, &TaskBarPanel::OnEntry, this, kFirstEntryId, kLastEntryId);
    Bind(wxEVT_TEXT_ENTER, &TaskBarPanel::OnNotification, this, kNotificationId);
    // The content comes before the listeners, so a notification finds the Parameter group in
    // place.
    BuildContent();
    if (m_document) {
        m_document->RegisterListener(this, kNotificationId, InverterDocument::kIdDataSetsChanged);
        m_document->RegisterListener(this, kNotificationId, InverterDocument::kIdGroupsChanged);
    }
}

TaskBarPanel::~TaskBarPanel()
{
    // Null after DetachDocument, which has then removed the listener already.
    if (m_document)
        m_document->UnregisterListener(this);
}

void TaskBarPanel::BuildContent()
{
    SetScrollRate(0, 20);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_taskBar = new lmx::TaskBar(this);
    m_taskBar->SetBackgroundColour(PaneColour());
    sizer->Add(m_taskBar, 0, wxEXPAND);
    // Takes the spare height below the bar. AttachScopePanel relies on this order: it inserts at
    // index 1, between the bar and this spacer.
    sizer->AddStretchSpacer();
    AddGroups();
    // Taken after AddGroups, so that the minimum size counts the groups.
    if (m_taskBar->GetSizer())
        m_taskBar->GetSizer()->SetSizeHints(m_taskBar);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
}

bool TaskBarPanel::IsGroupShown(GroupId id) const
{
    if (!m_document)
        return false;
    switch (id) {
    case kCockpitId:
        // Every document that opened on a screen can return to it, a file's too.
        return HasCockpitScreen(*m_document);
    case kParameterId:
        return m_document->HasParameters();
    case kLookupTableId:
        return m_document->HasLookupTable() && (m_document->IsKindGD() || m_document->IsKindGDS());
    case kActualValuesId:
        return m_document->HasActualValues();
    case kErrorId:
        return m_document->HasErrorHistory();
    case kControlId:
        return m_document->HasDevicePort() && m_document->HasControl() && OffersControl();
    case kOscilloscopeId:
        return m_document->HasOscilloscope() && m_document->HasParameters();
    }
    return false;
}

void TaskBarPanel::AddGroups()
{
    for (const GroupRow& row : kGroupRows) {
        // A group left out still gets a slot, which keeps the indexes equal to those of
        // kGroupRows. Without a lookup table, slot 2 holds number 0 and Actual values stays at
        // index 3.
        const int number = IsGroupShown(row.id) ? m_taskBar->AddItem(row.id, wxT("group"), row.caption->GetText()) : 0;
        m_groups.push_back({row.id, number});
        // The slot must be stored first, since the renewal finds the group through m_groups.
        if (row.id == kParameterId)
            RenewParameterEntries();
    }
}

// 0 means either a group left out or an unknown id, so callers need a single test.
int TaskBarPanel::GetItemNumber(GroupId id) const
{
    for (const GroupSlot& slot : m_groups)
        if (slot.id == id)
            return slot.number;
    return 0;
}

// Null when the group is left out or the item found is of another class.
lmx::TaskBarItemGroup* TaskBarPanel::GetParameterGroup() const
{
    const int number = GetItemNumber(kParameterId);
    return number && m_taskBar ? wxDynamicCast(m_taskBar->FindItem(number), lmx::TaskBarItemGroup) : nullptr;
}

// Every read finds the same group again: each is shown once, then only logged.
void TaskBarPanel::ReportGroupTooHigh(int32_t filterGroup)
{
    const wxString text = FindApplicationText(wxT("E1201"))->Format(wxString::Format(wxT("%d"), filterGroup));
    if (m_groupsReportedTooHigh.insert(filterGroup).second)
        lmx::ShowErrorMessage(this, text);
    else
        wxLogDebug(wxT("%s"), text);
}

// Updates the entries in place by position: entry i has the command id kFirstEntryId + i and
// stands for m_entryGroups[i]. With groups 1, 2, 5 shown and choices 1, 3 read, entry 0 gets its
// text again, entry 1 becomes group 3 and entry 2 is removed.
void TaskBarPanel::RenewParameterEntries()
{
    lmx::TaskBarItemGroup* group = GetParameterGroup();
    if (!group || !m_document)
        return;
    const lmx::ValueTable choices(m_document->GetFilterGroupChoices(false, false));
    const wxBitmap defaultPicture = LoadResourcePicture(this, kDefaultEntryPicture, true);
    size_t i = 0;
    for (; i < choices.GetCount(); ++i) {
        const int32_t filterGroup = choices.GetValue(i);
        // OnEntry accepts no index from kMaxEntries on. The break leaves i at that limit, so one
        // run reports just the first group that does not fit, and the trimming below keeps the
        // entries before it.
        if (i >= static_cast<size_t>(kMaxEntries)) {
            ReportGroupTooHigh(filterGroup);
            break;
        }
        const wxString text = choices.GetTextAt(i, wxString());
        const int index = static_cast<int>(i);
        if (i < m_entryGroups.size()) {
            group->SetEntryText(index, text);
            // The text can change under the same group number and is set each time; the picture
            // file depends on the number alone.
            if (m_entryGroups[i] != filterGroup) {
                m_entryGroups[i] = filterGroup;
                const wxBitmap picture =
                    LoadResourcePicture(this, InverterDocument::GetFilterGroupIconFile(filterGroup), false);
                if (picture.IsOk())
                    group->SetEntryBitmap(index, picture);
            }
            continue;
        }
        m_entryGroups.push_back(filterGroup);
        const wxBitmap picture = LoadResourcePicture(this, InverterDocument::GetFilterGroupIconFile(filterGroup), false);
        group->AddEntry(kFirstEntryId + index, text, picture.IsOk() ? picture : defaultPicture);
    }
    // Only entries beyond the choices go; with E1201 the list was cut there, too.
    while (m_entryGroups.size() > i) {
        // Going from the end leaves the positions and command ids of the remaining entries
        // unchanged. Both lists must shrink together.
        group->RemoveEntry(m_entryGroups.size() - 1);
        m_entryGroups.pop_back();
    }
}

void TaskBarPanel::Relayout()
{
    if (wxSizer* sizer = GetSizer()) {
        sizer->Layout();
        // The scroll range follows the virtual size, so it has to be renewed when entries or the
        // scope panel change the content's height.
        SetVirtualSize(sizer->GetMinSize());
    }
    AdjustScrollbars();
    Refresh();
    if (wxWindow* parent = GetParent())
        parent->Refresh();
}

void TaskBarPanel::PostPageCommand(const wxString& command)
{
    // Posting queues the command, so the page changes after the current event handler has
    // returned.
    if (wxWindow* top = lmx::GetOutermostTopLevel(this))
        wxPostEvent(top, lmxCommandEvent(command));
}

void TaskBarPanel::OnGroupChanged(wxCommandEvent&)
{
    if (!m_taskBar)
        return;
    const int expanded = m_taskBar->GetExpandedItem();
    if (expanded == m_lastExpanded)
        return;
    Relayout();
    // Paints the new state of the bar at once, ahead of the queued page command.
    Update();
    // Stays the command when no group matches, as after the user collapsed the open heading.
    wxString command = MakeTextCommandNoArgument(TextCommand::kEmptyPanel);
    for (size_t i = 0; i < m_groups.size(); ++i) {
        // Groups left out all carry 0 and must not match an expanded number of 0.
        if (m_groups[i].number == 0 || m_groups[i].number != expanded)
            continue;
        const GroupRow& row = kGroupRows[i];
        command = row.id == kParameterId ? MakeTextCommand(row.command, kWholeList)
                                         : MakeTextCommandNoArgument(row.command);
    }
    PostPageCommand(command);
    m_lastExpanded = expanded;
}

void TaskBarPanel::OnEntry(wxCommandEvent& event)
{
    const int i = event.GetId() - kFirstEntryId;
    // The entry list can shrink between renewals, so the index is checked against its present size
    // as well as the fixed limit.
    if (i < 0 || i >= kMaxEntries || static_cast<size_t>(i) >= m_entryGroups.size())
        return;
    PostPageCommand(MakeTextCommand(TextCommand::kParameterPanel, m_entryGroups[static_cast<size_t>(i)]));
}

void TaskBarPanel::OnNotification(wxCommandEvent& event)
{
    const auto id = static_cast<lmx::ParameterId>(event.GetInt());
    if (id != InverterDocument::kIdDataSetsChanged && id != InverterDocument::kIdGroupsChanged)
        return;
    // Either id leads to the same full renewal; the layout follows because the number of entries
    // may have changed.
    RenewParameterEntries();
    Relayout();
}

void TaskBarPanel::ExpandOscilloscope(bool expand)
{
    const int number = GetItemNumber(kOscilloscopeId);
    if (!m_taskBar || !number)
        return;
    if (expand) {
        // Noted before the expansion, so that a group event it raises finds no change in
        // OnGroupChanged and posts nothing. The collapse below leaves the note alone, so an event
        // from it does count as a change.
        m_lastExpanded = number;
        m_taskBar->ExpandItem(number);
    } else {
        m_taskBar->CollapseItem(number);
    }
}

void TaskBarPanel::ExpandParameter()
{
    const int number = GetItemNumber(kParameterId);
    // Does nothing when Parameter is already the noted group; otherwise the note goes first, as in
    // ExpandOscilloscope.
    if (!m_taskBar || !number || m_lastExpanded == number)
        return;
    m_lastExpanded = number;
    m_taskBar->ExpandItem(number);
}

// Holds one panel at a time: a second is refused until DetachScopePanel has run. That method
// destroys the panel, so the caller must not do so after a success.
bool TaskBarPanel::AttachScopePanel(wxWindow* panel)
{
    wxSizer* sizer = GetSizer();
    if (m_scopePanel || !sizer || !panel)
        return false;
    m_scopePanel = panel;
    sizer->Insert(1, panel, 0, wxEXPAND | wxLEFT | wxTOP, 10);
    // A hidden window takes no room in the sizer: the pane is fitted to the panel shown.
    panel->Show();
    Relayout();
    AdjustPaneSize();
    return true;
}

bool TaskBarPanel::DetachScopePanel(bool relayout)
{
    wxSizer* sizer = GetSizer();
    if (!m_scopePanel || !sizer)
        return false;
    sizer->Detach(m_scopePanel);
    m_scopePanel->Destroy();
    // Cleared before the refit, because DoGetBestSize would otherwise still count the panel; it
    // also lets a new one be attached.
    m_scopePanel = nullptr;
    if (relayout) {
        Relayout();
        // The pane gives back the width the control panel took.
        RefitSidePaneToContent(this, kSmallestPane);
    }
    return true;
}

// The listener is removed while the pointer is still set. A notification handled later finds no
// document and leaves the entries alone, and a second call has nothing left to do.
void TaskBarPanel::DetachDocument()
{
    if (m_document)
        m_document->UnregisterListener(this);
    DetachScopePanel(false);
    m_document = nullptr;
}

void TaskBarPanel::AdjustPaneSize()
{
    FitSidePaneToContent(this, kSmallestPane);
}

// Bar and scope panel are stacked, so the wider one sets the width and the heights add up: a bar
// of 180 x 400 and a panel of 220 x 300 with a scroll bar of 17 give 237 x 700.
// RefitSidePaneToContent uses this as the least size when the pane shrinks.
wxSize TaskBarPanel::DoGetBestSize() const
{
    if (!m_taskBar)
        return wxScrolledWindow::DoGetBestSize();
    wxSize best = m_taskBar->GetBestSize();
    if (m_scopePanel) {
        const wxSize scope = m_scopePanel->GetBestSize();
        best.x = std::max(best.x, scope.x);
        best.y += scope.y;
    }
    best.x += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    return best;
}
