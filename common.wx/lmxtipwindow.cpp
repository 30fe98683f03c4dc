/*
 * Shows a text in a small box that is a child of the top-level window. The constructor creates the
 * window, LayOutText splits the text into m_lines and sizes the window to them, and PlaceNear then
 * reads that size to choose a position, so these steps must keep their order. OnPaint draws the
 * stored lines with the line height found during layout.
 */
#include "common.wx/lmxtipwindow.h"

#include "common.wx/lmxwindowpos.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace lmx {

namespace {
// Room kept around the area the tip must not cover.
constexpr int kClearance = 20;
// Inner margin between frame and text (3) plus the frame, on each side.
constexpr int kTextInset = 3;
constexpr int kSizeExtra = 8;
// Lines wider than this break at the next blank.
constexpr int kLineBreakWidth = 32000;
} // namespace

wxIMPLEMENT_ABSTRACT_CLASS(TipWindow, wxWindow);

wxBEGIN_EVENT_TABLE(TipWindow, wxWindow)
    EVT_PAINT(TipWindow::OnPaint)
wxEND_EVENT_TABLE()

TipWindow::TipWindow(wxWindow* parent, const wxString& text, wxRect rect)
{
    wxWindow* topLevel = GetTopLevelParent(parent);
    // With this style the background is not erased before painting, so OnPaint has to fill the
    // whole client area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(topLevel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxT("panel"));
    Disable();
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    LayOutText(text);
    PlaceNear(parent, topLevel, rect);
    Show();
}

void TipWindow::LayOutText(const wxString& text)
{
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    int widthMax = 0;
    wxString line;
    bool breakAtBlank = false;
    auto measure = [&](const wxString& s) {
        const wxSize size = dc.GetTextExtent(s);
        widthMax = std::max(widthMax, size.x);
        m_lineHeight = std::max(m_lineHeight, size.y);
        return size.x;
    };
    auto finishLine = [&]() {
        measure(line);
        m_lines.Add(line);
        line.clear();
        breakAtBlank = false;
    };
    for (wxUniChar c : text) {
        if (c == wxT('\n')) {
            finishLine();
        } else if (breakAtBlank && (c == wxT(' ') || c == wxT('\t'))) {
            finishLine();
        } else {
            line += c;
            if (measure(line) > kLineBreakWidth)
                breakAtBlank = true;
        }
    }
    // The last line has no newline to end it. Empty text therefore still gives one empty line.
    finishLine();
    // With three lines of height 15, the widest 100, the window becomes 108 x 53.
    const wxSize size(widthMax + kSizeExtra, m_lineHeight * static_cast<int>(m_lines.size()) + kSizeExtra);
    SetSize(0, 0, size.x, size.y);
    SetClientSize(size);
    SetSize(size);
}

void TipWindow::PlaceNear(wxWindow* parent, wxWindow* topLevel, wxRect rect)
{
    if (rect == wxRect())
        rect = wxRect(parent->GetClientAreaOrigin(), parent->GetClientSize());
    rect.Inflate(kClearance);
    // The difference of the two client origins on screen turns parent coordinates into those of
    // the top-level window, where the tip lives.
    rect.Offset(parent->ClientToScreen(wxPoint(0, 0)) - topLevel->ClientToScreen(wxPoint(0, 0)));

    const wxSize clientSize = topLevel->GetClientSize();
    const wxSize tip = GetSize();
    int x = rect.x;
    int y = rect.y + rect.height - 1;
    // The tip goes above only if it fits there completely; otherwise it stays below even when the
    // window cuts it off.
    if (y + tip.y > clientSize.y && tip.y < rect.y)
        y = rect.y - tip.y;
    if (x + tip.x > clientSize.x)
        x = clientSize.x - tip.x;
    Move(x, y);
}

void TipWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.SetPen(wxPen(GetForegroundColour()));
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.SetTextBackground(GetBackgroundColour());
    for (size_t i = 0; i < m_lines.size(); ++i)
        dc.DrawText(m_lines[i], kTextInset, kTextInset + static_cast<int>(i) * m_lineHeight);
}

} // namespace lmx
