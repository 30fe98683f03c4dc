/*
 * Builds a stacked panel of collapsible groups in which the bar does the switching. A caption
 * click goes from the group to the bar, which looks items up by a running number and collapses the
 * open group before it expands another. Clicks on entries are matched from press to release and
 * leave as queued menu commands to the group's parent. Expanding, collapsing, adding and removing
 * refit sizes from the group outward, since the bar's size is taken from its groups and the outer
 * layout from the bar.
 */
#include "common.wx/lmxtaskbar.h"

#include "common.wx/lmxgradientbutton.h"

#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

// Named with its namespace, as stored settings and XML screens create it by that name.
wxIMPLEMENT_DYNAMIC_CLASS(lmx::TaskBar, wxPanel);

namespace lmx {

// A caption of 80x20 and one entry with a 100x16 text and a 32x32 picture give 152x52: the width
// is 100 + 32 + 20, the height 20 + 32. Without entries the caption alone counts.
wxSize TaskBarGroupBestSize(const wxSize& caption, const std::vector<TaskBarEntrySize>& entries)
{
    wxSize best(caption.x + 20, caption.y);
    for (const TaskBarEntrySize& entry : entries) {
        best.x = std::max(best.x, entry.text.x + entry.picture.x + 20);
        best.y += std::max(entry.picture.y, entry.text.y);
    }
    return best;
}

wxSize TaskBarBestSize(const std::vector<wxSize>& items)
{
    wxSize best(0, 0);
    for (const wxSize& item : items) {
        best.x = std::max(best.x, item.x);
        best.y += item.y;
    }
    return best;
}

wxIMPLEMENT_DYNAMIC_CLASS(TaskBarItem, wxPanel);

TaskBarItem::TaskBarItem()
{
    SetSizer(new wxBoxSizer(wxVERTICAL));
}

// Position, size and style are ignored because the bar's sizer places the item. The name matters:
// a group passes its caption here, and TaskBar::FindItemByName compares against it.
TaskBarItem::TaskBarItem(wxWindow* parent, wxWindowID id, const wxPoint& /*pos*/, const wxSize& /*size*/,
                         long /*style*/, const wxString& name)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, 0, name)
{
}

TaskBar::TaskBar(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_SUNKEN, wxT("TaskBar"))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
}

// Numbers start at 1, which leaves 0 free to mean "no item" in the return values and in
// m_expandedItem. The item is a child window of the bar and is destroyed with it; m_items only
// refers to it.
int TaskBar::AddItem(int id, const wxString& kind, const wxString& caption)
{
    if (kind != wxT("group"))
        return 0;
    auto* item = new TaskBarItemGroup(this, id, wxDefaultPosition, wxDefaultSize, 0, caption);
    item->SetNumber(++m_itemCounter);
    GetSizer()->Add(item, 0, wxEXPAND, 0);
    m_items.push_back(item);
    Layout();
    return item->GetNumber();
}

void TaskBar::FitAndLayoutParent()
{
    GetSizer()->SetSizeHints(this);
    if (wxWindow* parent = GetParent())
        parent->Layout();
}

// An unknown number returns before anything is collapsed. With group 1 open, ExpandItem(2)
// collapses 1, which resets m_expandedItem to 0, then expands 2 and records it. If the new item
// refuses to expand, the bar is left with none recorded.
bool TaskBar::ExpandItem(int number)
{
    TaskBarItem* item = FindItem(number);
    if (!item)
        return false;
    // With nothing expanded this looks up 0, finds no item and does nothing.
    CollapseItem(m_expandedItem);
    if (!item->Expand())
        return false;
    m_expandedItem = number;
    FitAndLayoutParent();
    return true;
}

void TaskBar::CollapseItem(int number)
{
    TaskBarItem* item = FindItem(number);
    if (!item)
        return;
    item->Collapse();
    m_expandedItem = 0;
    FitAndLayoutParent();
}

TaskBarItem* TaskBar::FindItem(int number) const
{
    for (TaskBarItem* item : m_items)
        if (item->GetNumber() == number)
            return item;
    return nullptr;
}

// With equal names the item added first wins; 0 means not found.
int TaskBar::FindItemByName(const wxString& name) const
{
    for (TaskBarItem* item : m_items)
        if (item->GetName() == name)
            return item->GetNumber();
    return 0;
}

// The cookie is an index into m_items. With two items numbered 1 and 2 the calls return 1, 2 and
// then 0, which ends the loop.
int TaskBar::GetFirstItem(int& cookie) const
{
    cookie = 0;
    return m_items.empty() ? 0 : m_items.front()->GetNumber();
}

int TaskBar::GetNextItem(int& cookie) const
{
    ++cookie;
    return cookie >= 0 && static_cast<size_t>(cookie) < m_items.size() ? m_items[cookie]->GetNumber() : 0;
}

void TaskBar::LayoutWithParent()
{
    Layout();
    if (wxWindow* parent = GetParent())
        parent->Layout();
}

wxSize TaskBar::DoGetBestSize() const
{
    std::vector<wxSize> sizes;
    for (const TaskBarItem* item : m_items)
        sizes.push_back(item->GetBestSize());
    return TaskBarBestSize(sizes);
}

wxIMPLEMENT_DYNAMIC_CLASS(TaskBarItemGroup, TaskBarItem);

wxBEGIN_EVENT_TABLE(TaskBarItemGroup, TaskBarItem)
    EVT_BUTTON(TaskBarItemGroup::kCaptionButtonId, TaskBarItemGroup::OnToggle)
    EVT_MOUSE_EVENTS(TaskBarItemGroup::OnMouse)
    EVT_MAGNIFY(TaskBarItemGroup::OnMouse)
wxEND_EVENT_TABLE()

TaskBarItemGroup::TaskBarItemGroup(wxWindow* parent, wxWindowID id, const wxPoint& /*pos*/, const wxSize& /*size*/,
                                   long /*style*/, const wxString& caption)
    : TaskBarItem(parent, id, wxDefaultPosition, wxDefaultSize, 0, caption)
{
    // Every group uses the same button id. That works because the button's event reaches its own
    // group first and OnToggle does not skip it.
    m_captionButton = new wxGradientButton(this, kCaptionButtonId, caption, wxDefaultPosition, wxSize(100, -1));
    m_captionButton->SetUpperGradient(wxColour(248, 248, 248), wxColour(222, 225, 228));
    m_captionButton->SetLowerGradient(wxColour(199, 203, 209), wxColour(220, 223, 226));
    m_captionButton->SetPressedColours(wxColour(200, 200, 200), wxColour(200, 200, 200));
    m_captionButton->SetForegroundColour(wxColour(55, 60, 67));
    m_captionButton->SetBackgroundColour(wxColour(200, 200, 200));

    m_entrySizer = new wxFlexGridSizer(2, 0, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_captionButton, 0, wxEXPAND, 0);
    sizer->Add(m_entrySizer, 0, wxEXPAND, 0);
    // The entry area starts hidden, matching m_expanded being false.
    sizer->Show(m_entrySizer, false);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    Layout();
}

TaskBar* TaskBarItemGroup::GetBar() const
{
    return wxDynamicCast(GetParent(), TaskBar);
}

void TaskBarItemGroup::ShowEntries(bool show)
{
    GetSizer()->Show(m_entrySizer, show);
    m_entrySizer->ShowItems(show);
}

// The event is queued, not handled at once, so handlers run after the current expand or collapse
// has finished and the bar has updated its expanded number. QueueEvent takes ownership of the
// event.
void TaskBarItemGroup::PostCommand(int id)
{
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, id));
}

// The order is inside out: the bar's minimum size depends on the group's new one, and the outer
// window can only lay out correctly once the bar's is set.
void TaskBarItemGroup::FitGroupAndBar()
{
    GetSizer()->SetSizeHints(this);
    if (TaskBar* bar = GetBar()) {
        bar->GetSizer()->SetSizeHints(bar);
        if (wxWindow* outer = bar->GetParent())
            outer->Layout();
    }
}

// Changes the button only. The window name stays as constructed, so FindItemByName still goes by
// the earlier caption.
void TaskBarItemGroup::SetLabel(const wxString& text)
{
    if (m_captionButton)
        m_captionButton->SetLabel(text);
}

bool TaskBarItemGroup::Expand()
{
    m_expanded = true;
    ShowEntries(true);
    GetSizer()->SetSizeHints(this);
    if (wxWindow* parent = GetParent())
        parent->Layout();
    Layout();

    // Must follow the layout above, which gives the sizer items their positions. Inflating by 5
    // takes in the border set in AddEntry, so a row has no dead gap: a 32x32 picture at (5,30) and
    // a 100x32 text at (47,30) give a 152x42 area at (0,25).
    for (Entry& entry : m_entries) {
        wxRect picture = m_entrySizer->GetItem(entry.picture)->GetRect();
        wxRect text = m_entrySizer->GetItem(entry.text)->GetRect();
        picture.Inflate(5, 5);
        text.Inflate(5, 5);
        entry.hitRect = wxRect(picture.GetTopLeft(), text.GetBottomRight());
    }
    m_pressedEntry = -1;
    PostCommand(GetId());
    return true;
}

void TaskBarItemGroup::Collapse()
{
    ShowEntries(false);
    GetSizer()->SetSizeHints(this);
    if (wxWindow* parent = GetParent())
        parent->Layout();
    PostCommand(GetId());
    m_pressedEntry = -1;
    m_expanded = false;
}

int TaskBarItemGroup::AddEntry(int id, const wxString& text, const wxBitmap& bitmap)
{
    auto* picture =
        new wxStaticBitmap(this, id, bitmap, wxDefaultPosition, wxDefaultSize, 0, wxT("staticBitmap"));
    auto* label = new wxStaticText(this, id, text, wxDefaultPosition, wxDefaultSize, 0, wxT("staticText"));
    // Mouse events do not propagate from a child window to its parent, so OnMouse would miss
    // clicks on the picture or text. Both windows carry the entry's id, which lets OnEntryClick
    // treat them as one.
    for (wxWindow* window : {static_cast<wxWindow*>(picture), static_cast<wxWindow*>(label)}) {
        window->Bind(wxEVT_LEFT_DOWN, &TaskBarItemGroup::OnEntryClick, this);
        window->Bind(wxEVT_LEFT_UP, &TaskBarItemGroup::OnEntryClick, this);
    }
    m_entries.push_back(Entry{id, picture, label, wxRect()});
    m_entrySizer->Add(picture, 0, wxALL, 5);
    m_entrySizer->Add(label, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // New windows are created shown, so a collapsed group has to hide them again.
    if (!m_expanded)
        ShowEntries(false);
    FitGroupAndBar();
    return id;
}

void TaskBarItemGroup::SetEntryText(int index, const wxString& text)
{
    if (index >= 0 && static_cast<size_t>(index) < m_entries.size())
        m_entries[index].text->SetLabel(text);
}

void TaskBarItemGroup::SetEntryBitmap(int index, const wxBitmap& bitmap)
{
    if (index >= 0 && static_cast<size_t>(index) < m_entries.size())
        m_entries[index].picture->SetBitmap(bitmap);
}

bool TaskBarItemGroup::RemoveEntry(size_t index)
{
    if (index >= m_entries.size())
        return false;
    Entry& entry = m_entries[index];
    // Detaching only takes the window out of the sizer; Destroy then removes the window itself.
    // The erase comes last because entry refers into m_entries. Later entries move down one index.
    m_entrySizer->Detach(entry.picture);
    entry.picture->Destroy();
    m_entrySizer->Detach(entry.text);
    entry.text->Destroy();
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
    if (!m_expanded)
        ShowEntries(false);
    FitGroupAndBar();
    return true;
}

void TaskBarItemGroup::SetEntryId(int index, int id)
{
    if (index >= 0 && static_cast<size_t>(index) < m_entries.size())
        m_entries[index].id = id;
}

bool TaskBarItemGroup::HasEntry(int id) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [id](const Entry& entry) { return entry.id == id; });
}

wxRect TaskBarItemGroup::GetEntryHitRect(size_t index) const
{
    return index < m_entries.size() ? m_entries[index].hitRect : wxRect();
}

// Returns the id, not the index, of the first entry containing the point, or -1. An area that has
// not been computed yet is empty and contains no point.
int TaskBarItemGroup::EntryAt(const wxPoint& position) const
{
    for (const Entry& entry : m_entries)
        if (entry.hitRect.Contains(position))
            return entry.id;
    return -1;
}

wxSize TaskBarItemGroup::DoGetBestSize() const
{
    std::vector<TaskBarEntrySize> entries;
    for (const Entry& entry : m_entries)
        entries.push_back({GetTextExtent(entry.text->GetLabel()), entry.picture->GetBitmap().GetSize()});
    const wxString caption = m_captionButton ? m_captionButton->GetLabel() : wxString();
    return TaskBarGroupBestSize(GetTextExtent(caption), entries);
}

// Goes through the bar rather than calling Expand directly, so that the bar can close the other
// group and keep its number up to date.
void TaskBarItemGroup::OnToggle(wxCommandEvent& /*event*/)
{
    TaskBar* bar = GetBar();
    if (!bar)
        return;
    if (m_expanded)
        bar->CollapseItem(GetNumber());
    else
        bar->ExpandItem(GetNumber());
}

// A command needs press and release on the same id: down and up on 12 sends 12, down on 12 and up
// on 13 sends nothing. Pressing the picture and releasing on its text counts as one click.
void TaskBarItemGroup::OnEntryClick(wxMouseEvent& event)
{
    if (!IsEnabled()) {
        event.Skip();
        return;
    }
    if (event.GetEventType() == wxEVT_LEFT_DOWN)
        m_pressedEntry = event.GetId();
    else if (event.GetId() != -1 && event.GetId() == m_pressedEntry)
        PostCommand(event.GetId());
}

// Handles the group's own surface, such as the borders around entries. Leaving the window forgets
// the press, so a release after coming back sends nothing.
void TaskBarItemGroup::OnMouse(wxMouseEvent& event)
{
    if (!IsEnabled() || (event.GetEventType() == wxEVT_MOTION && !event.ButtonIsDown(wxMOUSE_BTN_ANY))) {
        event.Skip();
        return;
    }
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN) {
        m_pressedEntry = EntryAt(event.GetPosition());
    } else if (type == wxEVT_LEFT_UP) {
        const int entry = EntryAt(event.GetPosition());
        if (entry != -1 && entry == m_pressedEntry)
            PostCommand(entry);
    } else if (type == wxEVT_LEAVE_WINDOW) {
        m_pressedEntry = -1;
    }
}

} // namespace lmx
