/*
 * Builds a static page with a larger bold title above one line that names the drive and the port
 * or IP address being tried.
 */
#include "src/shell/mainpanelconnect.h"

#include "src/documents/inverterdocument.h"
#include "src/shell/brandtexts.h"
#include "src/shell/panelresources.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

MainPanelConnect::MainPanelConnect(InverterDocument* doc, wxWindow* parent, const wxString& name)
    : MainPanel(doc, parent, name)
{
    auto* title = new wxStaticText(this, wxID_ANY, paneltext::ConnectTitle.GetText());
    wxFont titleFont = title->GetFont();
    titleFont.SetFractionalPointSize(titleFont.GetFractionalPointSize() * 1.2);
    titleFont.MakeBold();
    title->SetFont(titleFont);
    // The text is made once, at construction, so a later change of the document's port does not
    // alter it.
    m_message = new wxStaticText(this, wxID_ANY, DescribeConnection(doc));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(title, 0, wxALL, 20);
    sizer->Add(m_message, 0, wxLEFT | wxRIGHT, 20);
    SetSizer(sizer);
}

wxString MainPanelConnect::DescribeConnection(InverterDocument* doc)
{
    // Without a document the message is empty rather than an error.
    if (!doc)
        return wxString();
    const DevicePort port = doc->GetDevicePort();
    const wxString device = brand::Text(port.IsAxleassist() ? brand::kDevice2 : brand::kDevice);
    // TCP ports are described by their IP address, the others by port and address.
    if (port.GetInterfaceType() == DevicePort::Tcp)
        return paneltext::ConnectTextTcp.Format(device, port.GetIpAddress());
    return paneltext::ConnectTextCom.Format(device, port.GetPortAndAddress());
}

wxString MainPanelConnect::GetMessage() const
{
    return m_message->GetLabel();
}
