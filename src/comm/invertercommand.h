// Commands queued on a drive's communication thread, where their replies go,
// and the text notifications posted to the main frame.
#pragma once

#include "common.wx/lmxthread.h"
#include "src/comm/commresults.h"

#include <wx/event.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class InverterComThread;
class DravonComThread;
namespace ZSP {
class Connection;
}

// The words of the text commands the main frame understands.
namespace TextCommand {
extern const wchar_t* const kParameter;
extern const wchar_t* const kSchematic;
extern const wchar_t* const kCockpit;
extern const wchar_t* const kAddToSideBar;
extern const wchar_t* const kSetSideBarName;
extern const wchar_t* const kParameterPanel;
extern const wchar_t* const kActualValuesPanel;
extern const wchar_t* const kErrorPanel;
extern const wchar_t* const kControlPanel;
extern const wchar_t* const kScopePanel;
extern const wchar_t* const kEmptyPanel;
extern const wchar_t* const kErrorWindow;
extern const wchar_t* const kDeviceConnect;
extern const wchar_t* const kLookupTable;
} // namespace TextCommand

// A command of either drive family: it knows the window that wants its reply.
class InverterCommandProcessor : public lmx::ThreadCommandProcessor {
public:
    explicit InverterCommandProcessor(wxEvtHandler* replyHandler);
    ~InverterCommandProcessor() override;
    InverterCommandProcessor(const InverterCommandProcessor&) = delete;
    InverterCommandProcessor& operator=(const InverterCommandProcessor&) = delete;

    // Posts a copy of the event to the command's own handler, else to the
    // thread's; drops it when neither exists. Never waits for the receiver.
    void PostReply(InverterComThread* thread, wxEvent& event) const;

    wxEvtHandler* GetReplyHandler() const { return m_replyHandler; }
    int32_t GetInverterResult() const { return m_result; }
    // The command's own number, never 0 and never given twice in a run: a
    // reply that carries it answers this request and no other of the same
    // value.
    uint64_t GetRequest() const { return m_request; }

protected:
    void SetInverterResult(int32_t result) { m_result = result; }

private:
    wxEvtHandler* m_replyHandler;
    int32_t m_result;
    // When the request was made: a revocation of the handler after it drops the reply.
    uint64_t m_generation;
    uint64_t m_request;
};

// A first-family command: runs against the connection of a DravonComThread.
class DravonCommandProcessor : public InverterCommandProcessor {
public:
    // A command's work asked without a thread.
    static constexpr int kResultNoThread = CommResult::kNoThread;

    explicit DravonCommandProcessor(wxEvtHandler* replyHandler);
    ~DravonCommandProcessor() override;

    // Runs DoExecute on a first-family thread; any other thread (or none)
    // gives result 1 without a transfer or a reply.
    void Execute(lmx::DeviceComThread* thread) override;
    int32_t ExecuteOn(DravonComThread* thread);
    // The value of the last Execute; only meaningful after it ran.
    int32_t GetResult() const { return m_result; }

    // The link the command was asked on (ZSP::Connection::PresentLink), noted
    // as it is queued.
    void NoteAskedOnLink(uint64_t link) { m_askedOnLink = link; }

protected:
    virtual int DoExecute(DravonComThread* thread);
    // Whether a start (a run command, a set point other than 0, a stimulation)
    // may go over the connection: only over the link it was asked on. One
    // asked while the link was down, or whose link was lost before its turn,
    // is not sent: a link that comes back has confirmed no control, and a
    // start given on the old one must not go out later over the new. A
    // command run without a queue is asked on whatever link there is.
    bool MayStartOn(const ZSP::Connection& connection) const;
    // Makes the write, unless it starts something that may not go over the
    // connection: that one is answered as over a link that is down.
    template <typename Write>
    int WriteUnlessStartWithheld(bool starts, ZSP::Connection& connection, Write write) const
    {
        return starts && !MayStartOn(connection) ? CommResult::kPortNotOpen : write(connection);
    }

private:
    static constexpr uint64_t kAskedWithoutQueue = ~uint64_t(0);

    int32_t m_result = 1;
    uint64_t m_askedOnLink = kAskedWithoutQueue;
};

// Queueing on the GUI thread, for both families. A caller waits at most
// lmx::kQueueWaitMs for a queue's lock, once per call.
//
// Hands the command to the thread's queue, which deletes one it could not
// take; false without a thread or when the lock stayed taken.
bool QueueCommand(InverterComThread* thread, std::unique_ptr<lmx::ThreadCommandProcessor> command);
// As QueueCommand, but a command of the same type that still waits is
// replaced in its place (a newer set-point makes an older one pointless).
bool QueueOrReplaceCommand(InverterComThread* thread, std::unique_ptr<lmx::ThreadCommandProcessor> command);
// Queues the value of an id under its request key; false as above.
bool QueueValueRequest(InverterComThread* thread, uint32_t id, int queue);
// Queues every key of the list under one hold of the queue's lock; false as above.
bool QueueValueRequests(InverterComThread* thread, const std::vector<uint32_t>& keys, int queue);

// Text notifications to a window; nothing happens for a null handler.
void PostTextCommand(wxEvtHandler* handler, const std::wstring& command, const wxString& argument);
void PostAddToSideBarCommand(wxEvtHandler* handler, int id);
// The text command name(argument), the argument in decimal.
wxString MakeTextCommand(const std::wstring& command, int argument);
// The command followed by the text in brackets ("%s(%s)").
wxString MakeTextCommandWithText(const std::wstring& command, const wxString& argument);
wxString MakeTextCommandNoArgument(const std::wstring& command);
void PostTextCommandNoArgument(wxEvtHandler* handler, const std::wstring& command);
