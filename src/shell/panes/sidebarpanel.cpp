/*
 * Keeps a scrollable bar of value displays for one document, which the user can rearrange and
 * record to a text file. The displays live in m_items and, at the same indexes, at the front of
 * m_itemsSizer; the log button and error display follow and are not in m_items. The list is stored
 * in the window settings and reloaded when the window's name changes. Drags pass from
 * ZSPDropTarget to DragOver, then to DropId or EndDrag, sharing m_dropIndex and m_dragSourceIndex.
 * OnNotification rebuilds displays or writes log lines. While m_logging is set, the user's changes
 * to the list are refused.
 */
#include "src/shell/panes/sidebarpanel.h"

#include "src/base/appservices.h"
#include "src/cockpit/controlitem.h"
#include "src/cockpit/controlitemfactory.h"
#include "src/comm/invertercommand.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/inverterdocviewframe.h"
#include "src/kit/panelresources.h"
#include "src/scope/oscilloscopecontrolpanelonline.h"
#include "src/shell/panes/sidepane.h"

#include "common.wx/lmxfiledialog.h"
#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxdragdata.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxnumberformat.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxpopupmenu.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwildcards.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/aui/framemanager.h>
#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

const wxChar* const kDefaultName = wxT("SideBar");
const wxChar* const kItemName = wxT("ControlItem");
const wxChar* const kCountKey = wxT("NumberOfParameterControls");
// The number is the item's position in the list, counted from 0, so the stored order is the shown
// order.
const wxChar* const kIdKey = wxT("ParameterId %d");
const wxChar* const kLogPathKey = wxT("LogPath");
const wxChar* const kLogFilterKey = wxT("LogFilter");
const wxColour kBackground(199, 203, 209);
// Its notification makes OnNotification write one log line, so this id sets the pace of the log.
constexpr lmx::ParameterId kCycleEndId = 0x10002;
constexpr lmx::ParameterId kAllChangedId = 0x10009;
constexpr lmx::ParameterId kErrorWordId = 0x70077;
constexpr lmx::ParameterId kFirstErrorWordId = 0x70075;
constexpr lmx::ParameterId kDeviceTypeId = 0x50020;
constexpr lmx::ParameterId kSecondFamilyDefaultId = 0x70101;
// Groups are the upper part of an id, as GroupOf returns it. RefreshItems rebuilds the displays of
// this group and the next one.
constexpr unsigned kParameterGroup = 2;
constexpr unsigned kSecondDataSetGroup = 0x10;
constexpr int kMinAccessLevelForLog = 3;
constexpr int kBorder = 10;
constexpr int kScrollRate = 10;
// The pane can always be made smaller than the items want.
const wxSize kPaneMinSize(100, 100);
// The placeholder that shows where a dragged value will land.
constexpr int kPlaceholderHeight = 24;
// File types of the log, in the order of the "LogFilter" index.
constexpr int kExcelTabFilter = 0;

// Holds the replaceable file chooser. It is empty until SetLogFileChooser is called, and ToggleLog
// then uses RunFileDialog.
sidebar::LogFileChooser& Chooser()
{
    static sidebar::LogFileChooser chooser;
    return chooser;
}

// Writes path and filterIndex only after OK, so on cancel the caller's values stay as they were.
bool RunFileDialog(wxWindow* parent, const sidebar::LogFileRequest& request, wxString& path, int& filterIndex)
{
    wxFileDialog dialog(parent, request.title, request.folder, wxString(), request.wildcard,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
    dialog.SetFilterIndex(request.filterIndex);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    filterIndex = dialog.GetFilterIndex();
    return true;
}

lmx::PropertyMap SideBarAttributes()
{
    lmx::PropertyMap attributes;
    attributes.Set(wxT("layout"), lm::Variant(std::wstring(L"sidebar")), lmx::PropertyMap::SetMode::AssignOrCreate);
    return attributes;
}

// Drops the low 16 bits: 0x70077 gives 7 and 0x60049 gives 6.
unsigned GroupOf(lmx::ParameterId id)
{
    return id >> 16;
}

// Falls back to the key itself if the text is not found, so the user still sees which message was
// meant.
wxString ApplicationMessage(const wxString& key, const wxString& argument = wxString())
{
    const lmx::ResText* text = FindApplicationText(key);
    return text ? text->Format(argument) : key;
}

} // namespace

namespace sidebar {

// An empty chooser brings the normal file dialog back.
void SetLogFileChooser(LogFileChooser chooser)
{
    Chooser() = std::move(chooser);
}

const std::vector<lmx::ParameterId>& FirstFamilyDefaultIds()
{
    static const std::vector<lmx::ParameterId> ids{0x30005, 0x30001, 0x60049, 0x6004A, 0x6004B};
    return ids;
}

} // namespace sidebar

// ---- The drop target ----

ZSPDropTarget::ZSPDropTarget(SideBarPanel* sideBar)
    : wxDropTarget(new lmx::DataObjectZSPNativeID()), m_sideBar(sideBar)
{
}

wxDragResult ZSPDropTarget::OnEnter(wxCoord x, wxCoord y, wxDragResult def)
{
    // Entering is handled like moving, because DragOver sets up its own state when no drag is
    // under way.
    return OnDragOver(x, y, def);
}

wxDragResult ZSPDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult def)
{
    return m_sideBar->DragOver(x, y, def);
}

void ZSPDropTarget::OnLeave()
{
    // The drag may go on elsewhere, so the list is put back as it was before the pointer came in.
    m_sideBar->EndDrag(true);
}

wxDragResult ZSPDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult def)
{
    // wxWidgets fills the data object only in GetData, so the id must not be read before it
    // succeeds.
    if (!GetData())
        return wxDragNone;
    const auto* data = static_cast<lmx::DataObjectZSPNativeID*>(GetDataObject());
    return m_sideBar->DropId(data->GetId(), x, y, def);
}

// ---- The side bar ----

wxIMPLEMENT_DYNAMIC_CLASS(SideBarPanel, wxPanel);

// The move commands are caught as a range, so their ids must stay in sequence from MoveUpId to
// MoveBottomId, with RemoveId outside it. Items dropped outside are caught for any id, because
// that event's id carries the value id.
wxBEGIN_EVENT_TABLE(SideBarPanel, wxPanel)
    EVT_CONTEXT_MENU(SideBarPanel::OnContextMenu)
    EVT_MENU_RANGE(SideBarPanel::MoveUpId, SideBarPanel::MoveBottomId, SideBarPanel::OnMoveCommand)
    EVT_MENU(SideBarPanel::RemoveId, SideBarPanel::OnRemove)
    EVT_TEXT_ENTER(SideBarPanel::NotificationId, SideBarPanel::OnNotification)
    EVT_BUTTON(SideBarPanel::LogButtonId, SideBarPanel::OnLogButton)
    EVT_MOUSE_EVENTS(SideBarPanel::OnMouse)
    EVT_COMMAND(wxID_ANY, cockpitEVT_ITEM_DROPPED_OUTSIDE, SideBarPanel::OnItemDroppedOutside)
wxEND_EVENT_TABLE()

SideBarPanel::SideBarPanel() = default;

SideBarPanel::SideBarPanel(InverterDocument* doc, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, const wxString& name)
    : m_document(doc)
{
    // Creating names the window; that is not yet a change of item list.
    m_building = true;
    // Hiding before Create makes wxWidgets create the window hidden, so it is not seen while still
    // being filled.
    Hide();
    Create(parent, id, pos, size, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, name);
    SetBackgroundColour(kBackground);
    wxWindow::SetName(kDefaultName);
    // The sizer must exist before LoadSettings, since AddParameter refuses to add anything without
    // it.
    if (m_document)
        BuildContent();
    LoadSettings();
    if (m_itemsSizer)
        m_itemsSizer->Layout();
    if (m_errorItem)
        m_errorItem->Layout();
    // From here on a new name swaps the list, and AddParameter does its own layout.
    m_building = false;
    SetToolTip(paneltext::SideBarHelp.GetText());
    // The window takes ownership of the drop target and deletes it when another one is set.
    SetDropTarget(new ZSPDropTarget(this));
    if (m_document)
        m_document->RegisterListener(this, NotificationId, kAllChangedId);
}

// If DetachDocument ran before, m_document is null and the list has already been saved there.
SideBarPanel::~SideBarPanel()
{
    if (m_document) {
        m_document->UnregisterListener(this);
        SaveSettings();
    }
    // The file is closed directly, because CloseLog would also set a new drop target and rebuild
    // displays in a window that is going away.
    m_logging = false;
    m_logFile.Close();
}

// Sets up what follows the displays: the optional log button, a spacer and the optional error
// display. Later displays are inserted in front of these.
void SideBarPanel::BuildContent()
{
    m_itemsSizer = new wxBoxSizer(wxVERTICAL);
    // Logging needs a device port and a high enough access level. Without the button m_logButton
    // stays null, which its users check.
    if (m_document->HasDevicePort() && GetAccessLevel() >= kMinAccessLevelForLog) {
        m_logButton = new wxButton(this, LogButtonId, paneltext::StartLog.GetText(), wxDefaultPosition,
                                   wxDefaultSize, 0, wxDefaultValidator, wxT("button"));
        m_itemsSizer->Add(m_logButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
        // Stays off until EnableLogButton finds a selectable item, since a log would otherwise
        // have no value columns.
        m_logButton->Disable();
    }
    m_itemsSizer->AddStretchSpacer();
    AddErrorItem();
    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    outer->Add(m_itemsSizer);
    outer->AddStretchSpacer();
    SetSizer(outer);
    SetScrollRate(kScrollRate, kScrollRate);
    SetVirtualSize(outer->GetMinSize());
}

// Adds the error display if there is a device port, or if a file document holds a non-zero value
// in either error word. It stays out of m_items, so it can be neither moved, removed nor stored
// with the list.
void SideBarPanel::AddErrorItem()
{
    const bool errorsInFile = m_document->GetPropertyULong(kFirstErrorWordId, lmx::kKeyValue, 0) != 0 ||
                              m_document->GetPropertyULong(kErrorWordId, lmx::kKeyValue, 0) != 0;
    if (!m_document->HasDevicePort() && !errorsInFile)
        return;
    m_errorItem = CreateParameterControlItem(SideBarAttributes(), this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                             0, kItemName, kErrorWordId, m_document);
    if (!m_errorItem)
        return;
    m_itemsSizer->Add(m_errorItem, 0, wxLEFT | wxRIGHT, kBorder);
    m_itemsSizer->AddSpacer(kBorder);
}

// Keeps separate lists for separate device types by putting a prefix made from the type text
// before the keys. Dravon documents use the keys without a prefix.
wxString SideBarPanel::GetSettingsPrefix() const
{
    if (!m_document || m_document->IsDravon())
        return wxString();
    return scope::SettingsKeyPrefix(m_document->GetPropertyText(kDeviceTypeId, lmx::kKeyValue, wxString()));
}

// Zero is a valid count: a user who removed all displays gets an empty bar again, not the
// defaults.
bool SideBarPanel::IsStorableCount(int32_t count)
{
    return count >= 0 && count <= kLargestStoredCount;
}

// Restores the stored list, or adds the family's defaults if no usable count is stored. Defaults
// are meant for the standard window name alone; a bar under another name starts empty.
void SideBarPanel::LoadSettings()
{
    if (!m_document)
        return;
    const wxString prefix = GetSettingsPrefix();
    int32_t count = 0;
    if (lmx::ReadWindowSetting(this, prefix + kCountKey, count) && IsStorableCount(count)) {
        for (int32_t i = 0; i < count; ++i) {
            int32_t id = 0;
            // An entry that cannot be read is passed over and the rest still load. AddParameter
            // also drops a zero id and an id already in the list.
            if (lmx::ReadWindowSetting(this, prefix + wxString::Format(kIdKey, i), id))
                AddParameter(static_cast<lmx::ParameterId>(id));
        }
        return;
    }
    if (GetName() != kDefaultName)
        return;
    if (m_document->IsDravon()) {
        for (lmx::ParameterId id : sidebar::FirstFamilyDefaultIds())
            AddParameter(id);
    } else if (m_document->IsSolmaraStandard() || m_document->IsSolmaraE()) {
        AddParameter(kSecondFamilyDefaultId);
    }
}

// Needs both the document, for the key prefix, and the displays. It must therefore run before
// m_document is cleared or the items are destroyed.
void SideBarPanel::SaveSettings()
{
    const wxString prefix = GetSettingsPrefix();
    // Limits the count to what IsStorableCount accepts, so that a long list can be read back at
    // least in part.
    const size_t count = std::min(m_items.size(), static_cast<size_t>(kLargestStoredCount));
    lmx::WriteWindowSetting(this, prefix + kCountKey, static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        const lmx::ParameterId id = m_items[i]->GetValueId();
        if (id != 0)
            lmx::WriteWindowSetting(this, prefix + wxString::Format(kIdKey, static_cast<int>(i)),
                                    static_cast<int32_t>(id));
    }
}

// Uses the variant that can supply a dummy, while AddErrorItem uses the one without it. Callers
// still check for null.
ControlItem* SideBarPanel::MakeItem(lmx::ParameterId valueId)
{
    return CreateParameterControlItemOrDummy(SideBarAttributes(), this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                             0, kItemName, valueId, m_document);
}

// Appends a display for the value and returns whether one was added. It refuses with a message
// while logging, and silently for a zero id, a value already shown or a bar without content.
bool SideBarPanel::AddParameter(lmx::ParameterId valueId)
{
    if (m_logging) {
        lmx::ShowErrorMessage(this, GetApplicationText(wxT("E300")));
        return false;
    }
    if (valueId == 0 || FindItemByValueId(valueId) >= 0 || !m_itemsSizer)
        return false;
    ControlItem* item = MakeItem(valueId);
    if (!item)
        return false;
    InsertItem(item, static_cast<int>(m_items.size()));
    // During construction the constructor does the layout once after the whole list is loaded.
    if (!m_building) {
        UpdateLayout();
        FitPane();
    }
    EnableLogButton();
    return true;
}

// Display i sits at sizer position i, so one index serves both containers. InsertItem and TakeItem
// must change them together.
void SideBarPanel::InsertItem(ControlItem* item, int index)
{
    m_itemsSizer->Insert(static_cast<size_t>(index), item, 0, wxEXPAND);
    m_items.insert(m_items.begin() + index, item);
}

// Detach neither hides nor destroys the window, so the caller must insert the item again or call
// Destroy on it. The index is not checked here.
ControlItem* SideBarPanel::TakeItem(int index)
{
    ControlItem* item = m_items[static_cast<size_t>(index)];
    m_itemsSizer->Detach(item);
    m_items.erase(m_items.begin() + index);
    return item;
}

// Returns the index, or -1. Since AddParameter refuses duplicates, the first match is enough.
int SideBarPanel::FindItemByValueId(lmx::ParameterId valueId) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->GetValueId() == valueId)
            return static_cast<int>(i);
    }
    return -1;
}

// Looks at the height alone, so a point beside a display still finds it. A display at y 40 with
// height 20 covers 40 to 59; outside the displays the result is -1.
int SideBarPanel::FindItemAtY(int y) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        const wxRect rect = m_items[i]->GetRect();
        if (y >= rect.y && y <= rect.y + rect.height - 1)
            return static_cast<int>(i);
    }
    return -1;
}

bool SideBarPanel::HasSelectableItem() const
{
    for (ControlItem* item : m_items) {
        if (item->IsSelectable())
            return true;
    }
    return false;
}

// The search starts one above the index, so the item itself does not count.
bool SideBarPanel::HasSelectableAbove(int index) const
{
    for (int i = index - 1; i >= 0; --i) {
        if (m_items[static_cast<size_t>(i)]->IsSelectable())
            return true;
    }
    return false;
}

bool SideBarPanel::HasSelectableBelow(int index) const
{
    for (int i = index + 1; i < static_cast<int>(m_items.size()); ++i) {
        if (m_items[static_cast<size_t>(i)]->IsSelectable())
            return true;
    }
    return false;
}

void SideBarPanel::EnableLogButton()
{
    if (m_logButton)
        m_logButton->Enable(HasSelectableItem());
}

// Asks for the displayed values first and for the cycle end last, as the cycle-end notification
// triggers a log line that should follow them.
void SideBarPanel::RequestValues()
{
    for (ControlItem* item : m_items)
        item->RequestValue();
    if (m_errorItem)
        m_errorItem->RequestValue();
    if (m_document)
        m_document->RequestValue(kCycleEndId);
}

// Cuts the bar loose from a document that is going away. Saving comes first because the key prefix
// is read from the document, and the displays are cleared of it too so that none keeps the old
// pointer.
void SideBarPanel::DetachDocument()
{
    if (m_document) {
        m_document->UnregisterListener(this);
        SaveSettings();
    }
    m_document = nullptr;
    for (ControlItem* item : m_items)
        item->SetDocument(nullptr);
    if (m_errorItem)
        m_errorItem->SetDocument(nullptr);
}

void SideBarPanel::UpdateLayout()
{
    if (m_errorItem && m_errorItem->GetSizer()) {
        // Takes the error display's minimum size from its own content again, before the layout
        // that depends on it.
        m_errorItem->GetSizer()->SetSizeHints(m_errorItem);
        m_errorItem->Layout();
    }
    Layout();
    // The scroll range follows the content's minimum size, so it must be set after the list has
    // changed.
    if (GetSizer())
        SetVirtualSize(GetSizer()->GetMinSize());
    AdjustScrollbars();
    Refresh();
}

void SideBarPanel::ScrollToEnd()
{
    // The -1 leaves the horizontal position alone; the large value lies beyond the content and
    // scrolls to its end.
    Scroll(-1, 100000);
}

void SideBarPanel::FitPane()
{
    FitSidePaneToContent(this, kPaneMinSize);
}

// Changing the name swaps the whole list: save under the old name, rename, clear, load under the
// new one. During construction only the name is set, as there is no list yet to save or load.
void SideBarPanel::SetName(const wxString& name)
{
    // The list shown so far is kept under the old name before the new list comes.
    if (m_document && !m_building)
        SaveSettings();
    wxWindow::SetName(name);
    if (m_building)
        return;
    RemoveAllItems();
    EnableLogButton();
    LoadSettings();
    if (m_itemsSizer)
        m_itemsSizer->Layout();
    if (GetSizer())
        SetVirtualSize(GetSizer()->GetMinSize());
    AdjustScrollbars();
    Refresh();
}

// Takes items from the back, so the remaining indexes stay valid. The drag indexes are cleared
// with them, since they would point at destroyed items.
void SideBarPanel::RemoveAllItems()
{
    while (!m_items.empty())
        TakeItem(static_cast<int>(m_items.size()) - 1)->Destroy();
    m_dropIndex = -1;
    m_dragSourceIndex = -1;
}

// The target index counts after the item has been taken out: moving A from 0 to 2 in A, B, C gives
// B, C, A. Indexes out of range and moves to the same place do nothing.
void SideBarPanel::MoveItem(int from, int to)
{
    const int count = static_cast<int>(m_items.size());
    if (from < 0 || to < 0 || from >= count || to >= count || from == to)
        return;
    ControlItem* item = TakeItem(from);
    InsertItem(item, to);
    UpdateLayout();
    item->SetFocus();
}

void SideBarPanel::RemoveItem(int index)
{
    // An index of -1 from a failed search ends here, so callers can pass a search result on
    // directly.
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    TakeItem(index)->Destroy();
    // Forgets the selection if it now lies past the end of the shorter list.
    if (m_selectedIndex >= static_cast<int>(m_items.size()))
        m_selectedIndex = -1;
    EnableLogButton();
    UpdateLayout();
}

// Rebuilds the displays of data set parameters in place. It does nothing while logging; CloseLog
// calls it afterwards to catch up.
void SideBarPanel::RefreshItems()
{
    if (m_logging || !m_document)
        return;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const lmx::ParameterId id = m_items[i]->GetValueId();
        const unsigned group = GroupOf(id);
        // Skips displays outside the two groups and parameters marked as having no data set.
        if ((group != kParameterGroup && group != kSecondDataSetGroup) ||
            m_document->GetPropertyBool(id, wxT("no_data_set"), false))
            continue;
        // The new display is made before the old one is destroyed, so if that fails the old one
        // stays.
        ControlItem* fresh = MakeItem(id);
        if (!fresh)
            continue;
        TakeItem(static_cast<int>(i))->Destroy();
        InsertItem(fresh, static_cast<int>(i));
    }
    UpdateLayout();
    FitPane();
    EnableLogButton();
}

// ---- Context menu ----

int SideBarPanel::MoveTarget(int command, int index) const
{
    const int count = static_cast<int>(m_items.size());
    // With fewer than two displays, or without a valid selection, there is nowhere to move.
    if (count < 2 || index < 0 || index >= count)
        return -1;
    int target = -1;
    switch (command) {
    case MoveUpId:
        // Moves to the place of the nearest selectable item and passes over the others. From index
        // 2, with item 1 not selectable and item 0 selectable, the target is 0. Without any
        // selectable item above, it is the top.
        target = 0;
        for (int i = index - 1; i >= 0; --i) {
            if (m_items[static_cast<size_t>(i)]->IsSelectable()) {
                target = i;
                break;
            }
        }
        break;
    case MoveDownId:
        // Mirrors the upward search, with the last position as the fallback.
        target = count - 1;
        for (int i = index + 1; i < count; ++i) {
            if (m_items[static_cast<size_t>(i)]->IsSelectable()) {
                target = i;
                break;
            }
        }
        break;
    case MoveTopId:
        target = 0;
        break;
    case MoveBottomId:
        target = count - 1;
        break;
    default:
        return -1;
    }
    // A target equal to the present place is reported as -1, so the caller has one test for
    // nothing to do.
    return target == index ? -1 : target;
}

void SideBarPanel::OnContextMenu(wxContextMenuEvent& event)
{
    if (m_logging) {
        lmx::ShowErrorMessage(this, GetApplicationText(wxT("E301")));
        return;
    }
    // A context menu opened from the keyboard carries no position, so the mouse position is used
    // for it.
    const wxPoint screen = event.GetPosition() == wxDefaultPosition ? wxGetMousePosition() : event.GetPosition();
    const int index = FindItemAtY(ScreenToClient(screen).y);
    if (index < 0)
        return;
    // The move and remove handlers get no item with their event; they act on this index.
    m_selectedIndex = index;
    ControlItem* item = m_items[static_cast<size_t>(index)];
    item->DrawSelectionFrame();
    lmx::PopupMenu menu(this);
    menu.Append(MoveUpId, paneltext::SideBarUp.GetText(), paneltext::SideBarUpHelp.GetText());
    menu.Append(MoveDownId, paneltext::SideBarDown.GetText(), paneltext::SideBarDownHelp.GetText());
    menu.Append(MoveTopId, paneltext::SideBarTop.GetText(), paneltext::SideBarTopHelp.GetText());
    menu.Append(MoveBottomId, paneltext::SideBarBottom.GetText(), paneltext::SideBarBottomHelp.GetText());
    menu.AppendSeparator();
    menu.Append(RemoveId, paneltext::SideBarRemove.GetText(), paneltext::SideBarRemoveHelp.GetText());
    // Moves are offered only in a direction that has a selectable item, in line with the steps
    // MoveTarget takes.
    const bool above = HasSelectableAbove(index);
    const bool below = HasSelectableBelow(index);
    menu.Enable(MoveUpId, above);
    menu.Enable(MoveTopId, above);
    menu.Enable(MoveDownId, below);
    menu.Enable(MoveBottomId, below);
    // The chosen command runs while the menu is up, so the item pointer may be stale afterwards.
    // It is compared with the list before it is used.
    menu.Popup();
    // The command may have removed the item.
    if (std::find(m_items.begin(), m_items.end(), item) != m_items.end())
        item->Refresh();
}

void SideBarPanel::OnMoveCommand(wxCommandEvent& event)
{
    const int target = MoveTarget(event.GetId(), m_selectedIndex);
    if (target >= 0)
        MoveItem(m_selectedIndex, target);
}

void SideBarPanel::OnRemove(wxCommandEvent&)
{
    RemoveItem(m_selectedIndex);
}

// ---- Drag and drop ----

wxDragResult SideBarPanel::DragOver(wxCoord x, wxCoord y, wxDragResult suggested)
{
    (void)x;
    // The display under the pointer, or -1 outside them; below, -1 is turned into the last place.
    int index = FindItemAtY(y);
    // At the start of a drag, checks whether the dragged value is already a selectable display
    // here. If so, that display itself moves with the pointer; otherwise a placeholder stands in
    // for it.
    if (m_dropIndex < 0 && m_dragSourceIndex < 0) {
        const int source = FindItemByValueId(lmx::DataObjectZSPNativeID::GetDraggedId());
        if (source >= 0 && m_items[static_cast<size_t>(source)]->IsSelectable()) {
            m_dragSourceIndex = source;
            m_dropIndex = source;
            ControlItem* item = m_items[static_cast<size_t>(source)];
            item->Refresh();
            item->Update();
            item->DrawSelectionFrame();
        }
    }
    if (index < 0)
        index = static_cast<int>(m_items.size()) - (m_dropIndex >= 0 ? 1 : 0);
    // The pointer is still over the moving item, so nothing changes.
    if (index == m_dropIndex)
        return suggested;
    // No moving item yet: a spacer is made to mark the landing place. It is added at the end and
    // moved from there, and it counts as an entry of m_items until EndDrag removes it.
    if (m_dropIndex < 0) {
        ControlItem* placeholder = CreateControlItem(wxT("Spacer"), lmx::PropertyMap(), nullptr, this, wxID_ANY,
                                                     wxDefaultPosition, wxSize(-1, kPlaceholderHeight), 0,
                                                     kItemName);
        if (!placeholder || !m_itemsSizer) {
            delete placeholder;
            return suggested;
        }
        placeholder->SetMinSize(wxSize(-1, kPlaceholderHeight));
        InsertItem(placeholder, static_cast<int>(m_items.size()));
        const int last = static_cast<int>(m_items.size()) - 1;
        // A position past the list is drawn back to the last entry. With three displays the
        // default index is 3, which is exactly the place of the new spacer.
        index = std::min(index, last);
        if (index != last)
            MoveItem(last, index);
        else
            UpdateLayout();
        m_dropIndex = index;
    } else {
        ControlItem* moving = m_items[static_cast<size_t>(m_dropIndex)];
        const wxRect target = m_items[static_cast<size_t>(index)]->GetRect();
        const int height = moving->GetSize().y;
        // Moves only when the moving item will then lie under the pointer, or the two would swap
        // back and forth. With a target from 100 to 159 and a moving height of 24, a downward move
        // waits for y above 135; afterwards the moving item covers 136 to 159.
        bool passed = (index < m_dropIndex && y < target.y + height) ||
                      (index > m_dropIndex && y > target.GetBottom() - height);
        const int low = std::min(index, m_dropIndex);
        const int high = std::max(index, m_dropIndex);
        // If a selectable item lies between the two places, the pointer has already jumped past
        // it, and the move is made without waiting.
        for (int i = low + 1; !passed && i < high; ++i)
            passed = m_items[static_cast<size_t>(i)]->IsSelectable();
        if (!passed)
            return suggested;
        MoveItem(m_dropIndex, index);
        m_dropIndex = index;
    }
    ControlItem* shown = m_items[static_cast<size_t>(m_dropIndex)];
    // Repaints at once, so the selection frame is drawn over the finished picture and not wiped
    // out by a later paint.
    shown->Refresh();
    shown->Update();
    shown->DrawSelectionFrame();
    return suggested;
}

// Ends a drag in one of two ways. A display from this bar goes back to its first place if restore
// is set, and otherwise stays where it is. A placeholder is removed in either case.
void SideBarPanel::EndDrag(bool restore)
{
    if (m_dragSourceIndex >= 0) {
        if (restore && m_dropIndex >= 0) {
            MoveItem(m_dropIndex, m_dragSourceIndex);
            ControlItem* item = m_items[static_cast<size_t>(m_dragSourceIndex)];
            item->Refresh();
            item->Update();
            if (item->IsDragging())
                item->DrawHatching();
        }
    } else if (m_dropIndex >= 0) {
        m_dragSourceIndex = -1;
        const int placeholder = m_dropIndex;
        m_dropIndex = -1;
        RemoveItem(placeholder);
    }
    m_dropIndex = -1;
    m_dragSourceIndex = -1;
}

wxDragResult SideBarPanel::DropId(lmx::ParameterId valueId, wxCoord, wxCoord y, wxDragResult suggested)
{
    // Read before EndDrag, which clears m_dropIndex. If no landing place was marked, the display
    // under the pointer is taken.
    int target = m_dropIndex >= 0 ? m_dropIndex : FindItemAtY(y);
    EndDrag(false);
    // The existence test is made on the id that DataSet2IdToParameterId returns, while the list
    // itself keeps the value id as dropped.
    if (!m_document || !m_document->ParameterExists(DataSet2IdToParameterId(valueId))) {
        UpdateLayout();
        lmx::ShowErrorMessage(this, GetApplicationText(wxT("E302")));
        return wxDragNone;
    }
    // A value already shown is refused here, but the search that follows finds it, so the drop
    // moves the existing display.
    AddParameter(valueId);
    const int at = FindItemByValueId(valueId);
    if (at >= 0 && target >= 0) {
        // Taking out an item above the target shifts the target up by one. For A dropped on a
        // placeholder between B and C, the target 2 becomes 1 and the order B, A, C results.
        if (at < target)
            --target;
        MoveItem(at, std::min(target, static_cast<int>(m_items.size()) - 1));
    }
    UpdateLayout();
    return suggested;
}

void SideBarPanel::OnItemDroppedOutside(wxCommandEvent& event)
{
    if (m_logging)
        return;
    // The event's id is the value id. An unknown one gives -1, which RemoveItem ignores.
    RemoveItem(FindItemByValueId(static_cast<lmx::ParameterId>(event.GetId())));
}

// ---- Mouse ----

void SideBarPanel::OnMouse(wxMouseEvent& event)
{
    // The error display is tested by its rectangle, and a double click on it asks the outermost
    // window for the error window by a posted command.
    if (event.LeftDClick() && m_errorItem && m_errorItem->GetRect().Contains(event.GetPosition())) {
        if (wxWindow* top = lmx::GetOutermostTopLevel(this))
            wxPostEvent(top, lmxCommandEvent(MakeTextCommandNoArgument(TextCommand::kErrorWindow)));
    }
    // Passes the event on, so the normal mouse handling still takes place.
    event.Skip();
}

// ---- Value log ----

void SideBarPanel::OnLogButton(wxCommandEvent&)
{
    ToggleLog();
}

// Stops a running log, or asks for a file and starts one. The starting folder and file type come
// from the last log.
void SideBarPanel::ToggleLog()
{
    if (m_logging) {
        StopLog();
        return;
    }
    if (!m_document)
        return;
    sidebar::LogFileRequest request;
    request.title = paneltext::SideBarOpenCsvFile.GetText();
    lmx::ReadWindowSetting(this, kLogPathKey, request.folder);
    int32_t filter = kExcelTabFilter;
    lmx::ReadWindowSetting(this, kLogFilterKey, filter);
    request.filterIndex = filter;
    lmx::FileWildcard wildcard;
    // The order gives the filter indexes: the tab-separated type must stay first, as StartLog
    // compares with kExcelTabFilter and the index is stored in the settings.
    wildcard.AddExcelCsvTab();
    wildcard.AddCsv();
    wildcard.AddText();
    request.wildcard = wildcard.GetText();
    wxString path;
    int chosenFilter = filter;
    const bool chosen = Chooser() ? Chooser()(this, request, path, chosenFilter)
                                  : RunFileDialog(this, request, path, chosenFilter);
    // Completes the path from the chosen file type. An empty result counts as a cancel, so nothing
    // is stored and no log starts.
    if (chosen)
        path = lmx::CompleteSavePath(this, path, request.wildcard, chosenFilter);
    if (!chosen || path.empty())
        return;
    lmx::WriteWindowSetting(this, kLogPathKey, wxFileName(path).GetPath());
    lmx::WriteWindowSetting(this, kLogFilterKey, static_cast<int32_t>(chosenFilter));
    StartLog(path, chosenFilter);
}

// Opens the file and writes the heading line. It returns false if a log is running, no document is
// attached, or the file cannot be created or written.
bool SideBarPanel::StartLog(const wxString& path, int filterIndex)
{
    if (m_logging || !m_document)
        return false;
    m_logFile.SetWriteThrough(true);
    // The first file type gets tabs, the others commas.
    m_logFile.SetSeparator(filterIndex == kExcelTabFilter ? wxT("\t") : wxT(","));
    if (!m_logFile.Create(path)) {
        lmx::ShowErrorMessage(this, ApplicationMessage(wxT("E1003"), path));
        return false;
    }
    m_logging = true;
    // The columns are fixed by the heading, so no value may be dropped in until CloseLog sets a
    // new drop target.
    SetDropTarget(nullptr);
    if (m_logButton)
        m_logButton->SetLabel(paneltext::StopLog.GetText());
    WriteLogHeader();
    // A failed heading has already closed the log through FlushLogLine, which shows in m_logging.
    if (!m_logging)
        return false;
    // Registered after the heading, so no value line can come before it.
    m_document->RegisterListener(this, NotificationId, kCycleEndId);
    return true;
}

void SideBarPanel::StopLog()
{
    if (!m_logging)
        return;
    if (!CloseLog())
        ShowLogWriteError();
}

// Ends the log without a message and returns whether the file closed properly; the caller decides
// what to report.
bool SideBarPanel::CloseLog()
{
    // Cleared first, because RefreshItems does nothing while this is set.
    m_logging = false;
    if (m_logButton)
        m_logButton->SetLabel(paneltext::StartLog.GetText());
    const bool complete = m_logFile.Close();
    m_logColumns.clear();
    SetDropTarget(new ZSPDropTarget(this));
    RefreshItems();
    return complete;
}

// A line that cannot be written (a full disk, a removed stick) ends the log with
// one box, so the user does not go on recording into nothing.
void SideBarPanel::FlushLogLine()
{
    if (m_logFile.Flush())
        return;
    // Logging is off before the message appears, so a cycle end that arrives in the meantime
    // writes nothing.
    CloseLog();
    ShowLogWriteError();
}

void SideBarPanel::ShowLogWriteError()
{
    lmx::ShowErrorMessage(this, lmx::stdtext::ErrorFileWrite.Format(m_logFile.GetFileName()));
}

// Fixes the columns for the whole log. They are copied as ids and keys, so later lines do not
// depend on the displays.
void SideBarPanel::WriteLogHeader()
{
    m_logColumns.clear();
    for (ControlItem* item : m_items) {
        // Items that are not selectable, or whose parameter is missing from the document, get no
        // column.
        const lmx::ParameterId id = item->GetParameterId();
        if (item->IsSelectable() && m_document->ParameterExists(id))
            m_logColumns.push_back({id, item->GetAttributes().GetString(wxT("displayed property"), lmx::kKeyValue)});
    }
    m_logFile.AddField(paneltext::SideBarTimestamp.GetText());
    for (const LogColumn& column : m_logColumns) {
        wxString title = m_document->GetPropertyText(column.parameterId, wxT("label"), wxString());
        // A parameter of this group can be shown with either of two values, so the title says
        // which one is logged.
        if (GroupOf(column.parameterId) == kParameterGroup)
            title += column.key == lmx::kKeyValue2 ? paneltext::SideBarLogLabelValue2.GetText()
                                                   : paneltext::SideBarLogLabelValue1.GetText();
        const wxString unit = m_document->GetDisplayUnit(column.parameterId, column.key);
        // A label Speed with the unit rpm becomes Speed [rpm]; without a unit there are no
        // brackets.
        if (!unit.empty())
            title << wxT(" [") << unit << wxT("]");
        m_logFile.AddField(title);
    }
    m_logFile.NewLine();
    FlushLogLine();
}

wxString SideBarPanel::FormatLogValue(const LogColumn& column) const
{
    // A value that went away keeps its column, empty, so the rest stay under their headings.
    if (!m_document->ParameterExists(column.parameterId))
        return wxString();
    const lm::Variant value = m_document->GetPropertyValue(column.parameterId, column.key, lm::Variant());
    // Doubles are formatted with the parameter's own precision, or with -1 if it has none. Other
    // types use their plain text.
    if (value.GetType() == lm::Variant::kDouble) {
        const int decimals = m_document->HasProperty(column.parameterId, wxT("prec"))
                                 ? m_document->GetPropertyLong(column.parameterId, wxT("prec"), -1)
                                 : -1;
        return lmx::FormatDouble(value.GetDouble(), decimals, -1, wxString(), wxString(), wxString(), wxString());
    }
    return value.ToString();
}

// Writes the time and then one field for each column, in the order of the heading.
void SideBarPanel::WriteLogLine()
{
    const wxDateTime now = wxDateTime::UNow();
    // The milliseconds are padded to three digits after the locale's decimal point, so 5 ms reads
    // as 005 and not as half a second.
    m_logFile.AddField(now.Format(wxT("%x %H:%M:%S")) +
                       wxString::Format(wxT("%s%03d"), lmx::GetLocaleDecimalPoint(),
                                        static_cast<int>(now.GetMillisecond())));
    for (const LogColumn& column : m_logColumns)
        m_logFile.AddField(FormatLogValue(column));
    m_logFile.NewLine();
    FlushLogLine();
}

// Both registrations share one command id, and the parameter id comes in the event's integer.
void SideBarPanel::OnNotification(wxCommandEvent& event)
{
    const auto id = static_cast<lmx::ParameterId>(event.GetInt());
    if (id == kCycleEndId) {
        // The cycle-end listener is not removed when a log stops, so m_logging decides here
        // whether a line is due. Without a connection no line is written.
        if (m_logging && m_document && m_document->IsConnected())
            WriteLogLine();
    } else if (id == kAllChangedId) {
        RefreshItems();
    }
}
