/*
 * Builds the lamp pictures from one shared shape and draws a lamp in two stages. Changes of state,
 * blink phase or size end in Redraw, which renders into the bitmap m_picture and asks for a
 * repaint; the paint handler then only copies that bitmap. While the lamp blinks, a timer flips
 * the phase and takes the same path. The two transparent controls hold no picture of their own
 * making: each paints its bitmap or text directly and fills nothing behind it.
 */
#include "common.wx/lmxled.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// One lamp shape for all four pictures: rim '.', body 'X', highlight 'o', transparent ' '.
const char* const kLampRows[] = {
    "      ....      ", "    ..XXXX..    ", "   .XXXXXXXX.   ", "  .XXooXXXXXX.  ",
    " .XXooooXXXXXX. ", " .XXooXXXXXXXX. ", ".XXXXXXXXXXXXXX.", ".XXXXXXXXXXXXXX.",
    ".XXXXXXXXXXXXXX.", ".XXXXXXXXXXXXXX.", " .XXXXXXXXXXXX. ", " .XXXXXXXXXXXX. ",
    "  .XXXXXXXXXX.  ", "   .XXXXXXXX.   ", "    ..XXXX..    ", "      ....      ",
};

struct LampPalette {
    const char* rim;
    const char* body;
    const char* highlight;
};

const LampPalette kOffPalette = {".\tc #404040", "X\tc #808080", "o\tc #B0B0B0"};
const LampPalette kRedPalette = {".\tc #800000", "X\tc #FF0000", "o\tc #FF9090"};
const LampPalette kYellowPalette = {".\tc #808000", "X\tc #FFE000", "o\tc #FFF8A0"};
const LampPalette kGreenPalette = {".\tc #006000", "X\tc #00E000", "o\tc #A0FFA0"};

wxIcon MakeLampIcon(const LampPalette& palette)
{
    // XPM order matters: the header (16 wide, 16 high, 4 colours, 1 character per pixel), then
    // exactly four colour lines, then the 16 rows.
    std::vector<const char*> xpm = {"16 16 4 1", " \tc None", palette.rim, palette.body, palette.highlight};
    xpm.insert(xpm.end(), std::begin(kLampRows), std::end(kLampRows));
    return wxIcon(xpm.data());
}

const LampPalette& PaletteOfColour(int colour)
{
    switch (colour) {
    case 2:
        return kGreenPalette;
    case 3:
        return kYellowPalette;
    default:
        return kRedPalette;
    }
}

} // namespace

void BlinkTimer::Notify()
{
    m_led->ToggleBlinkPhase();
}

wxBEGIN_EVENT_TABLE(awxLed, wxWindow)
    EVT_PAINT(awxLed::OnPaint)
    EVT_SIZE(awxLed::OnSize)
wxEND_EVENT_TABLE()

awxLed::awxLed(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : m_picture(16, 16), m_offIcon(MakeLampIcon(kOffPalette)), m_blinkTimer(std::make_unique<BlinkTimer>(this))
{
    // The picture covers the whole window; nothing is drawn in an erase handler.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // A size event arriving from here on is harmless: the off icon exists already, and the state
    // is still off, so the empty m_onIcon is not drawn.
    Create(parent, id, pos, size, 0, wxT("panel"));
    SetBackgroundColour(parent->GetBackgroundColour());
    SetColour(1);
    // GTK reports the first size later; the icon is placed for the given size now.
    PlaceIcon();
}

awxLed::~awxLed()
{
    // The timer holds a plain pointer to this lamp, so no tick may come once the members start to
    // go.
    m_blinkTimer->Stop();
}

// Only swaps the icon; a lit lamp keeps its old colour on screen until something calls Redraw.
void awxLed::SetColour(int colour)
{
    m_onIcon = MakeLampIcon(PaletteOfColour(colour));
}

// Setting kBlinking again restarts the 500 ms period. The blink phase is kept from earlier
// blinking, so the lamp may start lit or dark.
void awxLed::SetState(int state)
{
    m_state = state;
    if (m_blinkTimer->IsRunning())
        m_blinkTimer->Stop();
    if (state == kBlinking)
        m_blinkTimer->Start(kBlinkPeriodMs, wxTIMER_CONTINUOUS);
    Redraw();
}

void awxLed::ToggleBlinkPhase()
{
    m_blinkPhase = 1 - m_blinkPhase;
    Redraw();
}

void awxLed::Redraw()
{
    RenderPicture();
    // Drawing outside a paint event is unreliable on GTK 3: let the paint handler copy it.
    Refresh(false);
}

void awxLed::RenderPicture()
{
    // With an empty client area the previous picture stays, since a bitmap needs a positive size.
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    if (m_picture.GetSize() != size)
        m_picture = wxBitmap(size);
    wxMemoryDC dc(m_picture);
    dc.SetBackground(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
    dc.Clear();
    dc.DrawIcon(IsLit() ? m_onIcon : m_offIcon, m_offsetX, m_offsetY);
    // The bitmap must leave the memory DC before the paint handler can draw it.
    dc.SelectObject(wxNullBitmap);
}

void awxLed::OnPaint(wxPaintEvent& /*event*/)
{
    // The paint DC is created even when there is nothing to draw, because a paint handler must do
    // so for the area to count as repainted.
    wxPaintDC dc(this);
    if (m_picture.IsOk())
        dc.DrawBitmap(m_picture, 0, 0, false);
}

void awxLed::PlaceIcon()
{
    // Measured on the off icon, but valid for the lit one too: both are 16 x 16.
    const wxPoint offset = lmx::CentreIconOffset(GetClientSize(), m_offIcon.GetSize());
    m_offsetX = offset.x;
    m_offsetY = offset.y;
    Redraw();
}

void awxLed::OnSize(wxSizeEvent& /*event*/)
{
    PlaceIcon();
}

namespace lmx {

namespace {

// Halves rounding down, where plain division rounds towards zero: -3 gives -((3 + 1) / 2) = -2,
// not -1.
int FloorHalf(int value)
{
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

} // namespace

wxPoint CentreIconOffset(const wxSize& window, const wxSize& icon)
{
    // A window 41 wide leaves 25 beside a 16 icon, so x is 12; one 10 wide gives -6, then -3,
    // raised to 0.
    return wxPoint(std::max(FloorHalf(window.x - icon.x), 0), std::max(FloorHalf(window.y - icon.y), 0));
}

wxIMPLEMENT_DYNAMIC_CLASS(TransparentStaticBitmap, wxGenericStaticBitmap);

wxBEGIN_EVENT_TABLE(TransparentStaticBitmap, wxGenericStaticBitmap)
    EVT_PAINT(TransparentStaticBitmap::OnPaint)
wxEND_EVENT_TABLE()

TransparentStaticBitmap::TransparentStaticBitmap(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                                                 const wxPoint& pos, const wxSize& size, long style,
                                                 const wxString& name)
{
    Create(parent, id, bitmap, pos, size, style, name);
}

bool TransparentStaticBitmap::Create(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                                     const wxSize& size, long style, const wxString& name)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxGenericStaticBitmap::Create(parent, id, bitmap, pos, size, style | wxTRANSPARENT_WINDOW, name))
        return false;
    // The parent must not be null: its colours are read here.
    SetBackgroundColour(parent->GetBackgroundColour());
    SetForegroundColour(parent->GetForegroundColour());
    return true;
}

void TransparentStaticBitmap::Draw(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    const wxBitmap bitmap = GetBitmap();
    // The last argument honours the bitmap's mask, so masked pixels leave the background showing.
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, 0, 0, true);
}

wxIMPLEMENT_DYNAMIC_CLASS(TransparentStaticText, wxGenericStaticText);

wxBEGIN_EVENT_TABLE(TransparentStaticText, wxGenericStaticText)
    EVT_PAINT(TransparentStaticText::OnPaint)
    EVT_ERASE_BACKGROUND(TransparentStaticText::OnEraseBackground)
wxEND_EVENT_TABLE()

TransparentStaticText::TransparentStaticText(wxWindow* parent, wxWindowID id, const wxString& label,
                                             const wxPoint& pos, const wxSize& size, long style,
                                             const wxString& name)
{
    Create(parent, id, label, pos, size, style, name);
}

bool TransparentStaticText::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                   const wxSize& size, long style, const wxString& name)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxGenericStaticText::Create(parent, id, label, pos, size, style | wxTRANSPARENT_WINDOW, name))
        return false;
    SetForegroundColour(parent->GetForegroundColour());
    return true;
}

void TransparentStaticText::SetLabel(const wxString& label)
{
    // The control may shrink to the new text: the area of the old one is repainted too.
    const wxRect before(GetPosition(), GetSize());
    // The old rectangle is taken before this call, which may resize the control. If the width
    // drops from 80 to 50, the union still covers 80, so no old letters remain.
    wxGenericStaticText::SetLabel(label);
    if (wxWindow* parent = GetParent())
        parent->RefreshRect(before.Union(wxRect(GetPosition(), GetSize())), true);
}

void TransparentStaticText::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(GetForegroundColour());
    // Text starts at the top left corner whatever alignment the style asks for.
    dc.DrawText(GetLabel(), 0, 0);
}

} // namespace lmx
