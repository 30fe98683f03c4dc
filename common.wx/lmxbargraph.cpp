/*
 * Splits a window into a bar, a text row and background areas, and paints them from a cached
 * layout. The setters store a changed value, mark the layout stale and, if asked, request a
 * repaint. The next paint measures the text, recomputes the layout if it is stale or the text size
 * differs, and fills the areas. Because the layout is computed at paint time, several setters
 * called without refresh cost one computation.
 */
#include "common.wx/lmxbargraph.h"

#include "common.wx/lmxdrawutil.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <cstdint>

namespace lmx {

namespace {

// The bar's share of the available height. The minimum is taken as unsigned
// numbers, so a negative value counts as larger than any range (a full bar).
int BarHeight(int value, int range, int available)
{
    if (range == 0 || available <= 0)
        return 0;
    // The default range of -1 becomes 4294967295 here, so small positive values give no visible
    // bar until a range is set.
    const uint32_t shown = std::min(static_cast<uint32_t>(value), static_cast<uint32_t>(range));
    // The product is formed in 64 bits because it can exceed 32. Value 30 of range 120 with 200
    // pixels available gives 50.
    return static_cast<int>(uint64_t{shown} * static_cast<uint64_t>(available) / static_cast<uint32_t>(range));
}

// Shares the spare width between the two pads, which always add up to it. With 60 spare and a text
// border of 15, right alignment gives 45 and 15, centring 30 and 30, and anything else 15 and 45.
// Text as wide as the row or wider gets no pads.
void PadText(wxRect& row, int textWidth, const BarGraphSettings& settings, BarGraphLayout& layout)
{
    const int spare = row.width - textWidth;
    if (spare > 0) {
        int left = 0;
        int right = 0;
        if (settings.alignment & wxALIGN_RIGHT) {
            right = std::min(settings.textBorderWidth, spare);
            left = std::max(spare - settings.textBorderWidth, 0);
        } else if (settings.alignment & wxALIGN_CENTRE_HORIZONTAL) {
            left = spare / 2;
            right = spare - left;
        } else {
            left = std::min(settings.textBorderWidth, spare);
            right = spare - left;
        }
        layout.leftTextPad = SplitRectLeft(row, left);
        layout.rightTextPad = SplitRectRight(row, right);
    }
    layout.text = row;
}

} // namespace

bool ComputeBarGraphLayout(const wxRect& client, const wxSize& textSize, const BarGraphSettings& settings,
                           BarGraphLayout& layout)
{
    // Returning before the reset leaves the caller's layout untouched.
    if (client.height < 0 || client.width < 0 || textSize.x < 0 || textSize.y < 0)
        return false;
    layout = BarGraphLayout();
    // Top and bottom borders are dropped together when space is short: text 20 high with borders
    // of 15 needs a client height of at least 95.
    const int border = textSize.y + 5 * settings.borderHeight <= client.height ? settings.borderHeight : 0;
    wxRect work = client;
    layout.bottom = SplitRectBottom(work, border);
    layout.top = SplitRectTop(work, border);

    const int gap = textSize.y >= 1 ? settings.centerGapHeight : 0;
    // Gap and text height are set aside before the bar is scaled, so a full bar still leaves them
    // room. The result may be negative, which BarHeight turns into 0.
    const int available = work.height - gap - textSize.y;
    layout.bar = SplitRectBottom(work, BarHeight(settings.value, settings.range, available));
    // Side borders of 20 need a bar wider than 60; a narrower one keeps its full width.
    if (settings.barBorderWidth > 0 && 3 * settings.barBorderWidth < layout.bar.width) {
        layout.leftBarBorder = SplitRectLeft(layout.bar, settings.barBorderWidth);
        layout.rightBarBorder = SplitRectRight(layout.bar, settings.barBorderWidth);
    }

    // The strips are cut from the bottom upwards, so the gap lies on the bar and the text on the
    // gap. Without text width both stay in the work area and end up in the top area.
    if (textSize.x >= 1) {
        layout.gap = SplitRectBottom(work, gap);
        wxRect row = SplitRectBottom(work, textSize.y);
        PadText(row, textSize.x, settings, layout);
    }

    // Without a top border the rest of the work area becomes the top area by
    // itself, so that it is painted too.
    if (layout.top.IsEmpty())
        layout.top = work;
    else
        layout.top.height += work.height;
    return true;
}

wxIMPLEMENT_DYNAMIC_CLASS(BarGraphControl, wxWindow);

wxBEGIN_EVENT_TABLE(BarGraphControl, wxWindow)
    EVT_PAINT(BarGraphControl::OnPaintEvent)
    EVT_SIZE(BarGraphControl::OnSize)
    EVT_ERASE_BACKGROUND(BarGraphControl::OnEraseBackground)
wxEND_EVENT_TABLE()

BarGraphControl::BarGraphControl(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                 const wxSize& size, long style, const wxString& name)
{
    // Without a parent no window is created and the members keep their defaults.
    if (!parent)
        return;
    m_transparent = (style & wxTRANSPARENT_WINDOW) != 0;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, size, style, name);
    SetText(label, false);
}

// With refresh false the layout is still marked stale, so the change shows at the next paint,
// whatever causes it.
void BarGraphControl::Changed(bool refresh)
{
    m_layoutValid = false;
    if (refresh)
        Refresh(true);
}

void BarGraphControl::SetMember(int& member, int value, bool refresh)
{
    if (member == value)
        return;
    member = value;
    Changed(refresh);
}

void BarGraphControl::SetMember(wxColour& member, const wxColour& value, bool refresh)
{
    // Validity is compared as well, so going between an unset and a set colour counts as a change.
    if (member == value && member.IsOk() == value.IsOk())
        return;
    member = value;
    Changed(refresh);
}

void BarGraphControl::SetText(const wxString& text, bool refresh)
{
    if (GetLabel() == text)
        return;
    SetLabel(text);
    Changed(refresh);
}

void BarGraphControl::SetRange(int range, bool refresh)
{
    SetMember(m_settings.range, range, refresh);
}

void BarGraphControl::SetValue(int value, bool refresh)
{
    SetMember(m_settings.value, value, refresh);
}

void BarGraphControl::SetAlignment(int flags, bool refresh)
{
    SetMember(m_settings.alignment, flags, refresh);
}

void BarGraphControl::SetBorderHeight(int height, bool refresh)
{
    SetMember(m_settings.borderHeight, height, refresh);
}

void BarGraphControl::SetCenterGapHeight(int height, bool refresh)
{
    SetMember(m_settings.centerGapHeight, height, refresh);
}

void BarGraphControl::SetTextBorderWidth(int width, bool refresh)
{
    SetMember(m_settings.textBorderWidth, width, refresh);
}

void BarGraphControl::SetBarBorderWidth(int width, bool refresh)
{
    SetMember(m_settings.barBorderWidth, width, refresh);
}

void BarGraphControl::SetBarColour(const wxColour& colour, bool refresh)
{
    SetMember(m_barColour, colour, refresh);
}

void BarGraphControl::SetTextColour(const wxColour& colour, bool refresh)
{
    SetMember(m_textColour, colour, refresh);
}

// Reuses the layout while it is valid and the text size is the same, which also catches a new
// font. The client rectangle is not compared, so a size change must clear m_layoutValid, as OnSize
// does.
bool BarGraphControl::UpdateLayout(const wxRect& client, const wxSize& textSize)
{
    if (m_layoutValid && textSize == m_layoutTextSize)
        return true;
    if (!ComputeBarGraphLayout(client, textSize, m_settings, m_layout))
        return false;
    m_layoutTextSize = textSize;
    m_layoutValid = true;
    return true;
}

void BarGraphControl::OnPaint(wxPaintEvent& /*event*/)
{
    // wxWidgets requires a paint handler to create this object even when it draws nothing, so it
    // comes before any return.
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    // Without an outline pen each rectangle is filled purely with its brush.
    dc.SetPen(*wxTRANSPARENT_PEN);
    const wxString text = GetLabel();
    const wxSize textSize = dc.GetTextExtent(text);
    if (!UpdateLayout(wxRect(GetClientAreaOrigin(), GetClientSize()), textSize))
        return;

    const wxColour background = GetBackgroundColour();
    if (!m_transparent) {
        dc.SetBrush(wxBrush(background, wxBRUSHSTYLE_SOLID));
        for (const wxRect* area : {&m_layout.gap, &m_layout.leftBarBorder, &m_layout.rightBarBorder,
                                   &m_layout.bottom, &m_layout.leftTextPad, &m_layout.rightTextPad, &m_layout.top})
            if (!area->IsEmpty())
                dc.DrawRectangle(*area);
    }
    if (!m_layout.bar.IsEmpty()) {
        dc.SetBrush(wxBrush(m_barColour, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(m_layout.bar);
    }

    const wxColour textColour = m_textColour.IsOk() ? m_textColour : *wxBLACK;
    if (m_layout.text.IsEmpty())
        return;
    if (textColour.Alpha() != 0) {
        // The text area is not among those filled above, so in opaque mode the text brings its own
        // background.
        dc.SetBackgroundMode(m_transparent ? wxBRUSHSTYLE_TRANSPARENT : wxBRUSHSTYLE_SOLID);
        dc.SetTextForeground(textColour);
        dc.SetTextBackground(background);
        dc.DrawLabel(text, m_layout.text, wxALIGN_LEFT | wxALIGN_TOP);
    } else if (!m_transparent) {
        // A fully transparent text colour draws no text, but the row must still be filled or old
        // pixels would stay.
        dc.SetBrush(wxBrush(background, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(m_layout.text);
    }
}

void BarGraphControl::OnSize(wxSizeEvent& /*event*/)
{
    m_layoutValid = false;
    Refresh(true);
}

void BarGraphControl::OnEraseBackground(wxEraseEvent& event)
{
    // Skipping passes the event on to the default erase. Otherwise it ends here, since OnPaint
    // fills the background itself.
    if (m_transparent)
        event.Skip();
}

} // namespace lmx
