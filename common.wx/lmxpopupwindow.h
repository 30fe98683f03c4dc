// The frameless popup that small editors open over the control being edited.
// It lies over its parent, takes the focus and ends exactly once: confirmed
// (an OK event with the value and how it was confirmed) or cancelled (Esc,
// losing activation, a character typed into the popup frame itself).
#pragma once

#include "core/lmvariant.h"

#include <wx/event.h>
#include <wx/toplevel.h>

#include <cstdint>

namespace lmx {

// Posted to the opener when a popup is confirmed.
class PopupWindowOKEvent : public wxCommandEvent {
public:
    PopupWindowOKEvent(const lm::Variant& value = lm::Variant(), int32_t closingCode = 0);
    wxEvent* Clone() const override { return new PopupWindowOKEvent(*this); }

    const lm::Variant& GetValue() const { return m_value; }
    int32_t GetClosingCode() const { return m_closingCode; }

private:
    lm::Variant m_value;
    int32_t m_closingCode;
};

// Posted to the opener when a popup is cancelled.
class PopupWindowCancelEvent : public wxCommandEvent {
public:
    PopupWindowCancelEvent();
    wxEvent* Clone() const override { return new PopupWindowCancelEvent(*this); }
};

class PopupWindow : public wxTopLevelWindow {
public:
    // How a popup was confirmed, carried by the OK event.
    enum ClosingCode : int32_t {
        ConfirmedByEnter = 2, // the confirm button, Enter, numpad Enter
        ConfirmedByTab = 3,
        ConfirmedByShiftTab = 4,
    };

    // Two-step construction: no window yet; dismissing only hides.
    PopupWindow();
    // A hidden popup that follows its parent's moves; dismissing destroys it.
    PopupWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, long style, const wxString& name);
    ~PopupWindow() override;

    // Moves the popup so that its top-left corner lies on the screen point;
    // editors put their main control there instead.
    virtual void SetAnchor(const wxPoint& screenPosition);
    // The key that started the edit; editors take its character.
    virtual void HandleStartingKey(const wxKeyEvent& event);
    // Anchors the popup one pixel right and below the parent's top-left corner.
    virtual void AnchorToParent();

    // Result events go to this handler instead of the parent.
    void SetResultHandler(wxEvtHandler* handler) { m_resultHandler = handler; }

    // Post the result (only the first result of a showing counts), then dismiss.
    void Confirm(const lm::Variant& value, int32_t closingCode);
    void Cancel();
    // Closes (destroying) or hides the popup.
    void Dismiss();

    bool IsResultSent() const { return m_resultSent; }

private:
    void FollowParentMoves(bool follow);
    void PostResult(wxCommandEvent& event);
    void OnParentMove(wxMoveEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnShow(wxShowEvent& event);

    bool m_resultSent = false;
    bool m_destroyOnDismiss = false;
    wxEvtHandler* m_resultHandler = nullptr;

    wxDECLARE_DYNAMIC_CLASS(PopupWindow);
    wxDECLARE_EVENT_TABLE();
};

using PopupWindowOKEventFunction = void (wxEvtHandler::*)(PopupWindowOKEvent&);
using PopupWindowCancelEventFunction = void (wxEvtHandler::*)(PopupWindowCancelEvent&);

} // namespace lmx

wxDECLARE_EVENT(lmxEVT_POPUP_WINDOW_OK, lmx::PopupWindowOKEvent);
wxDECLARE_EVENT(lmxEVT_POPUP_WINDOW_CANCEL, lmx::PopupWindowCancelEvent);

#define EVT_POPUP_WINDOW_OK(id, fn) \
    wx__DECLARE_EVT1(lmxEVT_POPUP_WINDOW_OK, id, wxEVENT_HANDLER_CAST(lmx::PopupWindowOKEventFunction, fn))
#define EVT_POPUP_WINDOW_CANCEL(id, fn) \
    wx__DECLARE_EVT1(lmxEVT_POPUP_WINDOW_CANCEL, id, wxEVENT_HANDLER_CAST(lmx::PopupWindowCancelEventFunction, fn))
