/*
 * Takes a document off its connection in one of two ways and restores it afterwards. Disconnect
 * and TakeComThread both go through Remember, which ends an earlier suspension before it records
 * the next document. From then on m_wasConnected marks a restore that is still owed, and
 * m_takenThread holds a thread that was borrowed instead of stopped. Resume and Reconnect clear
 * the mark, so one suspension is restored at most once.
 */
#include "src/kit/connectionsuspender.h"

#include "src/comm/invertercomthread.h"
#include "src/comm/inverterdocumentinterface.h"
#include "src/kit/portdialog.h"

#include "common.wx/lmxwindowpos.h"

#include <wx/defs.h>

namespace {

const wxString kLastPortKey = wxT("FilterSelect");

ConnectionSuspender::PortDialog& PortDialogInUse()
{
    static ConnectionSuspender::PortDialog dialog = ShowSelectComPortDialog;
    return dialog;
}

} // namespace

void ConnectionSuspender::SetPortDialog(PortDialog dialog)
{
    // Calling an empty std::function throws, so an empty argument is replaced by the real dialog
    // and SelectPort can call the result unchecked.
    PortDialogInUse() = dialog ? std::move(dialog) : PortDialog(ShowSelectComPortDialog);
}

ConnectionSuspender::ConnectionSuspender(InverterDocumentInterface* document)
{
    Disconnect(document);
}

ConnectionSuspender::~ConnectionSuspender()
{
    Release();
}

void ConnectionSuspender::Release()
{
    // Resume has to come first: it gives a borrowed thread back to its document. StopComThread
    // then finds a thread only when Reconnect used up the mark and left the thread here.
    Resume();
    m_document = nullptr;
    StopComThread();
}

bool ConnectionSuspender::Remember(InverterDocumentInterface* document)
{
    // A second suspension must not strand the first document without its connection.
    Release();
    m_document = document;
    m_wasConnected = false;
    return document != nullptr && document->HasDevicePort() && document->IsOnline();
}

bool ConnectionSuspender::Disconnect(InverterDocumentInterface* document)
{
    if (!Remember(document))
        return true;
    // Set before the call, so that the connection is reopened later even when Disconnect answers
    // false.
    m_wasConnected = true;
    return document->Disconnect();
}

void ConnectionSuspender::TakeComThread(InverterDocumentInterface* document)
{
    if (!Remember(document))
        return;
    m_wasConnected = true;
    m_takenThread = document->DetachComThread();
}

bool ConnectionSuspender::Resume()
{
    if (m_document == nullptr || !m_wasConnected)
        return false;
    m_wasConnected = false;
    if (m_takenThread == nullptr)
        return m_document->OpenDevice();
    m_document->AttachComThread(m_takenThread);
    m_takenThread = nullptr;
    return true;
}

bool ConnectionSuspender::Reconnect()
{
    if (m_document == nullptr || !m_wasConnected)
        return false;
    // Cleared whatever OpenDevice answers, so the destructor does not try a failed reopening
    // again.
    m_wasConnected = false;
    return m_document->OpenDevice();
}

void ConnectionSuspender::StopComThread()
{
    if (m_takenThread == nullptr)
        return;
    // No reply may reach whoever borrowed the thread once it is let go.
    m_takenThread->SetReplyHandler(nullptr);
    // A thread that does not end in time deletes itself when it does.
    lmx::Thread::DeleteWhenStopped(m_takenThread, m_stopTries, m_stopIntervalMs);
    m_takenThread = nullptr;
}

void ConnectionSuspender::SetStopWait(int tries, int intervalMs)
{
    m_stopTries = tries;
    m_stopIntervalMs = intervalMs;
}

std::wstring ConnectionSuspender::SelectPort(wxWindow* parent, const wxString& title, const wxString& message,
                                             int deviceTypeIndex, int serialOnly)
{
    // Having a port is enough here; unlike in Remember, the document need not be online.
    if (m_document != nullptr && m_document->HasDevicePort())
        return GetPortText();
    wxString port;
    if (parent != nullptr)
        lmx::ReadWindowSetting(parent, kLastPortKey, port);
    if (PortDialogInUse()(parent, title, message, port, deviceTypeIndex, wxString(), serialOnly) != wxID_OK)
        return std::wstring();
    if (parent != nullptr)
        lmx::WriteWindowSetting(parent, kLastPortKey, port);
    return port.ToStdWstring();
}

std::wstring ConnectionSuspender::GetPortText() const
{
    if (m_document == nullptr || !m_document->HasDevicePort())
        return std::wstring();
    return m_document->GetDevicePort().ToString().ToStdWstring();
}
