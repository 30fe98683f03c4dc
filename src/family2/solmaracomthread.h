// The communication thread of a second-family drive: runs the queued commands
// and value requests against its connection, one item per pass.
#pragma once

#include "src/comm/invertercomthread.h"
#include "src/family2/solmaraconnection.h"

class SolmaraComThread : public InverterComThread {
public:
    SolmaraComThread();
    ~SolmaraComThread() override;

    Solmara::Connection& GetConnection() override { return m_connection; }
    const Solmara::Connection& GetConnection() const override { return m_connection; }
    // The drive's serial number; empty while no drive was identified.
    void GetDeviceIdentification(wxString& text) const override;
    // The drive-support library records nothing while it is not available.
    int StartInternalScope(uint32_t durationMs, uint32_t intervalMs, bool endless, bool triggerOnState,
                           bool triggerOnStatusBit) override;
    int StopInternalScope() override { return 0; }

protected:
    void Entry() override;

private:
    Solmara::Connection m_connection;

    wxDECLARE_ABSTRACT_CLASS(SolmaraComThread);
};
