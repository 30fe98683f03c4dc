// What the GUI asks of a second-family drive: each request is a command run on
// the drive's communication thread against its connection and answered with one
// reply event, or a value request the thread reads between commands. The
// queueing functions run on the GUI thread.
#pragma once

#include "src/comm/invertercommand.h"
#include "src/family2/solmaraconnection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class InverterComThread;
class SolmaraComThread;

// A second-family command: runs against the connection of a SolmaraComThread.
class SolmaraCommandProcessor : public InverterCommandProcessor {
public:
    // A single-parameter read or write for a drive whose id names neither variant.
    static constexpr int kResultUnknownDriveId = 4251;
    // A value of a group the drive cannot read.
    static constexpr int kResultInvalidParameter = CommResult::kUnknownType;
    static constexpr int kResultNoThread = CommResult::kNoThread;

    explicit SolmaraCommandProcessor(wxEvtHandler* replyHandler);

    // Runs DoExecute on a second-family thread; any other thread (or none)
    // gives result 1 without touching a connection or posting a reply. The
    // result is kept as the command's GetInverterResult.
    void Execute(lmx::DeviceComThread* thread) override;

    // The link the command was asked on (Solmara::Connection::PresentLink),
    // noted as it is queued.
    void NoteAskedOnLink(uint64_t link) { m_askedOnLink = link; }

protected:
    virtual int DoExecute(SolmaraComThread& thread) = 0;

    // A start (a run command, a speed reference other than 0) goes only over
    // the link it was asked on: a link lost since, or made anew, holds no
    // control the user gave, so the start is answered as over a link that is
    // down and is never sent over the next one. A command run without a
    // queue is asked on whatever link there is.
    template <typename Call>
    int StartOverItsOwnLink(bool starts, Solmara::Connection& connection, Call call) const
    {
        return starts && !MayStartOn(connection) ? CommResult::kPortNotOpen : call(connection);
    }

private:
    static constexpr uint64_t kAskedWithoutQueue = ~uint64_t(0);

    bool MayStartOn(const Solmara::Connection& connection) const;

    uint64_t m_askedOnLink = kAskedWithoutQueue;
};

class SolmaraConnectCommand : public SolmaraCommandProcessor {
public:
    explicit SolmaraConnectCommand(const std::wstring& portText);

protected:
    int DoExecute(SolmaraComThread& thread) override;

private:
    std::wstring m_portText;
};

// Reads one value: the library call follows the id's group; the reply names
// the id the record answers (the group's own id for groups 5, 7 and 23).
class SolmaraReadValueCommand : public SolmaraCommandProcessor {
public:
    explicit SolmaraReadValueCommand(uint32_t id = 0);
    // The read on a thread passed directly; 4205 without one (nothing posted).
    int ExecuteOn(SolmaraComThread* thread);

protected:
    int DoExecute(SolmaraComThread& thread) override;

private:
    uint32_t m_id;
};

// Writes the 16-bit word of one parameter.
class SolmaraSetParameterCommand : public SolmaraCommandProcessor {
public:
    SolmaraSetParameterCommand(int16_t value, uint32_t id, wxEvtHandler* replyHandler);
    // The drive's parameter id the word goes to.
    uint32_t GetId() const { return m_id; }

protected:
    int DoExecute(SolmaraComThread& thread) override;

private:
    int16_t m_value;
    uint32_t m_id;
};

class SolmaraDisconnectCommand : public SolmaraCommandProcessor {
public:
    explicit SolmaraDisconnectCommand(wxEvtHandler* replyHandler = nullptr);

protected:
    int DoExecute(SolmaraComThread& thread) override;
};

class SolmaraReadParameterListCommand : public SolmaraCommandProcessor {
public:
    explicit SolmaraReadParameterListCommand(wxEvtHandler* replyHandler);
    int ExecuteOn(SolmaraComThread* thread);

protected:
    int DoExecute(SolmaraComThread& thread) override;
};

class SolmaraSendSetpointCommand : public SolmaraCommandProcessor {
public:
    // The reply's result when the setpoint has no signed 32-bit value
    // (NaN, out of range): nothing is sent.
    static constexpr int kResultInvalidValue = CommResult::kUndefined;

    SolmaraSendSetpointCommand(double setpoint, wxEvtHandler* replyHandler);

protected:
    int DoExecute(SolmaraComThread& thread) override;

private:
    double m_setpoint;
};

class SolmaraSendRemoteOnOffCommand : public SolmaraCommandProcessor {
public:
    // What the reply of a run command tells of the speed sent before it, in
    // its int: none asked, taken (the run went), not taken (no run), or
    // neither sent because the link changed.
    enum StartSpeed { kNoStartSpeed = 0, kStartSpeedTaken = 1, kStartSpeedNotTaken = 2, kStartSpeedNotSent = 3 };

    // Only the low byte of on counts: not 0 runs the drive, 0 stops it. A
    // start at a speed (in the drive's steps) gives the drive that speed first
    // and runs it only when the drive took it; else its result is the
    // refusal of the speed.
    SolmaraSendRemoteOnOffCommand(int on, wxEvtHandler* replyHandler, std::optional<double> startSpeed = std::nullopt);

protected:
    int DoExecute(SolmaraComThread& thread) override;

private:
    int m_on;
    std::optional<double> m_startSpeed;
};

class SolmaraRestoreDefaultParamSetCommand : public SolmaraCommandProcessor {
public:
    explicit SolmaraRestoreDefaultParamSetCommand(wxEvtHandler* replyHandler);

protected:
    int DoExecute(SolmaraComThread& thread) override;

private:
    int m_set = 1;
};

class SolmaraResetDriveCommand : public SolmaraCommandProcessor {
public:
    explicit SolmaraResetDriveCommand(wxEvtHandler* replyHandler);

protected:
    int DoExecute(SolmaraComThread& thread) override;
};

// Starts (mode 0) or stops (mode 1) the thread's sampling of the drive.
class SolmaraOscilloscopeCommand : public SolmaraCommandProcessor {
public:
    enum Mode : int { kStart = 0, kStop = 1 };

    SolmaraOscilloscopeCommand(int mode = kStart, int durationMs = 0, int intervalMs = 0, bool rollMode = false,
                               bool stopOnError = false, bool stopOnVirtualOutput = false);

protected:
    int DoExecute(SolmaraComThread& thread) override;

private:
    int m_mode;
    int m_durationMs;
    int m_intervalMs;
    bool m_rollMode;
    bool m_stopOnError;
    bool m_stopOnVirtualOutput;
};

// The setpoint the drive receives: single precision, then truncated toward
// zero; false when that has no signed 32-bit value.
bool SolmaraSetpointToDrive(double setpoint, int32_t& value);

// Posts connected (0) or not connected (3) to the thread's reply handler;
// nothing without a thread or a handler.
void SolmaraPostConnectInfo(InverterComThread* thread, bool connected);

// Queueing (GUI thread): false without a thread or when the queue stayed locked.
bool SolmaraSendConnect(InverterComThread* thread, const std::wstring& portText);
bool SolmaraRequestParameterValue(InverterComThread* thread, uint32_t id);
bool SolmaraRequestParameterValueHigh(InverterComThread* thread, uint32_t id);
// The ids as they stand, without mapping to their request ids.
bool SolmaraRequestValues(InverterComThread* thread, const std::vector<uint32_t>& ids);
// The drive's 481 parameters, 0x20000 to 0x201E0.
bool SolmaraRequestParameterList(InverterComThread* thread);
bool SolmaraSendDisconnect(InverterComThread* thread, wxEvtHandler* replyHandler);
bool SolmaraSendReadParameterList(InverterComThread* thread, wxEvtHandler* replyHandler);
// The writes give the number of their request (when request is given): their
// reply carries it, so that it is matched to this write and not to another
// one of the same value.
bool SolmaraSendSetParameter(InverterComThread* thread, uint32_t id, const int16_t* value,
                             wxEvtHandler* replyHandler, uint64_t* request = nullptr);
// A value the user gave the owner of the thread: its reply goes to owner,
// whoever uses the thread meanwhile, and it stays queued when the owner lends
// the thread, going out ahead of the borrower's requests.
bool SolmaraSendOwnersSetParameter(InverterComThread* thread, uint32_t id, int16_t value, wxEvtHandler* owner,
                                   uint64_t* request);
// Replaces a setpoint command still waiting in the queue.
bool SolmaraSendSetpoint(InverterComThread* thread, wxEvtHandler* replyHandler, double setpoint,
                         uint64_t* request = nullptr);
bool SolmaraSendRemoteOnOff(InverterComThread* thread, bool on, wxEvtHandler* replyHandler,
                            uint64_t* request = nullptr);
// The run command, sent only once the drive took speed 0 before it.
bool SolmaraSendStartAtSpeed(InverterComThread* thread, wxEvtHandler* replyHandler, double steps,
                             uint64_t* request = nullptr);
bool SolmaraSendRestoreDefaultParamSet(InverterComThread* thread, wxEvtHandler* replyHandler);
bool SolmaraSendResetDrive(InverterComThread* thread, wxEvtHandler* replyHandler);
bool SolmaraSendScopeStart(InverterComThread* thread, int durationMs, int intervalMs, bool rollMode,
                           bool stopOnError, bool stopOnVirtualOutput);
bool SolmaraSendScopeStop(InverterComThread* thread);
