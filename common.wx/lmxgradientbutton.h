// A self-drawn push button: two horizontal bands of vertical colour gradients
// and a bold white label; sends a button command event when the left button
// is pressed and released over it. The task bar's group headers use it.
#pragma once

#include <wx/colour.h>
#include <wx/window.h>

class wxGradientButton : public wxWindow {
public:
    // The best size for a label of that text extent.
    static wxSize BestSizeFor(const wxSize& textExtent);

public:
    wxGradientButton();
    wxGradientButton(wxWindow* parent, wxWindowID id, const wxString& label,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    wxString GetLabel() const override { return m_label; }
    // Changes the drawn label too (the task bar renames its groups through it).
    void SetLabel(const wxString& label) override;

    // Height of the upper band in a face of that height.
    static int UpperBandHeight(int faceHeight, bool pressed);

    void SetUpperGradient(const wxColour& start, const wxColour& end);
    void SetLowerGradient(const wxColour& start, const wxColour& end);
    void SetPressedColours(const wxColour& upper, const wxColour& lower);

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    wxString m_label;
    wxColour m_upperStart{132, 125, 132};
    wxColour m_upperEnd{74, 69, 74};
    wxColour m_lowerStart{0, 0, 0};
    wxColour m_lowerEnd{57, 56, 57};
    wxColour m_upperPressed{57, 56, 57};
    wxColour m_lowerPressed{0, 0, 0};

    wxDECLARE_DYNAMIC_CLASS(wxGradientButton);
    wxDECLARE_EVENT_TABLE();
};
