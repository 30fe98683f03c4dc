/*
 * Connects a drive document of its own and turns the replies, which arrive as events, into results
 * a caller can wait for. Connect opens the port and handles events until the connect handler has
 * set its flag or the limit passes; AcknowledgeError waits in the same way on a flag and result of
 * its own. The handlers stay bound for the object's whole life, so a connect reply that comes
 * after a timeout is still recorded, and ReportLateConnectFailure can tell of it.
 */
#include "src/shell/temporarydrive.h"

#include "src/comm/deviceport.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/zspdatatypes.h"
#include "src/documents/dravondevicedocument.h"
#include "src/base/appservices.h"
#include "src/shell/eventwait.h"

TemporaryDrive::TemporaryDrive() : m_document(std::make_unique<DravonDeviceDocument>())
{
    m_document->SetOnlineState();
    // Bound dynamically, so it sees the reply before the document's own table.
    m_document->Bind(wxEventTypeTag<wxCommandEvent>(DravonConnectInfoWxEvent::EventType), &TemporaryDrive::OnConnectInfo, this);
    m_document->Bind(wxEventTypeTag<wxCommandEvent>(DravonErrorAckReplyWxEvent::EventType), &TemporaryDrive::OnErrorAck, this);
}

TemporaryDrive::~TemporaryDrive()
{
    // The bindings hold a plain pointer to this object, so they go first; the document itself is
    // destroyed only after this body.
    m_document->Unbind(wxEventTypeTag<wxCommandEvent>(DravonConnectInfoWxEvent::EventType), &TemporaryDrive::OnConnectInfo, this);
    m_document->Unbind(wxEventTypeTag<wxCommandEvent>(DravonErrorAckReplyWxEvent::EventType), &TemporaryDrive::OnErrorAck, this);
}

// Does not skip the event, so unlike the connect reply it ends at this handler.
void TemporaryDrive::OnErrorAck(wxCommandEvent& event)
{
    m_acknowledged = true;
    m_acknowledgeResult = static_cast<DravonErrorAckReplyWxEvent&>(event).GetResult();
}

bool TemporaryDrive::AcknowledgeError(std::chrono::milliseconds limit)
{
    // The document is the reply's target: it outlives every reply its thread posts.
    if (!m_document->AcknowledgeError(m_document.get()))
        return false;
    ProcessEventsUntil([this] { return m_acknowledged; }, limit);
    // The flag decides, not the return value of the wait; a result other than 0 counts as not
    // confirmed.
    return m_acknowledged && m_acknowledgeResult == 0;
}

void TemporaryDrive::OnConnectInfo(wxCommandEvent& event)
{
    m_replied = true;
    m_connectResult = static_cast<DravonConnectInfoWxEvent&>(event).GetCode();
    // Without this the document's own handler would not get the reply.
    event.Skip();
}

TemporaryDrive::ConnectResult TemporaryDrive::Connect(wxWindow* parent, const wxString& portText,
                                                     std::chrono::milliseconds limit)
{
    m_portText = portText;
    m_document->SetDevicePort(DevicePort(portText));
    if (!m_document->OpenDevice())
        return ConnectResult::NotOpened;
    if (!ProcessEventsUntil([this] { return m_replied; }, limit))
        return ConnectResult::NoReply;
    if (m_connectResult == DravonConnectInfoWxEvent::kConnected)
        return ConnectResult::Connected;
    ReportConnectFailure(parent);
    return ConnectResult::Refused;
}

bool TemporaryDrive::ReportLateConnectFailure(wxWindow* parent)
{
    // Before a reply m_connectResult holds only its initial -1, which is no answer from the drive,
    // so the flag is asked first.
    if (!m_replied || m_connectResult == DravonConnectInfoWxEvent::kConnected)
        return false;
    ReportConnectFailure(parent);
    return true;
}

void TemporaryDrive::ReportConnectFailure(wxWindow* parent) const
{
    // A document that is already marked ready does not report its own failed connect.
    wxString message;
    ZSP::GetConnectErrorText(m_portText, message, m_connectResult);
    ReportError(parent, message);
}

bool TemporaryDrive::HasFirmwareVersion() const
{
    return m_document->GetFirmwareVersion() != 0;
}
