// The communication thread of a first-family drive: the only thread that talks
// to the drive. Each pass runs one command, else one high-priority value
// request, else one normal one, else sleeps until signalled.
#pragma once

#include "src/comm/invertercomthread.h"
#include "src/comm/zspconnection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class DravonComThread : public InverterComThread {
public:
    // How the thread pauses; tests replace it.
    using Sleeper = std::function<void(unsigned ms)>;

    // Scope time-outs in a row that pass without an error report.
    static constexpr int32_t kToleratedScopeTimeouts = 3;
    // The pause after a failed scope poll before the next try.
    static constexpr unsigned kScopeRetryPauseMs = 20;

    DravonComThread();
    // A thread on a given connection (tests pass one that talks to a fake drive).
    explicit DravonComThread(std::unique_ptr<ZSP::Connection> connection);
    ~DravonComThread() override;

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

    void SetSleeper(Sleeper sleeper) { m_sleep = std::move(sleeper); }

    int StartInternalScope(uint32_t durationMs, uint32_t intervalMs, bool endless, bool triggerOnState,
                           bool triggerOnStatusBit) override;
    // The drive's own scope settings, status and information records, kept in
    // the sample store; they run on whichever controller the caller selected.
    int WriteScopeSettings(int32_t start, int32_t setting1, int32_t setting6, double floatSetting,
                           int32_t setting8);
    int ReadScopeStatus();
    int ReadScopeInfo(int32_t address, uint8_t block, uint8_t index);

    bool ExecuteCommand(lmx::ThreadCommandProcessor* command) override;
    bool ReadValueNow(uint32_t key) override;

protected:
    void OnStopRequested() override;
    void PollInternalScope() override;

private:
    // Reports a connection lost or regained underneath a transfer, once.
    void ReportConnectionChange();
    // The drive tables to sample: the scope state, the trigger's status word
    // when it is wanted, then one per valid channel of the store.
    ZSP::TransferBuffer ScopeSelection(const lm::ScopeRawData& data) const;
    // Stores one sample set; false when its size does not fit the selection.
    bool TakeScopeSamples(lm::ScopeRawData& data, const ZSP::TransferBuffer& samples, uint64_t now);
    void CheckScopeTrigger(const std::vector<uint32_t>& values, uint64_t now, const wxString& boardType,
                           int32_t version);

    std::unique_ptr<ZSP::Connection> m_connection;
    Sleeper m_sleep;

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
