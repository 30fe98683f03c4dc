/*
 * Draws a push button on a plain window and uses the mouse capture as its pressed state, with no
 * flag beside it. A left press takes the capture, and a release or a lost capture ends it; each
 * change asks for a repaint, and OnPaint reads the state back from HasCapture. The click is
 * reported only when the release happens over the button.
 */
#include "common.wx/lmxgradientbutton.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(wxGradientButton, wxWindow);

wxBEGIN_EVENT_TABLE(wxGradientButton, wxWindow)
    EVT_SIZE(wxGradientButton::OnSize)
    EVT_PAINT(wxGradientButton::OnPaint)
    EVT_ERASE_BACKGROUND(wxGradientButton::OnEraseBackground)
    EVT_LEFT_DOWN(wxGradientButton::OnLeftDown)
    EVT_LEFT_UP(wxGradientButton::OnLeftUp)
    EVT_MOUSE_CAPTURE_LOST(wxGradientButton::OnCaptureLost)
wxEND_EVENT_TABLE()

wxGradientButton::wxGradientButton() = default;

wxGradientButton::wxGradientButton(wxWindow* parent, wxWindowID id, const wxString& label,
                                   const wxPoint& /*pos*/, const wxSize& size)
    : m_label(label)
{
    // The paint handler covers every pixel, so the toolkit need not clear first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The window is created here and not by the base constructor, so that the background style is
    // set before the native window exists.
    Create(parent, id, wxDefaultPosition, size, wxBORDER_SIMPLE, wxT("panel"));
    SetForegroundColour(wxColour(255, 255, 255));
    SetBackgroundColour(wxColour(0, 0, 0));
    SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxT("Tahoma"),
                   wxFONTENCODING_DEFAULT));
}

void wxGradientButton::SetLabel(const wxString& label)
{
    // OnPaint and DoGetBestSize read m_label, while the base class keeps its own label; both are
    // changed together.
    m_label = label;
    wxWindow::SetLabel(label);
    Refresh();
}

int wxGradientButton::UpperBandHeight(int faceHeight, bool pressed)
{
    // A face 24 pixels high has an upper band of 8, or 9 while pressed, which moves the border
    // between the bands down with the label.
    return faceHeight / 3 + (pressed ? 1 : 0);
}

void wxGradientButton::SetUpperGradient(const wxColour& start, const wxColour& end)
{
    // The colour setters only store their values; a button already on screen shows them at its
    // next repaint.
    m_upperStart = start;
    m_upperEnd = end;
}

void wxGradientButton::SetLowerGradient(const wxColour& start, const wxColour& end)
{
    m_lowerStart = start;
    m_lowerEnd = end;
}

void wxGradientButton::SetPressedColours(const wxColour& upper, const wxColour& lower)
{
    m_upperPressed = upper;
    m_lowerPressed = lower;
}

wxSize wxGradientButton::BestSizeFor(const wxSize& textExtent)
{
    // Leaves 10 pixels on either side of the text and 5 above and below, but at least 40 x 20: a
    // text of 15 x 8 gives 40 x 20, one of 60 x 14 gives 80 x 24.
    return wxSize(std::max(textExtent.x + 20, 40), std::max(textExtent.y + 10, 20));
}

wxSize wxGradientButton::DoGetBestSize() const
{
    return BestSizeFor(GetTextExtent(m_label));
}

void wxGradientButton::OnSize(wxSizeEvent& /*event*/)
{
    Refresh();
}

// Handling the event without doing anything keeps the default erase from flickering before the
// paint.
void wxGradientButton::OnEraseBackground(wxEraseEvent& /*event*/) {}

void wxGradientButton::OnPaint(wxPaintEvent& /*event*/)
{
    wxBufferedPaintDC dc(this);
    wxRect face(GetClientAreaOrigin(), GetClientSize());
    const bool pressed = HasCapture();

    wxRect upper = face;
    upper.height = UpperBandHeight(face.height, pressed);
    wxRect lower = face;
    lower.y += upper.height;
    // The lower band takes the remainder, so the division by three leaves no gap: 25 pixels split
    // into 8 and 17.
    lower.height -= upper.height;
    auto fillBand = [&](const wxRect& band, const wxColour& start, const wxColour& end, const wxColour& flat) {
        if (pressed) {
            // DrawRectangle outlines with the pen, which therefore needs the fill colour.
            dc.SetPen(wxPen(flat, 1, wxPENSTYLE_SOLID));
            dc.SetBrush(wxBrush(flat, wxBRUSHSTYLE_SOLID));
            dc.DrawRectangle(band);
        } else {
            dc.GradientFillLinear(band, start, end, wxSOUTH);
        }
    };
    fillBand(upper, m_upperStart, m_upperEnd, m_upperPressed);
    fillBand(lower, m_lowerStart, m_lowerEnd, m_lowerPressed);

    // The frame is drawn after the bands, which would cover it, and with a transparent brush,
    // which keeps them.
    dc.SetPen(wxPen(GetBackgroundColour(), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, face.width, face.height);

    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    if (pressed)
        face.Offset(1, 1);
    dc.DrawLabel(m_label, face, wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL);
}

void wxGradientButton::OnLeftDown(wxMouseEvent& /*event*/)
{
    // A further press while the button is held must not capture the mouse a second time.
    if (HasCapture())
        return;
    CaptureMouse();
    Refresh();
}

void wxGradientButton::OnLeftUp(wxMouseEvent& event)
{
    // A release whose press began elsewhere is not a click.
    if (!HasCapture())
        return;
    ReleaseMouse();
    Refresh();
    // The event is queued, so its handler runs after this mouse handler has returned. It carries
    // no event object; receivers tell buttons apart by id.
    if (wxRect(GetClientSize()).Contains(event.GetPosition()))
        GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_BUTTON, GetId()));
}

void wxGradientButton::OnCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    // The look follows the capture: a capture taken away shows the button released.
    Refresh();
}
