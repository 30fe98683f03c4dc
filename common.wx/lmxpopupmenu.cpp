/*
 * Opens a context menu through the top-level frame, so that the frame's status bar can show entry
 * help, and hands the chosen command down to the window the menu belongs to. Popup binds handlers
 * to the frame, runs the menu and unbinds them; in between the handlers share m_helpFrame and the
 * flag for a pushed status text. The free functions edit menus found by item id or title:
 * inserting goes through InsertNextTo, hiding through DeleteItem, and whole menus through
 * ShowMenuNextTo.
 */
#include "common.wx/lmxpopupmenu.h"

#include "common.wx/lmxwindowpos.h"

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/window.h>

namespace lmx {

// A null window is accepted; Popup then returns without showing anything.
PopupMenu::PopupMenu(wxWindow* window) : wxMenu(0), m_window(window) {}

PopupMenu::~PopupMenu()
{
    // Takes back a help text that no close event has taken back. The frame of the last Popup is
    // used here, so it must still exist.
    RestoreStatusText();
}

void PopupMenu::Popup(const wxPoint& pos)
{
    if (!m_window)
        return;
    // A window inside a dialog has no wxFrame on top. It then shows the menu itself: no status bar
    // help, and commands reach it without forwarding.
    m_helpFrame = dynamic_cast<wxFrame*>(GetTopLevelParent(m_window));
    if (!m_helpFrame) {
        m_window->PopupMenu(this, pos);
        return;
    }
    // The frame shows the menu, so the point must be in the frame's client coordinates. With the
    // window's client area at (40, 60) inside the frame's, pos (5, 10) becomes (45, 70). The
    // default position passes through unconverted, because wx reads it as the mouse position.
    wxPoint framePos = pos;
    if (pos != wxDefaultPosition)
        framePos = m_helpFrame->ScreenToClient(m_window->ClientToScreen(pos));
    // PopupMenu blocks until the menu is gone, so the handlers must be bound before it and can be
    // removed right after it.
    ConnectToFrame();
    m_helpFrame->PopupMenu(this, framePos);
    DisconnectFromFrame();
}

void PopupMenu::ConnectToFrame()
{
    m_helpFrame->Bind(wxEVT_MENU_OPEN, &PopupMenu::OnMenuOpen, this);
    m_helpFrame->Bind(wxEVT_MENU_CLOSE, &PopupMenu::OnMenuClose, this);
    m_helpFrame->Bind(wxEVT_MENU_HIGHLIGHT, &PopupMenu::OnMenuHighlight, this);
    // When the menu belongs to the frame itself, the command already arrives there and needs no
    // forwarding.
    if (m_helpFrame != m_window)
        m_helpFrame->Bind(wxEVT_MENU, &PopupMenu::OnForwardCommand, this);
}

// Unbind finds a handler only by the same event, method and object, so this list must mirror
// ConnectToFrame. The highlight handler may already be gone through OnMenuClose; Unbind then just
// reports false.
void PopupMenu::DisconnectFromFrame()
{
    m_helpFrame->Unbind(wxEVT_MENU_OPEN, &PopupMenu::OnMenuOpen, this);
    m_helpFrame->Unbind(wxEVT_MENU_CLOSE, &PopupMenu::OnMenuClose, this);
    m_helpFrame->Unbind(wxEVT_MENU_HIGHLIGHT, &PopupMenu::OnMenuHighlight, this);
    if (m_helpFrame != m_window)
        m_helpFrame->Unbind(wxEVT_MENU, &PopupMenu::OnForwardCommand, this);
}

// Null before the first Popup, when the window has no frame, and when the frame has no status bar.
wxStatusBar* PopupMenu::HelpStatusBar() const
{
    return m_helpFrame ? m_helpFrame->GetStatusBar() : nullptr;
}

void PopupMenu::RestoreStatusText()
{
    wxStatusBar* bar = HelpStatusBar();
    if (!bar)
        return;
    // A pushed text is popped, which brings back what the field showed before the menu. Clearing
    // the flag keeps a second call from popping a text that this menu did not push.
    if (m_helpTextPushed) {
        bar->PopStatusText(0);
        m_helpTextPushed = false;
    } else {
        bar->SetStatusText(wxString(), 0);
    }
}

void PopupMenu::OnMenuOpen(wxMenuEvent& event)
{
    wxStatusBar* bar = HelpStatusBar();
    // The flag limits the stack to one pushed text, even when further open events arrive, so one
    // pop undoes it.
    if (!m_helpTextPushed && bar) {
        bar->PushStatusText(wxString(), 0);
        m_helpTextPushed = true;
    }
    // The frame still updates the menu's items.
    event.Skip();
}

void PopupMenu::OnMenuClose(wxMenuEvent& event)
{
    RestoreStatusText();
    // A highlight arriving after the close would push a new text onto the field that was just
    // restored.
    m_helpFrame->Unbind(wxEVT_MENU_HIGHLIGHT, &PopupMenu::OnMenuHighlight, this);
    event.Skip();
}

void PopupMenu::OnMenuHighlight(wxMenuEvent& event)
{
    wxStatusBar* bar = HelpStatusBar();
    if (!bar)
        return;
    // Only this menu's entries have help here; anything else clears the field.
    const wxMenuItem* item = FindItem(event.GetMenuId());
    const wxString help = item ? item->GetHelp() : wxString();
    // Without an earlier push the first highlight pushes, and the later ones overwrite that entry.
    // The stack thus grows by one, however many entries the mouse passes.
    if (m_helpTextPushed) {
        bar->SetStatusText(help, 0);
    } else {
        bar->PushStatusText(help, 0);
        m_helpTextPushed = true;
    }
}

// Runs on the frame and sends the command to the window. If the window does not handle it, the
// event propagates up and enters this method again; m_forwarding then makes it skip instead of
// sending the command down in an endless loop.
void PopupMenu::OnForwardCommand(wxCommandEvent& event)
{
    if (!m_window || m_forwarding) {
        // The window passed the command up to the frame: the frame handles it as usual.
        event.Skip();
        return;
    }
    m_forwarding = true;
    m_window->GetEventHandler()->ProcessEvent(event);
    m_forwarding = false;
}

// The two bars are updated independently; a missing bar or an unknown id is passed over.
void EnableCommand(wxFrame* frame, int id, bool enable)
{
    if (!frame)
        return;
    if (wxMenuBar* menuBar = frame->GetMenuBar()) {
        // wxMenuBar::Enable asserts on an id it does not hold, so the item is looked up first.
        if (menuBar->FindItem(id))
            menuBar->Enable(id, enable);
    }
    if (wxToolBar* toolBar = frame->GetToolBar()) {
        if (wxControl* control = toolBar->FindControl(id))
            control->Enable(enable);
        else if (toolBar->FindById(id))
            toolBar->EnableTool(id, enable);
    }
}

void DisableCommand(wxFrame* frame, int id)
{
    EnableCommand(frame, id, false);
}

namespace {

// The position must be below the item count, as the item found is used without a null check.
bool IsSeparatorAt(wxMenu* menu, size_t pos)
{
    return menu->FindItemByPosition(pos)->GetKind() == wxITEM_SEPARATOR;
}

// Destroy takes the item out and deletes it, so the items behind it move down by one position.
void DestroyAt(wxMenu* menu, size_t pos)
{
    menu->Destroy(menu->FindItemByPosition(pos));
}

} // namespace

// Works in three passes: start, middle, end. With S for a separator, S A S S B S becomes A S S B
// S, then A S B S, then A S B, and 3 is returned. A menu of separators alone is emptied by the
// first pass.
int RemoveSurplusSeparators(wxMenu* menu)
{
    if (!menu)
        return 0;
    int removed = 0;
    while (menu->GetMenuItemCount() > 0 && IsSeparatorAt(menu, 0)) {
        DestroyAt(menu, 0);
        ++removed;
    }
    size_t i = 1;
    while (i < menu->GetMenuItemCount()) {
        if (IsSeparatorAt(menu, i - 1) && IsSeparatorAt(menu, i)) {
            // After the deletion the next pair has moved to i - 1 and i, so i stays; advancing
            // would miss the third separator of a run.
            DestroyAt(menu, i - 1);
            ++removed;
        } else {
            ++i;
        }
    }
    // The count is unsigned, so it is tested for zero before 1 is subtracted. After the middle
    // pass at most one separator can be left here.
    while (menu->GetMenuItemCount() > 0 && IsSeparatorAt(menu, menu->GetMenuItemCount() - 1)) {
        DestroyAt(menu, menu->GetMenuItemCount() - 1);
        ++removed;
    }
    return removed;
}

int RemoveSurplusSeparatorsByTitle(wxMenuBar* menuBar, const wxString& title)
{
    if (!menuBar)
        return 0;
    const int index = menuBar->FindMenu(title);
    return index == wxNOT_FOUND ? 0 : RemoveSurplusSeparators(menuBar->GetMenu(index));
}

int RemoveSurplusSeparatorsByTitle(wxFrame* frame, const wxString& title)
{
    return frame ? RemoveSurplusSeparatorsByTitle(frame->GetMenuBar(), title) : 0;
}

// Separators count as positions, but submenus are not searched: an item inside one gives -1. Of
// several items with the same id the first is found.
int GetMenuItemPosition(wxMenu* menu, int id)
{
    if (!menu)
        return -1;
    const wxMenuItemList& items = menu->GetMenuItems();
    int pos = 0;
    for (const wxMenuItem* item : items) {
        if (item->GetId() == id)
            return pos;
        ++pos;
    }
    return -1;
}

int FindMenuItemPosition(wxMenuBar* menuBar, int id, wxMenu** menu)
{
    wxMenu* holder = nullptr;
    // FindItem also looks into submenus, so the holder may be a submenu, and the position returned
    // counts within it. A null holder makes GetMenuItemPosition return -1.
    if (menuBar && !menuBar->FindItem(id, &holder))
        holder = nullptr;
    if (menu)
        *menu = holder;
    return GetMenuItemPosition(holder, id);
}

namespace {

enum class Side { After, Before };

// The id is looked for in submenus too, whereas the reference must be a direct item of this menu.
wxMenuItem* InsertNextTo(Side side, wxMenu* menu, int referenceId, int id, const wxString& label,
                         const wxString& help, bool separator, wxItemKind kind)
{
    if (!menu)
        return nullptr;
    if (wxMenuItem* existing = menu->FindItem(id))
        return existing;
    int pos = GetMenuItemPosition(menu, referenceId);
    if (pos < 0)
        return nullptr;
    // With the reference at 3 and a separator wanted, After puts the separator at 4 and the item
    // at 5. Before puts them at 3 and 4 and pushes the reference to 5.
    if (side == Side::After)
        ++pos;
    if (separator)
        menu->InsertSeparator(pos++);
    return menu->Insert(pos, id, label, help, kind);
}

wxMenuItem* InsertNextTo(Side side, wxMenuBar* menuBar, int referenceId, int id, const wxString& label,
                         const wxString& help, bool separator, wxItemKind kind)
{
    if (!menuBar)
        return nullptr;
    if (wxMenuItem* existing = menuBar->FindItem(id))
        return existing;
    // The reference may lie in a submenu; passing on the menu that holds it lets the other
    // overload find its position.
    wxMenu* menu = nullptr;
    if (!menuBar->FindItem(referenceId, &menu))
        return nullptr;
    return InsertNextTo(side, menu, referenceId, id, label, help, separator, kind);
}

// Returns null whether or not an item was found, so that the show functions can use it as the
// other branch of their choice. The item is destroyed through its holder, possibly a submenu, and
// takes a submenu of its own with it.
wxMenuItem* DeleteItem(wxMenu* menu, int id)
{
    if (!menu)
        return nullptr;
    wxMenu* holder = nullptr;
    if (wxMenuItem* item = menu->FindItem(id, &holder))
        holder->Destroy(item);
    return nullptr;
}

wxMenuItem* DeleteItem(wxMenuBar* menuBar, int id)
{
    if (!menuBar)
        return nullptr;
    wxMenu* holder = nullptr;
    if (wxMenuItem* item = menuBar->FindItem(id, &holder))
        holder->Destroy(item);
    return nullptr;
}

} // namespace

wxMenuItem* InsertMenuItemAfter(wxMenu* menu, int afterId, int id, const wxString& label, const wxString& help,
                                bool separator, wxItemKind kind)
{
    return InsertNextTo(Side::After, menu, afterId, id, label, help, separator, kind);
}

wxMenuItem* InsertMenuItemAfter(wxMenuBar* menuBar, int afterId, int id, const wxString& label,
                                const wxString& help, bool separator, wxItemKind kind)
{
    return InsertNextTo(Side::After, menuBar, afterId, id, label, help, separator, kind);
}

wxMenuItem* InsertMenuItemBefore(wxMenu* menu, int beforeId, int id, const wxString& label, const wxString& help,
                                 bool separator, wxItemKind kind)
{
    return InsertNextTo(Side::Before, menu, beforeId, id, label, help, separator, kind);
}

wxMenuItem* InsertMenuItemBefore(wxMenuBar* menuBar, int beforeId, int id, const wxString& label,
                                 const wxString& help, bool separator, wxItemKind kind)
{
    return InsertNextTo(Side::Before, menuBar, beforeId, id, label, help, separator, kind);
}

// Repeating a call with the same show value changes nothing more: an item that exists is returned,
// and hiding a missing one does nothing.
wxMenuItem* ShowMenuItem(bool show, wxMenuBar* menuBar, int afterId, int id, const wxString& label,
                         const wxString& help, bool separator, wxItemKind kind)
{
    return show ? InsertNextTo(Side::After, menuBar, afterId, id, label, help, separator, kind)
                : DeleteItem(menuBar, id);
}

wxMenuItem* ShowMenuItem(bool show, wxMenu* menu, int afterId, int id, const wxString& label,
                         const wxString& help, bool separator, wxItemKind kind)
{
    return show ? InsertNextTo(Side::After, menu, afterId, id, label, help, separator, kind) : DeleteItem(menu, id);
}

wxMenuItem* ShowMenuItemBefore(bool show, wxMenuBar* menuBar, int beforeId, int id, const wxString& label,
                               const wxString& help, bool separator, wxItemKind kind)
{
    return show ? InsertNextTo(Side::Before, menuBar, beforeId, id, label, help, separator, kind)
                : DeleteItem(menuBar, id);
}

wxMenuItem* ShowMenuItemBefore(bool show, wxMenu* menu, int beforeId, int id, const wxString& label,
                               const wxString& help, bool separator, wxItemKind kind)
{
    return show ? InsertNextTo(Side::Before, menu, beforeId, id, label, help, separator, kind)
                : DeleteItem(menu, id);
}

namespace {

// Ownership follows the result. Hiding detaches the menu and gives it to the caller, who must keep
// it for showing again or delete it. When showing returns null, because the title exists, menu is
// null or the reference is missing, the bar has not taken the menu.
wxMenu* ShowMenuNextTo(Side side, bool show, wxFrame* frame, const wxString& referenceTitle, wxMenu* menu,
                       const wxString& title)
{
    wxMenuBar* menuBar = frame ? frame->GetMenuBar() : nullptr;
    if (!menuBar)
        return nullptr;
    const int existing = menuBar->FindMenu(title);
    if (!show)
        return existing == wxNOT_FOUND ? nullptr : menuBar->Remove(existing);
    if (existing != wxNOT_FOUND || !menu)
        return nullptr;
    const int reference = menuBar->FindMenu(referenceTitle);
    if (reference == wxNOT_FOUND)
        return nullptr;
    // With the reference at index 2, After inserts at 3; Before inserts at 2 and moves the
    // reference to 3.
    const int pos = side == Side::After ? reference + 1 : reference;
    return menuBar->Insert(pos, menu, title) ? menu : nullptr;
}

} // namespace

wxMenu* ShowMenuAfter(bool show, wxFrame* frame, const wxString& afterTitle, wxMenu* menu, const wxString& title)
{
    return ShowMenuNextTo(Side::After, show, frame, afterTitle, menu, title);
}

wxMenu* ShowMenuBefore(bool show, wxFrame* frame, const wxString& beforeTitle, wxMenu* menu,
                       const wxString& title)
{
    return ShowMenuNextTo(Side::Before, show, frame, beforeTitle, menu, title);
}

} // namespace lmx
