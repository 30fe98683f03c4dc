// What a window or document asks of a first-family drive besides value reads:
// each request is a command run on the drive's communication thread, answered
// with one reply event, and queued by one function on the GUI thread.
#pragma once

#include "src/comm/invertercommand.h"
#include "src/comm/zspdatatypes.h"
#include "src/comm/zsptableops.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ZSP {
class ValueBlock;
}

class DravonConnectCommand : public DravonCommandProcessor {
public:
    DravonConnectCommand(const std::wstring& portText, wxEvtHandler* replyHandler);

protected:
    int DoExecute(DravonComThread* thread) override;

private:
    std::wstring m_portText;
};

class DravonDisconnectCommand : public DravonCommandProcessor {
public:
    DravonDisconnectCommand();

protected:
    int DoExecute(DravonComThread* thread) override;
};

class DravonWriteIOStimulationCommand : public DravonCommandProcessor {
public:
    DravonWriteIOStimulationCommand(const ZSP::IoStimulationValues& first, const ZSP::IoStimulationWord& second,
                                    uint32_t word, wxEvtHandler* replyHandler);

protected:
    int DoExecute(DravonComThread* thread) override;

private:
    ZSP::IoStimulationValues m_first;
    ZSP::IoStimulationWord m_second;
    uint32_t m_word;
};

class DravonSetParameterCommand : public DravonCommandProcessor {
public:
    DravonSetParameterCommand(const ZSP::ParameterRecord& record, int32_t writeKind, int32_t accessByte,
                              wxEvtHandler* replyHandler = nullptr);

protected:
    int DoExecute(DravonComThread* thread) override;

private:
    ZSP::ParameterRecord m_record;
    int32_t m_writeKind;
    int32_t m_accessByte;
};

class DravonSetMMIDataCommand : public DravonCommandProcessor {
public:
    DravonSetMMIDataCommand(const ZSP::MMIRecord& record, int32_t writeKind);

protected:
    int DoExecute(DravonComThread* thread) override;

private:
    ZSP::MMIRecord m_record;
    int32_t m_writeKind;
};

class DravonSetSendLUTCommand : public DravonCommandProcessor {
public:
    DravonSetSendLUTCommand(const ZSP::LookupTableData& data, const ZSP::LookupTableHeader& header);

protected:
    int DoExecute(DravonComThread* thread) override;

private:
    ZSP::LookupTableData m_data;
    ZSP::LookupTableHeader m_header;
};

class DravonErrorAckCommand : public DravonCommandProcessor {
public:
    explicit DravonErrorAckCommand(wxEvtHandler* replyHandler);

protected:
    int DoExecute(DravonComThread* thread) override;
};

class DravonDeleteErrorHistoryCommand : public DravonCommandProcessor {
public:
    explicit DravonDeleteErrorHistoryCommand(wxEvtHandler* replyHandler);

protected:
    int DoExecute(DravonComThread* thread) override;
};

class DravonSendCommandCommand : public DravonCommandProcessor {
public:
    DravonSendCommandCommand(int32_t commandByte, int32_t argument);

protected:
    int DoExecute(DravonComThread* thread) override;

private:
    int32_t m_commandByte;
    int32_t m_argument;
};

class DravonSendSetpointCommand : public DravonCommandProcessor {
public:
    // The reply carries valueId (its extra long): the value the setpoint came from.
    DravonSendSetpointCommand(double setpoint, uint32_t valueId, wxEvtHandler* replyHandler);
    // Only a set-point of the same value: another one's listener waits for its own reply.
    bool Replaces(const lmx::ThreadCommandProcessor& queued) const override;

protected:
    int DoExecute(DravonComThread* thread) override;

private:
    double m_setpoint;
    uint32_t m_valueId;
};

// Reads what the drive holds in its control tables.
class DravonReadHeldControlCommand : public DravonCommandProcessor {
public:
    explicit DravonReadHeldControlCommand(wxEvtHandler* replyHandler) : DravonCommandProcessor(replyHandler) {}

protected:
    int DoExecute(DravonComThread* thread) override;
};

class DravonSendRemoteOnOffCommand : public DravonCommandProcessor {
public:
    DravonSendRemoteOnOffCommand(bool on, bool manualControl, wxEvtHandler* replyHandler,
                                 bool onlyWhereControlMayBeHeld = false);

protected:
    int DoExecute(DravonComThread* thread) override;

private:
    bool m_on;
    bool m_manualControl;
    bool m_onlyWhereControlMayBeHeld;
};

class DravonWriteFlashRecordCommand : public DravonCommandProcessor {
public:
    DravonWriteFlashRecordCommand(int32_t address, bool verify, const ZSP::TransferBuffer& record);

protected:
    int DoExecute(DravonComThread* thread) override;

private:
    int32_t m_address;
    bool m_verify;
    ZSP::TransferBuffer m_record;
};

class DravonStartSelfComCommand : public DravonCommandProcessor {
public:
    explicit DravonStartSelfComCommand(wxEvtHandler* replyHandler);

protected:
    int DoExecute(DravonComThread* thread) override;
};

class DravonRebootCommand : public DravonCommandProcessor {
public:
    // How the wait for the drive's restart passes time; tests replace it.
    using Sleeper = std::function<void(unsigned ms)>;
    static constexpr int kWaitSteps = 120;
    static constexpr unsigned kWaitStepMs = 100;

    DravonRebootCommand(int32_t argument, wxEvtHandler* replyHandler);
    void SetSleeper(Sleeper sleeper) { m_sleep = std::move(sleeper); }

protected:
    int DoExecute(DravonComThread* thread) override;

private:
    int32_t m_argument;
    Sleeper m_sleep;
};

class DravonSetNameCommand : public DravonCommandProcessor {
public:
    // Id types whose name can be written.
    static constexpr uint32_t kParameterType = 2;
    static constexpr uint32_t kMMIType = 14;
    static constexpr uint32_t kProfinetNameType = 22;
    static constexpr int kResultUnknownType = CommResult::kUnknownType;

    DravonSetNameCommand(uint32_t id, const std::wstring& name);

protected:
    int DoExecute(DravonComThread* thread) override;

private:
    int Write(ZSP::Connection& connection, ZSP::ValueBlock& block) const;

    uint32_t m_id;
    std::wstring m_name;
};

// Starts (mode 0) or stops (mode 1) the polling of the drive's internal
// oscilloscope; answers with a DravonOscilloscopeWxEvent.
class DravonOscilloscopeCommand : public DravonCommandProcessor {
public:
    enum Mode : int32_t { kStart = 0, kStop = 1 };

    DravonOscilloscopeCommand(int32_t mode, uint32_t durationMs, uint32_t intervalMs, bool endless,
                              bool triggerOnState, bool triggerOnStatusBit);

protected:
    int DoExecute(DravonComThread* thread) override;

private:
    int32_t m_mode;
    uint32_t m_durationMs;
    uint32_t m_intervalMs;
    bool m_endless;
    bool m_triggerOnState;
    bool m_triggerOnStatusBit;
};

// The drive's own scope records on its second controller; the scope notifier
// reports, no reply event is posted.
class DravonInternalScopeCommand : public DravonCommandProcessor {
public:
    enum Mode : int32_t {
        kWriteAndStart = 0,
        kWriteWithoutStart = 1,
        kWriteSettingsOnly = 2,
        kReadStatus = 3,
        kReadInfo = 4,
    };

    DravonInternalScopeCommand(int32_t mode, int32_t setting1, int32_t setting6, double floatSetting,
                               int32_t setting8, int32_t infoAddress = 0, uint8_t infoBlock = 0,
                               uint8_t infoIndex = 0);

protected:
    int DoExecute(DravonComThread* thread) override;

private:
    int32_t m_mode;
    int32_t m_setting1;
    int32_t m_setting6;
    double m_floatSetting;
    int32_t m_setting8;
    int32_t m_infoAddress;
    uint8_t m_infoBlock;
    uint8_t m_infoIndex;
};

// Queueing functions (GUI thread): false without a thread or when the queue
// stayed locked for 50 ms.
// A set point other than 0, a run command and a stimulation go only over the
// link they were asked on: one asked while the link was down, or whose link
// went before its turn, is answered with kPortNotOpen and not sent. A stop or
// a release always goes.
// The writes of a value give the number of their request (when request is
// given): their reply carries it, so that it is matched to this write and not
// to another one of the same value.
bool DravonSendConnect(DravonComThread* thread, const std::wstring& portText, wxEvtHandler* replyHandler);
bool DravonSendDisconnect(DravonComThread* thread);
bool DravonSendIOStimulation(DravonComThread* thread, uint32_t word, const ZSP::IoStimulationValues& first,
                             const ZSP::IoStimulationWord& second, wxEvtHandler* replyHandler,
                             uint64_t* request = nullptr);
bool DravonSendSetParameter(DravonComThread* thread, const ZSP::ParameterRecord& record, int32_t accessByte,
                            int32_t writeKind, uint64_t* request = nullptr);
// A value the user gave the owner of the thread: its reply goes to owner,
// whoever uses the thread meanwhile, and it stays queued when the owner lends
// the thread, going out ahead of the borrower's requests.
bool DravonSendOwnersSetParameter(DravonComThread* thread, const ZSP::ParameterRecord& record, int32_t accessByte,
                                  int32_t writeKind, wxEvtHandler* owner, uint64_t* request);
bool DravonSendSetMMIData(DravonComThread* thread, const ZSP::MMIRecord& record, int32_t writeKind);
bool DravonSendLookupTable(DravonComThread* thread, const ZSP::LookupTableData& data,
                           const ZSP::LookupTableHeader& header);
bool DravonSendErrorAck(DravonComThread* thread, wxEvtHandler* replyHandler);
bool DravonSendDeleteErrorHistory(DravonComThread* thread, wxEvtHandler* replyHandler);
bool DravonSendCommand(DravonComThread* thread, int32_t commandByte, int32_t argument);
bool DravonSendWriteFlashRecord(DravonComThread* thread, int32_t address, const ZSP::TransferBuffer& record,
                                bool verify);
bool DravonSendStartSelfCom(DravonComThread* thread, wxEvtHandler* replyHandler);
bool DravonSendReboot(DravonComThread* thread, int32_t argument, wxEvtHandler* replyHandler);
bool DravonSendSetpoint(DravonComThread* thread, wxEvtHandler* replyHandler, double setpoint, uint32_t valueId,
                        uint64_t* request = nullptr);
// onlyWhereControlMayBeHeld: see ZSP::WriteRemoteOnOff.
bool DravonSendRemoteOnOff(DravonComThread* thread, bool on, bool manualControl, wxEvtHandler* replyHandler,
                           uint64_t* request = nullptr, bool onlyWhereControlMayBeHeld = false);
bool DravonReadHeldControl(DravonComThread* thread, wxEvtHandler* replyHandler);
bool DravonSendSetName(DravonComThread* thread, uint32_t id, const std::wstring& name, uint64_t* request = nullptr);
bool DravonSendScopeStart(DravonComThread* thread, uint32_t durationMs, uint32_t intervalMs, bool endless,
                          bool triggerOnState, bool triggerOnStatusBit);
bool DravonSendScopeStop(DravonComThread* thread);
// start 1 writes the settings and starts the drive's scope; any other value only writes them.
bool DravonSendScopeSettings(DravonComThread* thread, int32_t setting1, int32_t setting6, double floatSetting,
                             int32_t setting8, int32_t start);
bool DravonSendScopeSettingsOnly(DravonComThread* thread, int32_t setting1, int32_t setting6, double floatSetting,
                                 int32_t setting8);
// The settings are carried but not used.
bool DravonSendReadScopeStatus(DravonComThread* thread, int32_t setting1, int32_t setting6, double floatSetting,
                               int32_t setting8);
bool DravonSendReadScopeInfo(DravonComThread* thread, int32_t address, uint8_t block, uint8_t index);

// Value requests (GUI thread): the thread reads them between commands and
// answers each with a DravonValueWxEvent. False without a thread.
bool DravonRequestParameterValue(DravonComThread* thread, uint32_t id);
bool DravonRequestParameterValueHigh(DravonComThread* thread, uint32_t id);
// The 20 error-history entries.
bool DravonRequestValueList(DravonComThread* thread);
// Every parameter record.
bool DravonRequestParameterList(DravonComThread* thread);
