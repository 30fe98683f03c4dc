#include "src/cockpit/controlmainpanel.h"

#include "src/cockpit/manualcontrollayout.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/mainframehooks.h"
#include "src/kit/menutexts.h"

#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/sizer.h>

namespace {

constexpr int kPageBorder = 40;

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
}

void ControlMainPanel::RegisterPage()
{
    MainFrameHooks::RegisterPageMaker(MainFrameHooks::PageKind::Control, [](InverterDocument* doc, wxWindow* parent, int) {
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
