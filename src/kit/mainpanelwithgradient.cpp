/*
 * Builds pages with a gradient background and paints them. Create chooses the parent by mode: the
 * caller's window, or a new scrolled container that then holds the page in a sizer. Paint events
 * of both windows end in PaintBackground, which measures the host window, draws the bands and, on
 * the page alone, the card.
 */
#include "src/kit/mainpanelwithgradient.h"

#include "common.wx/lmxdrawutil.h"
#include "common.wx/lmxled.h"

#include <wx/dcbuffer.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

namespace pagelook {

const wxColour& GradientTop()
{
    static const wxColour colour(220, 222, 226);
    return colour;
}

const wxColour& GradientBottom()
{
    static const wxColour colour(238, 242, 245);
    return colour;
}

const wxColour& CardColour()
{
    static const wxColour colour(232, 232, 232);
    return colour;
}

// The gradient keeps its full height even in a lower window, which then shows just its upper part.
// At y 0 and height 600, the gradient covers rows 0 to 399 and the solid band starts at 399 with
// height 201, ending at 600 with one row of overlap.
Bands BandsFor(const wxRect& client)
{
    Bands bands;
    bands.gradient = wxRect(client.x, client.y, client.width, kGradientHeight);
    if (client.height > kGradientHeight)
        bands.solid = wxRect(client.x, client.y + kGradientHeight - 1, client.width,
                             client.height - (kGradientHeight - 1));
    return bands;
}

} // namespace pagelook

namespace {

constexpr int kScrollStep = 20;
constexpr double kTitleScale = 1.2;

wxWindow* PageParent(wxWindow* parent, int mode)
{
    if (mode != MainPanelWithGradient::Scrolled)
        return parent;
    return new wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE | wxHSCROLL | wxVSCROLL, wxT("panel"));
}

} // namespace

wxIMPLEMENT_ABSTRACT_CLASS(MainPanelWithGradient, MainPanel);

MainPanelWithGradient::MainPanelWithGradient(InverterDocument* doc, wxWindow* parent, int mode, const wxString& name)
{
    Create(doc, parent, mode, name);
}

bool MainPanelWithGradient::Create(InverterDocument* doc, wxWindow* parent, int mode, const wxString& name)
{
    if (!MainPanel::Create(doc, PageParent(parent, mode), name))
        return false;
    m_mode = mode;
    // wxAutoBufferedPaintDC needs this style, which also stops the system from erasing the
    // background before each paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &MainPanelWithGradient::OnPaint, this);
    if (m_mode == Scrolled) {
        // The cast holds because PageParent made the parent in this mode.
        auto* container = static_cast<wxScrolledWindow*>(GetParent());
        container->SetScrollRate(kScrollStep, kScrollStep);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(this, 0);
        container->SetSizer(sizer);
        container->SetBackgroundStyle(wxBG_STYLE_PAINT);
        container->Bind(wxEVT_PAINT, &MainPanelWithGradient::OnContainerPaint, this);
    }
    SetBackgroundColour(pagelook::CardColour());
    return true;
}

wxWindow* MainPanelWithGradient::GetHostWindow()
{
    return m_mode == Scrolled ? GetParent() : this;
}

// A scrolled page is destroyed through its container, which takes the page with it as its child;
// destroying the page alone would leave an empty container behind.
bool MainPanelWithGradient::Destroy()
{
    if (m_mode == Scrolled)
        return GetParent()->Destroy();
    return MainPanel::Destroy();
}

wxWindow* MainPanelWithGradient::CreateTitleText(const wxString& text)
{
    auto* title = new lmx::TransparentStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0,
                                                 wxT("staticText"));
    title->SetFont(GetFont().Scaled(static_cast<float>(kTitleScale)).Bold());
    return title;
}

void MainPanelWithGradient::PaintBackground(wxDC& dc, wxWindow* painted)
{
    wxWindow* host = GetHostWindow();
    const pagelook::Bands bands = pagelook::BandsFor(wxRect(host->GetClientAreaOrigin(), host->GetClientSize()));
    dc.GradientFillLinear(bands.gradient, pagelook::GradientTop(), pagelook::GradientBottom(), wxDOWN);
    if (!bands.solid.IsEmpty()) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(pagelook::GradientBottom()));
        dc.DrawRectangle(bands.solid);
    }
    // The container gets the bands only. The card also needs a content sizer, whose position is
    // relative to the page.
    if (painted != this || !m_contentSizer)
        return;
    const wxRect card(m_contentSizer->GetPosition(), m_contentSizer->GetSize());
    // The card uses the page's background colour, set in Create, so changing that colour recolours
    // the card.
    dc.SetPen(wxPen(GetBackgroundColour()));
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(card);
    lmx::Draw3DFrame(dc, card, 1);
}

void MainPanelWithGradient::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintBackground(dc, this);
}

void MainPanelWithGradient::OnContainerPaint(wxPaintEvent& event)
{
    auto* container = static_cast<wxWindow*>(event.GetEventObject());
    wxAutoBufferedPaintDC dc(container);
    PaintBackground(dc, container);
}
