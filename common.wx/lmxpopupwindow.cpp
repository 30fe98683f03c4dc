/*
 * Runs a popup laid over its parent, from showing to a single result. Being shown clears
 * m_resultSent and anchors the popup; parent moves anchor it again. Confirm and Cancel pass an
 * event to PostResult, which queues it and sets the flag, and then call Dismiss, which closes or
 * hides the window. Losing activation and characters reaching the popup itself end in Cancel.
 */
#include "common.wx/lmxpopupwindow.h"

#include "common.wx/lmxwindowpos.h"
#include <wx/frame.h>

wxDEFINE_EVENT(lmxEVT_POPUP_WINDOW_OK, lmx::PopupWindowOKEvent);
wxDEFINE_EVENT(lmxEVT_POPUP_WINDOW_CANCEL, lmx::PopupWindowCancelEvent);

namespace lmx {

PopupWindowOKEvent::PopupWindowOKEvent(const lm::Variant& value, int32_t closingCode)
    : wxCommandEvent(lmxEVT_POPUP_WINDOW_OK, 0), m_value(value), m_closingCode(closingCode)
{
}

PopupWindowCancelEvent::PopupWindowCancelEvent() : wxCommandEvent(lmxEVT_POPUP_WINDOW_CANCEL, 0) {}

wxIMPLEMENT_DYNAMIC_CLASS(PopupWindow, wxTopLevelWindow);

wxBEGIN_EVENT_TABLE(PopupWindow, wxTopLevelWindow)
    EVT_CONTEXT_MENU(PopupWindow::OnContextMenu)
    EVT_ACTIVATE(PopupWindow::OnActivate)
    EVT_CHAR(PopupWindow::OnChar)
    EVT_SHOW(PopupWindow::OnShow)
wxEND_EVENT_TABLE()

PopupWindow::PopupWindow() = default;

PopupWindow::PopupWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, long style,
                         const wxString& name)
    : m_destroyOnDismiss(true)
{
    Create(parent, id, wxString(), position, wxDefaultSize, style | wxPOPUP_WINDOW | wxFRAME_NO_TASKBAR, name);
    Hide();
    // Needs the parent that Create has set. A default-constructed popup does not get here and so
    // does not follow moves.
    FollowParentMoves(true);
}

PopupWindow::~PopupWindow()
{
    FollowParentMoves(false);
    m_resultHandler = nullptr;
}

void PopupWindow::FollowParentMoves(bool follow)
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    // GTK tells a child control nothing when its frame moves: the frame's moves count too.
    wxWindow* topLevel = GetTopLevelParent(parent);
    // A parent that is itself top-level is listed once, with null in the second place, so that one
    // move does not anchor the popup twice.
    for (wxWindow* moving : {parent, topLevel == parent ? nullptr : topLevel}) {
        if (!moving)
            continue;
        if (follow)
            moving->Bind(wxEVT_MOVE, &PopupWindow::OnParentMove, this);
        else
            moving->Unbind(wxEVT_MOVE, &PopupWindow::OnParentMove, this);
    }
}

void PopupWindow::SetAnchor(const wxPoint& screenPosition)
{
    Move(screenPosition);
}

void PopupWindow::HandleStartingKey(const wxKeyEvent&) {}

namespace {

// The window's top-left corner on screen. GTK places a moved child only later,
// so a child's position is taken from the one wx keeps, through its parent.
wxPoint ScreenOrigin(wxWindow* window)
{
    wxWindow* parent = window->GetParent();
    if (window->IsTopLevel() || !parent)
        return window->GetScreenPosition();
    // A child at (10, 20) in a parent whose client area starts at (100, 100) on screen gives (110,
    // 120).
    return parent->ClientToScreen(window->GetPosition());
}

} // namespace

void PopupWindow::AnchorToParent()
{
    if (wxWindow* parent = GetParent())
        SetAnchor(ScreenOrigin(parent) + wxPoint(1, 1));
}

void PopupWindow::Confirm(const lm::Variant& value, int32_t closingCode)
{
    // The result is posted before dismissing, because dismissing can deactivate the popup and so
    // call Cancel. The flag set by then keeps a cancel event from following the OK event.
    if (!m_resultSent) {
        PopupWindowOKEvent event(value, closingCode);
        PostResult(event);
    }
    Dismiss();
}

void PopupWindow::Cancel()
{
    if (!m_resultSent) {
        PopupWindowCancelEvent event;
        PostResult(event);
    }
    Dismiss();
}

void PopupWindow::Dismiss()
{
    // Close asks for the destruction that wx carries out later for top-level windows, so a handler
    // that called this can still finish.
    if (m_destroyOnDismiss)
        Close(false);
    else
        Hide();
}

void PopupWindow::PostResult(wxCommandEvent& event)
{
    // The popup's own id lets the opener's event table entries match by id.
    event.SetId(GetId());
    wxEvtHandler* target = m_resultHandler;
    if (!target && GetParent())
        target = GetParent()->GetEventHandler();
    // Without a target the flag stays false, as nothing was sent.
    if (!target)
        return;
    // Posted, not processed: the opener sees the result after this popup's handler returned.
    wxPostEvent(target, event);
    m_resultSent = true;
}

void PopupWindow::OnParentMove(wxMoveEvent& event)
{
    AnchorToParent();
    event.Skip();
}

void PopupWindow::OnContextMenu(wxContextMenuEvent& event)
{
    // The opener's own context menu must not open over the popup.
    event.StopPropagation();
    event.Skip();
}

void PopupWindow::OnActivate(wxActivateEvent& event)
{
    if (!event.GetActive())
        Cancel();
    event.Skip();
}

void PopupWindow::OnChar(wxKeyEvent& event)
{
    Cancel();
    event.Skip();
}

void PopupWindow::OnShow(wxShowEvent& event)
{
    // A popup that was only hidden can be shown again: each showing may send a new result and
    // finds the parent's present position.
    if (event.IsShown()) {
        m_resultSent = false;
        AnchorToParent();
    }
    event.Skip();
}

} // namespace lmx
