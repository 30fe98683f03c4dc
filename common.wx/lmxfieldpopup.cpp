/*
 * Lays out and runs a popup that edits one field, leaving the field itself, its result and its
 * layout to derived classes. A derived popup builds its rows from StartRows through AddRow or
 * AddHelpText to FinishRows, and only then can FitOverAnchor size and place it. Key presses and
 * the two buttons end in the same two ways, Cancel or SendResult with a closing code. The button
 * pictures are drawn pixel by pixel into transparent images, so they fit either picture size.
 */
#include "common.wx/lmxfieldpopup.h"

#include "common.wx/lmxtextsizer.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstdlib>

namespace lmx {

namespace {

constexpr int kSmallPicture = 10;
constexpr int kLargePicture = 16;
const wxColour kConfirmGreen(0x00, 0xC0, 0x00);
const wxColour kCancelRed(0xFF, 0x00, 0x00);

wxImage TransparentImage(int size)
{
    wxImage image(size, size);
    image.InitAlpha();
    // InitAlpha only adds the alpha channel; clearing it here leaves just the pixels that
    // DrawThickLine makes opaque visible on the button.
    std::fill_n(image.GetAlpha(), size * size, wxALPHA_TRANSPARENT);
    return image;
}

// A line two pixels thick (the pixel below each point doubles it).
void DrawThickLine(wxImage& image, wxPoint from, wxPoint to, const wxColour& colour)
{
    // One step for each pixel of the longer axis leaves no holes in the line. From (1, 4) to (4,
    // 7) there are 3 steps, giving (1, 4), (2, 5), (3, 6) and (4, 7). When both ends coincide
    // steps is 0, and the divisor of at least 1 keeps the single point drawable.
    const int steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    for (int i = 0; i <= steps; ++i) {
        const int x = from.x + (to.x - from.x) * i / std::max(steps, 1);
        const int y = from.y + (to.y - from.y) * i / std::max(steps, 1);
        for (int row = y; row <= y + 1; ++row) {
            // Points outside the image are skipped, since wxImage has no pixel to set there.
            if (x < 0 || row < 0 || x >= image.GetWidth() || row >= image.GetHeight())
                continue;
            image.SetRGB(x, row, colour.Red(), colour.Green(), colour.Blue());
            image.SetAlpha(x, row, wxALPHA_OPAQUE);
        }
    }
}

} // namespace

wxBitmap PopupConfirmPicture(int size)
{
    wxImage image = TransparentImage(size);
    // The knee is the lowest point of the check mark. For size 10 the strokes run (1, 4) to (4, 7)
    // to (8, 1); the doubled line reaches row 8 and leaves row 9 empty.
    const wxPoint knee(size * 2 / 5, size - 3);
    DrawThickLine(image, wxPoint(1, size / 2 - 1), knee, kConfirmGreen);
    DrawThickLine(image, knee, wxPoint(size - 2, 1), kConfirmGreen);
    return wxBitmap(image);
}

wxBitmap PopupCancelPicture(int size)
{
    wxImage image = TransparentImage(size);
    // Both strokes end at row size - 2, because the doubling adds row size - 1: a picture of 10
    // pixels is filled from row 0 to row 9.
    DrawThickLine(image, wxPoint(1, 0), wxPoint(size - 2, size - 2), kCancelRed);
    DrawThickLine(image, wxPoint(size - 2, 0), wxPoint(1, size - 2), kCancelRed);
    return wxBitmap(image);
}

wxBEGIN_EVENT_TABLE(FieldPopupWindow, PopupWindow)
    EVT_BUTTON(FieldPopupWindow::CancelButtonId, FieldPopupWindow::OnCancelButton)
    EVT_BUTTON(FieldPopupWindow::ConfirmButtonId, FieldPopupWindow::OnConfirmButton)
    EVT_PAINT(FieldPopupWindow::OnPaint)
wxEND_EVENT_TABLE()

FieldPopupWindow::FieldPopupWindow() = default;

FieldPopupWindow::FieldPopupWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, long style,
                                   const wxString& name)
    : PopupWindow(parent, id, position, style, name), m_anchor(position)
{
    // OnPaint fills the whole client area, so the toolkit need not erase it first, which would
    // flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
}

void FieldPopupWindow::ShowWithResultHandler(PopupWindow* popup, wxEvtHandler* resultHandler)
{
    if (resultHandler)
        popup->SetResultHandler(resultHandler);
    popup->Show();
}

void FieldPopupWindow::SetAnchor(const wxPoint& screenPosition)
{
    // The anchor is stored before LayOut runs, so that a FitOverAnchor called from there already
    // reads the new point.
    m_anchor = screenPosition;
    LayOut();
}

void FieldPopupWindow::AddButtons(wxSizer* row, int fieldHeight, int largeButtonHeight)
{
    // A field exactly largeButtonHeight high already gets the large picture.
    const int picture = fieldHeight < largeButtonHeight ? kSmallPicture : kLargePicture;
    const wxSize size(fieldHeight, fieldHeight);
    const long style = wxBORDER_SIMPLE | wxBU_AUTODRAW;
    row->Add(new wxBitmapButton(this, ConfirmButtonId, PopupConfirmPicture(picture), wxDefaultPosition, size, style,
                                wxDefaultValidator, wxT("button")));
    row->Add(new wxBitmapButton(this, CancelButtonId, PopupCancelPicture(picture), wxDefaultPosition, size, style,
                                wxDefaultValidator, wxT("button")));
}

void FieldPopupWindow::StartRows(wxSizer* fieldRow)
{
    // Must run before AddRow and FinishRows, which use m_mainSizer without a check.
    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    m_mainSizer->AddSpacer(Gap);
    m_mainSizer->Add(fieldRow, 0, wxEXPAND | wxLEFT | wxRIGHT, Gap);
}

void FieldPopupWindow::AddRow(wxSizer* row)
{
    m_mainSizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, Gap);
}

void FieldPopupWindow::AddHelpText(const wxString& text)
{
    AddRow(CreateTextSizer(this, text));
}

void FieldPopupWindow::FinishRows()
{
    m_mainSizer->AddSpacer(Gap);
    // From here on the window owns the sizer and, through it, the rows.
    SetSizer(m_mainSizer);
}

void FieldPopupWindow::FitOverAnchor()
{
    // The order matters: SetSizeHints gives the window its size, Layout then places the field, and
    // only after that does the field's position below mean anything.
    m_mainSizer->SetSizeHints(this);
    Layout();

    // wx's own record of the child position: GTK places children only later. The
    // popup has no frame, and a hidden one cannot ask the server for its client origin.
    const wxPoint fieldOnScreen = GetPosition() + GetClientAreaOrigin() + GetField()->GetPosition();
    // The popup moves by the field's distance from the anchor. With the field at (206, 106) and
    // the anchor at (200, 100) it moves by (-6, -6).
    if (fieldOnScreen != m_anchor)
        Move(GetPosition() + (m_anchor - fieldOnScreen));
    // Comes last, so near the edge of the display staying visible wins over lying exactly on the
    // anchor.
    FitWindowIntoDisplay(this, GetParent());
}

void FieldPopupWindow::HandleFieldKey(wxKeyEvent& event, bool ctrlF4Cancels)
{
    const int key = event.GetKeyCode();
    const bool closeKey = key == WXK_F4 && (event.AltDown() || (ctrlF4Cancels && event.ControlDown()));
    if (key == WXK_ESCAPE || closeKey) {
        Cancel();
    } else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        SendResult(ConfirmedByEnter);
    } else if (key == WXK_TAB) {
        // Tab is the one key not skipped: passed on, it could also move the focus by the toolkit's
        // own navigation.
        SendResult(event.ShiftDown() ? ConfirmedByShiftTab : ConfirmedByTab);
        return;
    }
    event.Skip();
}

void FieldPopupWindow::PaintOverBackground(wxDC&) {}

void FieldPopupWindow::OnConfirmButton(wxCommandEvent&)
{
    FocusField();
    SendResult(ConfirmedByEnter);
}

void FieldPopupWindow::OnCancelButton(wxCommandEvent&)
{
    Cancel();
}

void FieldPopupWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetPen(wxPen(GetForegroundColour()));
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    // One call paints both the background, with the brush, and the one-pixel outline, with the
    // pen.
    dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
    PaintOverBackground(dc);
}

} // namespace lmx
