// Items that serve as buttons on a cockpit screen: while they carry a
// command they show a hand cursor and a coloured frame under the mouse and
// run the command on a click or on Enter. Web addresses open in the browser;
// any other command goes to the main frame as a text command.
#pragma once

#include "src/cockpit/controlitem.h"

class ControlItemClickable : public ControlItem {
public:
    ControlItemClickable(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                         const wxPoint& pos, const wxSize& size, long style, const wxString& name);

    bool NeedsUpdate() const override { return false; }

    void RunCommand();
    const wxString& GetCommand() const { return m_command; }
    int GetHoverCount() const { return m_hoverCount; }
    bool IsFocused() const { return m_focused; }
    // The frame's colour now: "selected" under the mouse, else "border".
    wxColour GetFrameColour() const;

    static constexpr int kFrameWidth = 3;

private:
    void OnMouse(wxMouseEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    // The item's area within its parent, which shows through the frame's place.
    void RefreshParentArea();

    bool m_focused = false;
    int m_hoverCount = 0;
    wxColour m_borderColour;
    wxColour m_selectedColour;
    wxString m_command;

    wxDECLARE_CLASS(ControlItemClickable);
    wxDECLARE_EVENT_TABLE();
};
