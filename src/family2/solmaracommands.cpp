#include "src/family2/solmaracommands.h"

#include "src/family2/solmaracomthread.h"

SolmaraCommandProcessor::SolmaraCommandProcessor(wxEvtHandler* replyHandler) : InverterCommandProcessor(replyHandler)
{
}

void SolmaraCommandProcessor::Execute(lmx::DeviceComThread* thread)
{
    auto* solmaraThread = dynamic_cast<SolmaraComThread*>(thread);
    SetInverterResult(solmaraThread == nullptr ? 1 : DoExecute(*solmaraThread));
}

SolmaraConnectCommand::SolmaraConnectCommand(const std::wstring& portText)
    : SolmaraCommandProcessor(nullptr), m_portText(portText)
{
}

int SolmaraConnectCommand::DoExecute(SolmaraComThread& thread)
{
    return thread.OpenConnection(wxString(m_portText));
}

SolmaraDisconnectCommand::SolmaraDisconnectCommand() : SolmaraCommandProcessor(nullptr) {}

int SolmaraDisconnectCommand::DoExecute(SolmaraComThread& thread)
{
    return thread.CloseConnection();
}
