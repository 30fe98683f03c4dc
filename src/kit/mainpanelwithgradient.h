// A page painted with the light gradient of the centre pane, its content on a
// grey card. In mode 1 the page lives in a scrolled container of its own,
// which the main frame docks; in mode 0 the page is docked itself.
#pragma once

#include "src/kit/mainpanel.h"

#include <wx/gdicmn.h>

class wxDC;
class wxSizer;

namespace pagelook {

constexpr int kGradientHeight = 400;
const wxColour& GradientTop();
const wxColour& GradientBottom();
const wxColour& CardColour();

// How the client rectangle is painted: the gradient band at the top, and the
// solid band below it (empty when the client area is no higher than the gradient).
struct Bands {
    wxRect gradient;
    wxRect solid;
};
Bands BandsFor(const wxRect& client);

} // namespace pagelook

class MainPanelWithGradient : public MainPanel {
public:
    enum Mode { Placed = 0, Scrolled = 1 };

    MainPanelWithGradient(InverterDocument* doc, wxWindow* parent, int mode, const wxString& name);

    wxWindow* GetHostWindow() override;
    bool Destroy() override;

    // The page's title line: its font enlarged by 1.2 and bold.
    wxWindow* CreateTitleText(const wxString& text);
    int GetMode() const { return m_mode; }
    // The card is drawn about this sizer (the sizer of a child area; not owned).
    void SetContentSizer(wxSizer* sizer) { m_contentSizer = sizer; }
    wxSizer* GetContentSizer() const { return m_contentSizer; }

    // Paints the background of the window (the page or its container).
    void PaintBackground(wxDC& dc, wxWindow* painted);

protected:
    // For creation by class name: builds no window until Create.
    MainPanelWithGradient() = default;
    // The constructor's work.
    bool Create(InverterDocument* doc, wxWindow* parent, int mode, const wxString& name);

private:
    void OnPaint(wxPaintEvent& event);
    void OnContainerPaint(wxPaintEvent& event);

    int m_mode = Placed;
    wxSizer* m_contentSizer = nullptr;

    wxDECLARE_ABSTRACT_CLASS(MainPanelWithGradient);
};
