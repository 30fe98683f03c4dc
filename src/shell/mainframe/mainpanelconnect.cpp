/*
 * Builds a fixed-size page with a title and a connection text, centred in a scrolled container
 * that it creates for itself. Create makes the container under the given parent, puts the page
 * into it and then has BuildContent fill and size the page. Page and container go away together:
 * Destroy takes the container down, and the destructor asks a container that is still alive to
 * close.
 */
#include "src/shell/mainframe/mainpanelconnect.h"

#include "src/base/brandtexts.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/panelresources.h"

#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxled.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace {

constexpr int kScrollStep = 20;
// Room around the content, in each direction.
constexpr int kExtraSize = 50;
constexpr double kTitleScale = 1.2;

wxWindow* MakeContainer(wxWindow* parent)
{
    return new wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE | wxHSCROLL | wxVSCROLL, wxT("panel"));
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(MainPanelConnect, MainPanel);

MainPanelConnect::MainPanelConnect(InverterDocument* doc, wxWindow* parent, const wxString& name)
{
    Create(doc, parent, name);
}

MainPanelConnect::~MainPanelConnect()
{
    // Destroying the container destroys this page from the container's own
    // destructor; a close request then would reach a window half taken down.
    wxWindow* container = GetParent();
    // Close(false) leaves the container free to veto. After Destroy the container already counts
    // as being deleted, so no request is sent.
    if (container && !container->IsBeingDeleted())
        container->Close(false);
}

bool MainPanelConnect::Create(InverterDocument* doc, wxWindow* parent, const wxString& name)
{
    if (!MainPanel::Create(doc, MakeContainer(parent), name))
        return false;
    BuildContent();
    return true;
}

bool MainPanelConnect::Destroy()
{
    // The container deletes the page along with itself, so this object is gone once the
    // container's Destroy returns and no member may be touched after it.
    wxWindow* container = GetParent();
    return container ? container->Destroy() : MainPanel::Destroy();
}

void MainPanelConnect::BuildContent()
{
    if (auto* container = dynamic_cast<wxScrolledWindow*>(GetParent())) {
        container->SetScrollRate(kScrollStep, kScrollStep);
        container->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE));
        auto* centring = new wxBoxSizer(wxVERTICAL);
        // Equal stretch above and below centres the page vertically, wxALIGN_CENTER does so
        // horizontally, and proportion 0 keeps the page at its own height.
        centring->AddStretchSpacer(1);
        centring->Add(this, 0, wxALIGN_CENTER);
        centring->AddStretchSpacer(1);
        container->SetSizer(centring);
    }

    auto* title = new lmx::TransparentStaticText(this, wxID_ANY, paneltext::ConnectTitle.GetText(), wxDefaultPosition,
                                                 wxDefaultSize, 0, wxT("staticText"));
    title->SetFont(GetFont().Scaled(static_cast<float>(kTitleScale)).Bold());
    const int margin = lmx::GetTextExtent(title, wxT("M")).y;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->AddSpacer(margin);
    sizer->Add(title, 0, wxLEFT | wxRIGHT, margin);
    sizer->AddSpacer(margin);
    if (GetDocument()) {
        m_message = new lmx::TransparentStaticText(this, wxID_ANY, DescribeConnection(GetDocument()),
                                                   wxDefaultPosition, wxDefaultSize, 0, wxT("staticText"));
        sizer->Add(m_message, 1, wxEXPAND | wxALL, margin);
    }
    SetSizer(sizer);
    Layout();
    // The extra is added once per axis, not per side: a minimum of 300 by 80 gives a page of 350
    // by 130. Equal minimum and maximum sizes then pin it.
    const wxSize size = sizer->GetMinSize() + wxSize(kExtraSize, kExtraSize);
    SetSize(size);
    SetMinSize(size);
    SetMaxSize(size);
    GetParent()->Layout();
}

wxString MainPanelConnect::DescribeConnection(InverterDocument* doc)
{
    if (!doc)
        return wxString();
    const DevicePort port = doc->GetDevicePort();
    if (doc->IsDravon()) {
        // Every interface type other than Tcp falls through to the text with port and address.
        if (port.GetInterfaceType() == DevicePort::Tcp)
            return paneltext::ConnectTextTcp.Format(brand::Text(brand::kDevice), port.GetIpAddress());
        return paneltext::ConnectTextCom.Format(brand::Text(brand::kDevice), port.GetPortAndAddress());
    }
    if (doc->IsSolmara())
        return paneltext::ConnectTextCom.Format(brand::Text(brand::kDevice2), port.GetPortAndAddress());
    lmx::ReportDefaultCase(0, __FILE__, __LINE__);
    return wxString();
}

wxString MainPanelConnect::GetMessage() const
{
    // The label exists only if the page was built with a document; otherwise the message is empty.
    return m_message ? m_message->GetLabel() : wxString();
}
