/*
 * Puts the manual-control items on a page of the main frame and keeps them in step with the
 * document's link to its drive. A start-up initializer hands the main frame a maker for the page.
 * The constructor builds the layout for the document it is given and then starts to listen.
 * Connection notices and a change of document both end in the same call to ShowLinkState, so the
 * link is asked for anew each time and not stored here.
 */
#include "src/cockpit/controlmainpanel.h"

#include "src/cockpit/manualcontrollayout.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/mainframehooks.h"
#include "src/kit/menutexts.h"

#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace {

constexpr int kPageBorder = 40;
// The event id of the document's connection notices.
constexpr int kConnectionEventId = 6002;

// The bool exists so that its initializer runs the registration without a call from elsewhere.
const bool g_registered = [] {
    ControlMainPanel::RegisterPage();
    return true;
}();

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ControlMainPanel, MainPanelWithControlItems);

ControlMainPanel::ControlMainPanel(InverterDocument* doc, wxWindow* parent, wxWindowID, const wxPoint&,
                                   const wxSize&, long, const wxString& name)
    : MainPanelWithControlItems(doc, parent, name)
{
    BuildPage();
    // Bound before FollowLink registers this page as a listener, so the first notice already finds
    // its handler.
    Bind(wxEVT_TEXT_ENTER, &ControlMainPanel::OnConnectionChanged, this, kConnectionEventId);
    FollowLink();
}

void ControlMainPanel::SetDocument(InverterDocument* doc)
{
    // FollowLink reads GetDocument(), so the base class has to take the new document first.
    MainPanelWithControlItems::SetDocument(doc);
    FollowLink();
}

void ControlMainPanel::FollowLink()
{
    if (InverterDocument* document = GetDocument())
        document->RegisterListener(this, kConnectionEventId, InverterDocument::kIdConnectionChanged);
    manualcontrol::ShowLinkState(GetItems(), GetDocument());
}

void ControlMainPanel::OnConnectionChanged(wxCommandEvent&)
{
    manualcontrol::ShowLinkState(GetItems(), GetDocument());
}

void ControlMainPanel::RegisterPage()
{
    MainFrameHooks::RegisterPageMaker(MainFrameHooks::PageKind::Control,
                                      [](InverterDocument* doc, wxWindow* parent, int) {
                                          return static_cast<MainPanel*>(new ControlMainPanel(doc, parent));
                                      });
}

void ControlMainPanel::BuildPage()
{
    InverterDocument* document = GetDocument();
    auto* page = new wxBoxSizer(wxVERTICAL);
    wxWindow* title = CreateTitleText(menutext::ToolControl.GetText());
    page->AddSpacer(kPageBorder);
    page->Add(title, 0, wxLEFT | wxRIGHT, kPageBorder);
    // The gap below the title is as high as a letter measured for the title window, so it grows
    // with the title's font.
    page->AddSpacer(lmx::GetTextExtent(title, wxT("M")).y);
    if (document) {
        wxFlexGridSizer* grid = manualcontrol::BuildLayout(
            this, *document, [this](wxSizer* group, lmx::ParameterId id) { AddParameterItem(group, id); },
            [] { lmx::ReportDefaultCase(-1, __FILE__, __LINE__); });
        page->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, kPageBorder);
        SetContentSizer(grid);
    }
    page->SetSizeHints(this);
    SetSizer(page);
    Layout();
}
