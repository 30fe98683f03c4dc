// The communication thread of a second-family drive: runs the queued commands
// and value requests against its connection, one item per pass, and samples
// the drive for the oscilloscope itself (the drive-support library records
// nothing): it reads the chosen values at a fixed interval and stores each
// set in the document's sample store.
#pragma once

#include "src/comm/invertercomthread.h"
#include "src/family2/solmaraconnection.h"

#include <atomic>
#include <cstdint>
#include <vector>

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

    // Starts sampling the valid channels of the sample store every intervalMs;
    // endless keeps it going until stopped, stopOnError ends it a tenth of the
    // duration after the drive was first seen tripped. 4201 without a store,
    // 4251 when a channel needs the drive's variant and its id names neither.
    int StartInternalScope(uint32_t durationMs, uint32_t intervalMs, bool endless, bool stopOnError,
                           bool stopOnVirtualOutput) override;

    // Runs one command and reports a change of the link it caused.
    bool ExecuteCommand(lmx::ThreadCommandProcessor* command) override;
    // Reads one value (its reply goes to the reply handler) and reports a
    // change of the link it caused.
    bool ReadValueNow(uint32_t id) override;

    // Counted up at each pass of the loop, before and after each command and
    // value read, and on each idle wait: it moves while the thread works.
    int GetActivityCount() const { return m_activity.load(); }
    // Whether the port's baud rate (115200 when the port text names none) is rate.
    bool HasBaudRate(int rate) const;

protected:
    void Entry() override;
    void PollInternalScope() override;

private:
    // One sampled channel: the read that delivers it and its coordinates.
    struct ScopeItem {
        uint32_t channelId;
        uint32_t readId;
        int32_t a;
        int32_t b;
        int32_t c;
    };

    // Tells the reply handler once when the link went or came back underneath.
    void ReportStateChange();
    // One channel's value of this poll; the records are read once per poll.
    int ReadScopeValue(const ScopeItem& item, Solmara::RecordData& status, bool& statusRead,
                       Solmara::RecordData& variables, bool& variablesRead, bool& trigger, double& value);

    Solmara::Connection m_connection;
    std::vector<ScopeItem> m_scopeItems;
    std::atomic<int> m_activity{0};

    wxDECLARE_ABSTRACT_CLASS(SolmaraComThread);
};

// A thread whose connection uses the program's pool.
SolmaraComThread* CreateSolmaraComThread();
// Null while no further copy of the drive-support library can be loaded.
SolmaraComThread* CreateSolmaraComThreadIfAvailable();
// Tests up to count times, sleeping ms after each failed test, whether a copy
// of the library can be loaded.
bool WaitForSolmaraLibrary(int count, int ms);
SolmaraComThread* CreateSolmaraComThreadAfterWait(int count, int ms);
