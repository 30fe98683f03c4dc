// The communication thread of a first-family drive: the only thread that talks
// to the drive. Each pass runs one command, else one high-priority value
// request, else one normal one, else sleeps until signalled.
#pragma once

#include "src/comm/invertercomthread.h"
#include "src/comm/zspconnection.h"

#include <cstdint>
#include <functional>
#include <memory>

class DravonComThread : public InverterComThread {
public:
    // The wall clock in 100-ns units; tests replace it.
    using Clock = std::function<uint64_t()>;

    DravonComThread();
    // A thread on a given connection (tests pass one that talks to a fake drive).
    explicit DravonComThread(std::unique_ptr<ZSP::Connection> connection);
    ~DravonComThread() override;

    int OpenConnection(const wxString& portText) override;
    virtual int CloseConnection();
    ZSP::Connection& GetConnection() override { return *m_connection; }
    const ZSP::Connection& GetConnection() const override { return *m_connection; }

    void GetDeviceIdentification(wxString& text) const override;
    wxString GetDeviceBrand() const;
    int32_t GetFirmwareVersion() const;
    void GetApplBoardTypeText(wxString& text) const;
    void GetBoardInfo(uint8_t (&record)[ZSP::kBoardIdentificationSize]) const;
    void GetVersionInfo(uint8_t (&record)[ZSP::kVersionRecordSize]) const;
    int32_t GetBoardFirmwareVersion() const;
    void SelectTarget(int index) { m_connection->SelectTarget(index); }
    bool IsBaudRate115200() const;
    void DisableIdentificationRead() { m_connection->SetReadIdentification(false); }

    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // One pass of the loop; whether it did something (false: it waited).
    bool RunOnePass();

    bool ExecuteCommand(lmx::ThreadCommandProcessor* command) override;
    bool ReadValueNow(uint32_t key) override;

protected:
    void OnStopRequested() override;
    void Entry() override;
    // The drive's oscilloscope is read here while a recording runs.
    virtual void PollInternalScope() {}

private:
    // Reports a connection lost or regained underneath a transfer, once.
    void ReportConnectionChange();

    std::unique_ptr<ZSP::Connection> m_connection;
    Clock m_clock;

    wxDECLARE_ABSTRACT_CLASS(DravonComThread);
};

// Posts connected (code 0) or not connected (code 3) to the thread's reply
// handler; nothing without a thread or a handler.
void DravonPostConnectInfo(InverterComThread* thread, bool connected);

// A thread when another copy of the protocol library can still be loaded, else null.
DravonComThread* CreateDravonComThread();
DravonComThread* CreateDravonComThreadUnchecked();
bool WaitForProtocolLibrary(int tries, int ms);
DravonComThread* WaitAndCreateDravonComThread(int tries, int ms);
