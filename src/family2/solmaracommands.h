// Commands queued on a second-family communication thread.
#pragma once

#include "src/comm/invertercommand.h"

#include <string>

class SolmaraComThread;

// A second-family command: runs against the connection of a SolmaraComThread.
class SolmaraCommandProcessor : public InverterCommandProcessor {
public:
    explicit SolmaraCommandProcessor(wxEvtHandler* replyHandler);

    // Runs DoExecute on a second-family thread; any other thread (or none)
    // gives result 1 without touching a connection. The result is kept as the
    // command's GetInverterResult.
    void Execute(lmx::DeviceComThread* thread) override;

protected:
    virtual int DoExecute(SolmaraComThread& thread) = 0;
};

class SolmaraConnectCommand : public SolmaraCommandProcessor {
public:
    explicit SolmaraConnectCommand(const std::wstring& portText);

protected:
    int DoExecute(SolmaraComThread& thread) override;

private:
    std::wstring m_portText;
};

class SolmaraDisconnectCommand : public SolmaraCommandProcessor {
public:
    SolmaraDisconnectCommand();

protected:
    int DoExecute(SolmaraComThread& thread) override;
};
