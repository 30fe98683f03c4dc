// The communication thread of a second-family drive: runs the queued commands
// and value requests against its connection, one item per pass.
#pragma once

#include "src/comm/invertercomthread.h"
#include "src/family2/solmaraconnection.h"

#include <cstdint>

class SolmaraComThread : public InverterComThread {
public:
    // Its connection takes library copies from the program's pool.
    SolmaraComThread();
    // ... or from the given one (tests).
    explicit SolmaraComThread(lmx::LibraryPool& pool);
    ~SolmaraComThread() override;

    Solmara::Connection& GetConnection() override { return m_connection; }
    const Solmara::Connection& GetConnection() const override { return m_connection; }
    // The drive's serial number as read at connect; empty while no drive was identified.
    void GetDeviceIdentification(wxString& text) const override;
    // The id the connection read from the drive; -1 before.
    int32_t GetDriveId() const { return m_connection.GetDriveId(); }

    int StartInternalScope(uint32_t durationMs, uint32_t intervalMs, bool endless, bool triggerOnState,
                           bool triggerOnStatusBit) override;
    int StopInternalScope() override { return 0; }

    // Runs one command and reports a change of the link it caused.
    bool ExecuteCommand(lmx::ThreadCommandProcessor* command) override;
    // Reads one value (its reply goes to the reply handler) and reports a
    // change of the link it caused.
    bool ReadValueNow(uint32_t id) override;

protected:
    void Entry() override;

private:
    // Tells the reply handler once when the link went or came back underneath.
    void ReportStateChange();

    Solmara::Connection m_connection;

    wxDECLARE_ABSTRACT_CLASS(SolmaraComThread);
};
