// Context menus that show their help texts in the frame's status bar, and
// helpers that adapt a frame's menu bar and tool bar at run time.
#pragma once

#include <wx/gdicmn.h>
#include <wx/menu.h>
#include <wx/string.h>

class wxFrame;
class wxMenuBar;
class wxStatusBar;
class wxWindow;

namespace lmx {

// A context menu of a window. Shown over the window's frame, it puts the help
// text of the highlighted entry into the frame's status bar and hands the
// chosen command to the window, even though the frame showed the menu.
class PopupMenu : public wxMenu {
public:
    explicit PopupMenu(wxWindow* window);
    ~PopupMenu() override;
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // Shows the menu modally at pos (the window's client coordinates), or at the
    // mouse position for wxDefaultPosition; returns once the command is handled.
    void Popup(const wxPoint& pos = wxDefaultPosition);
    void PopupAt(int x, int y) { Popup(wxPoint(x, y)); }

private:
    wxStatusBar* HelpStatusBar() const;
    void ConnectToFrame();
    void DisconnectFromFrame();
    void RestoreStatusText();
    void OnMenuOpen(wxMenuEvent& event);
    void OnMenuClose(wxMenuEvent& event);
    void OnMenuHighlight(wxMenuEvent& event);
    void OnForwardCommand(wxCommandEvent& event);

    wxWindow* m_window;
    wxFrame* m_helpFrame = nullptr;
    bool m_helpTextPushed = false;
    bool m_forwarding = false;
};

// Enables or disables the command id in the frame's menu bar and tool bar
// (a control placed in the tool bar under that id wins over a tool).
void EnableCommand(wxFrame* frame, int id, bool enable);
void DisableCommand(wxFrame* frame, int id);

// Deletes separators at the start and end of the menu and all but one of each
// run of adjacent separators; returns how many were deleted.
int RemoveSurplusSeparators(wxMenu* menu);
int RemoveSurplusSeparatorsByTitle(wxMenuBar* menuBar, const wxString& title);
int RemoveSurplusSeparatorsByTitle(wxFrame* frame, const wxString& title);

// Insert a new item next to the reference item; an item that already has the id
// is returned unchanged. Null when the reference item does not exist. With
// separator true a separator goes between the reference and the new item
// (before the new item when inserting before).
wxMenuItem* InsertMenuItemAfter(wxMenu* menu, int afterId, int id, const wxString& label, const wxString& help,
                                bool separator, wxItemKind kind = wxITEM_NORMAL);
wxMenuItem* InsertMenuItemAfter(wxMenuBar* menuBar, int afterId, int id, const wxString& label,
                                const wxString& help, bool separator, wxItemKind kind = wxITEM_NORMAL);
wxMenuItem* InsertMenuItemBefore(wxMenu* menu, int beforeId, int id, const wxString& label, const wxString& help,
                                 bool separator, wxItemKind kind = wxITEM_NORMAL);
wxMenuItem* InsertMenuItemBefore(wxMenuBar* menuBar, int beforeId, int id, const wxString& label,
                                 const wxString& help, bool separator, wxItemKind kind = wxITEM_NORMAL);

// show: the insert operation above; hide: the item with id is deleted from the
// menu that holds it and null is returned (the item no longer exists).
wxMenuItem* ShowMenuItem(bool show, wxMenuBar* menuBar, int afterId, int id, const wxString& label,
                         const wxString& help, bool separator, wxItemKind kind = wxITEM_NORMAL);
wxMenuItem* ShowMenuItem(bool show, wxMenu* menu, int afterId, int id, const wxString& label,
                         const wxString& help, bool separator, wxItemKind kind = wxITEM_NORMAL);
wxMenuItem* ShowMenuItemBefore(bool show, wxMenuBar* menuBar, int beforeId, int id, const wxString& label,
                               const wxString& help, bool separator, wxItemKind kind = wxITEM_NORMAL);
wxMenuItem* ShowMenuItemBefore(bool show, wxMenu* menu, int beforeId, int id, const wxString& label,
                               const wxString& help, bool separator, wxItemKind kind = wxITEM_NORMAL);

// Inserts the menu titled title after (before) the menu afterTitle (beforeTitle)
// of the frame's menu bar, or removes it. Showing returns menu when it was
// inserted; hiding returns the removed menu, which then belongs to the caller.
wxMenu* ShowMenuAfter(bool show, wxFrame* frame, const wxString& afterTitle, wxMenu* menu, const wxString& title);
wxMenu* ShowMenuBefore(bool show, wxFrame* frame, const wxString& beforeTitle, wxMenu* menu,
                       const wxString& title);

// The position of the item id among the menu's own items; -1 when absent.
int GetMenuItemPosition(wxMenu* menu, int id);
// The position of id in the menu of the menu bar that holds it; that menu is
// stored through menu (null when none). -1 when absent.
int FindMenuItemPosition(wxMenuBar* menuBar, int id, wxMenu** menu);

} // namespace lmx
