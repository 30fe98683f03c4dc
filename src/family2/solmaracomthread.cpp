#include "src/family2/solmaracomthread.h"

#include "src/family2/solmaracommands.h"

wxIMPLEMENT_ABSTRACT_CLASS(SolmaraComThread, InverterComThread);

SolmaraComThread::SolmaraComThread() = default;

SolmaraComThread::SolmaraComThread(lmx::LibraryPool& pool) : m_connection(pool) {}

SolmaraComThread::~SolmaraComThread() = default;

void SolmaraComThread::GetDeviceIdentification(wxString& text) const
{
    text = m_connection.GetSerialNumber();
}

int SolmaraComThread::StartInternalScope(uint32_t, uint32_t, bool, bool, bool)
{
    return Solmara::Connection::kResultNoLibrary;
}

bool SolmaraComThread::ExecuteCommand(lmx::ThreadCommandProcessor* command)
{
    if (command == nullptr)
        return false;
    command->Execute(this);
    ReportStateChange();
    return true;
}

bool SolmaraComThread::ReadValueNow(uint32_t id)
{
    SolmaraReadValueCommand command(id);
    command.ExecuteOn(this);
    ReportStateChange();
    return true;
}

void SolmaraComThread::ReportStateChange()
{
    // Whatever happened underneath, the document needs the link's state now.
    if (!m_connection.TakeStateChanges().empty())
        SolmaraPostConnectInfo(this, m_connection.IsConnected());
}

void SolmaraComThread::Entry()
{
    while (!IsStopRequested()) {
        if (!ProcessNextItem())
            WaitForSignal(kIdleWaitMs);
    }
    m_connection.Close();
}
