// A vertical level indicator: a bar that grows upwards from the bottom in
// proportion to an integer value within a range, with a one-line text riding
// just above the bar.
#pragma once

#include <wx/colour.h>
#include <wx/window.h>

namespace lmx {

struct BarGraphSettings {
    int alignment = wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL;
    int range = -1;
    int value = 0;
    int borderHeight = 15;
    int centerGapHeight = 15;
    int textBorderWidth = 15;
    int barBorderWidth = 20;
};

// The areas of the control; together they cover the client area once.
struct BarGraphLayout {
    wxRect text, bar, top, gap, bottom, leftBarBorder, leftTextPad, rightBarBorder, rightTextPad;
};

// Lays the control out for a client rectangle and a text of that size; false
// (nothing to paint) for negative sizes. A value above the range or below zero
// gives a full bar; a range of 0 gives no bar.
bool ComputeBarGraphLayout(const wxRect& client, const wxSize& textSize, const BarGraphSettings& settings,
                           BarGraphLayout& layout);

class BarGraphControl : public wxWindow {
public:
    BarGraphControl() = default;
    BarGraphControl(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0,
                    const wxString& name = wxT("BarGraphControl"));

    virtual void SetText(const wxString& text, bool refresh = true);
    virtual void SetRange(int range, bool refresh = true);
    virtual void SetValue(int value, bool refresh = true);
    virtual void SetAlignment(int flags, bool refresh = true);
    virtual void SetBorderHeight(int height, bool refresh = true);
    virtual void SetCenterGapHeight(int height, bool refresh = true);
    virtual void SetTextBorderWidth(int width, bool refresh = true);
    virtual void SetBarBorderWidth(int width, bool refresh = true);
    virtual void SetBarColour(const wxColour& colour, bool refresh = true);
    virtual void SetTextColour(const wxColour& colour, bool refresh = true);
    int GetValue() const { return m_settings.value; }
    int GetRange() const { return m_settings.range; }

    bool AcceptsFocus() const override { return false; }
    bool HasTransparentBackground() override { return m_transparent; }

protected:
    virtual void OnPaint(wxPaintEvent& event);

private:
    void SetMember(int& member, int value, bool refresh);
    void SetMember(wxColour& member, const wxColour& value, bool refresh);
    void Changed(bool refresh);
    bool UpdateLayout(const wxRect& client, const wxSize& textSize);
    void OnPaintEvent(wxPaintEvent& event) { OnPaint(event); }
    void OnSize(wxSizeEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    bool m_transparent = false;
    BarGraphSettings m_settings;
    wxColour m_textColour = *wxBLACK;
    wxColour m_barColour = *wxBLUE;
    bool m_layoutValid = false;
    BarGraphLayout m_layout;
    wxSize m_layoutTextSize{0, 0};

    wxDECLARE_DYNAMIC_CLASS(BarGraphControl);
    wxDECLARE_EVENT_TABLE();
};

} // namespace lmx
