/*
 * Carries requests to a drive's communication thread and the answers back to the window that
 * asked. A command takes its reply generation and its number when it is built, passes to a
 * thread's queue, and later runs through Execute, which keeps the outcome of DoExecute. Its
 * replies leave through PostReply under the generation taken at the start. Value requests travel
 * as keys instead of command objects. The remaining functions build texts of the form
 * word(argument) and post them to a window.
 */
#include "src/comm/invertercommand.h"

#include "common.wx/lmxcommandevent.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/zspvalueids.h"

#include <atomic>
#include <memory>
#include <utility>

namespace TextCommand {
const wchar_t* const kParameter = L"parameter";
const wchar_t* const kSchematic = L"schematic";
const wchar_t* const kCockpit = L"cockpit";
const wchar_t* const kAddToSideBar = L"add2sidebar";
const wchar_t* const kSetSideBarName = L"setsidebarname";
const wchar_t* const kParameterPanel = L"parameterpanel";
const wchar_t* const kActualValuesPanel = L"actualvaluespanel";
const wchar_t* const kErrorPanel = L"errorpanel";
const wchar_t* const kControlPanel = L"controlpanel";
const wchar_t* const kScopePanel = L"scopepanel";
const wchar_t* const kEmptyPanel = L"emptypanel";
const wchar_t* const kErrorWindow = L"errorwindow";
const wchar_t* const kDeviceConnect = L"deviceconnect";
const wchar_t* const kLookupTable = L"lookuptable";
} // namespace TextCommand

namespace {
// Incremented before use, so the first command gets 1; atomic, so commands built on different
// threads still get different numbers.
std::atomic<uint64_t> g_lastRequest{0};
} // namespace

InverterCommandProcessor::InverterCommandProcessor(wxEvtHandler* replyHandler)
    : m_replyHandler(replyHandler), m_result(1), m_generation(ReplyGeneration::OpenRequest()),
      m_request(++g_lastRequest)
{
}

InverterCommandProcessor::~InverterCommandProcessor()
{
    m_replyHandler = nullptr;
    // Pairs with OpenRequest in the constructor; copying is deleted, so each generation opened
    // there is closed once.
    ReplyGeneration::CloseRequest(m_generation);
}

void InverterCommandProcessor::PostReply(InverterComThread* thread, wxEvent& event) const
{
    if (thread != nullptr)
        thread->PostReplyTo(m_replyHandler, event, m_generation);
    else
        ReplyRevocation::PostUnlessRevoked(m_replyHandler, event, m_generation);
}

DravonCommandProcessor::DravonCommandProcessor(wxEvtHandler* replyHandler) : InverterCommandProcessor(replyHandler) {}

DravonCommandProcessor::~DravonCommandProcessor() = default;

void DravonCommandProcessor::Execute(lmx::DeviceComThread* thread)
{
    // The cast gives null for a thread of another type as well as for no thread, and ExecuteOn
    // turns both into result 1.
    ExecuteOn(dynamic_cast<DravonComThread*>(thread));
}

int32_t DravonCommandProcessor::ExecuteOn(DravonComThread* thread)
{
    // This m_result belongs to the derived class; the base keeps its own, which GetInverterResult
    // returns and this assignment leaves alone.
    m_result = thread == nullptr ? 1 : DoExecute(thread);
    if (thread != nullptr)
        thread->CountCommandResult(m_result);
    return m_result;
}

int DravonCommandProcessor::DoExecute(DravonComThread*)
{
    return 1;
}

bool DravonCommandProcessor::MayStartOn(const ZSP::Connection& connection) const
{
    if (m_askedOnLink == kAskedWithoutQueue)
        return true;
    // A noted link of 0 refuses even if the present link is 0 too. Asked on link 3 with link 4 now
    // present, the start is also refused.
    return m_askedOnLink != 0 && connection.PresentLink() == m_askedOnLink;
}

bool QueueCommand(InverterComThread* thread, std::unique_ptr<lmx::ThreadCommandProcessor> command)
{
    // Nothing is released yet, so the unique_ptr deletes the command on this return.
    if (thread == nullptr)
        return false;
    // The queue owns the command from here, and deletes one it could not take.
    return thread->AddCommand(command.release(), lmx::kQueueWaitMs);
}

bool QueueOrReplaceCommand(InverterComThread* thread, std::unique_ptr<lmx::ThreadCommandProcessor> command)
{
    // The && keeps release() from running without a thread; the command is then still owned here
    // and freed.
    return thread != nullptr && thread->AddOrReplaceCommand(command.release());
}

bool QueueValueRequest(InverterComThread* thread, uint32_t id, int queue)
{
    // Both families queue their values under the same keys.
    return thread != nullptr && thread->RequestValue(ZSP::GetValueRequestKey(id), queue, lmx::kQueueWaitMs);
}

bool QueueValueRequests(InverterComThread* thread, const std::vector<uint32_t>& keys, int queue)
{
    return thread != nullptr && thread->RequestValues(keys, queue, lmx::kQueueWaitMs);
}

namespace {

void PostText(wxEvtHandler* handler, const wxString& text)
{
    if (handler == nullptr)
        return;
    lmxCommandEvent event(text);
    // wxPostEvent queues a clone, so the local event may go out of scope at once.
    wxPostEvent(handler, event);
}

} // namespace

void PostTextCommand(wxEvtHandler* handler, const std::wstring& command, const wxString& argument)
{
    PostText(handler, wxString::Format(wxT("%s(%s)"), wxString(command), argument));
}

void PostAddToSideBarCommand(wxEvtHandler* handler, int id)
{
    PostText(handler, MakeTextCommand(TextCommand::kAddToSideBar, id));
}

wxString MakeTextCommand(const std::wstring& command, int argument)
{
    // For add2sidebar and 7 this gives "add2sidebar(7)".
    return wxString::Format(wxT("%s(%d)"), wxString(command), argument);
}

wxString MakeTextCommandWithText(const std::wstring& command, const wxString& argument)
{
    return wxString::Format(wxT("%s(%s)"), wxString(command), argument);
}

wxString MakeTextCommandNoArgument(const std::wstring& command)
{
    return wxString(command) + wxT("()");
}

void PostTextCommandNoArgument(wxEvtHandler* handler, const std::wstring& command)
{
    PostText(handler, MakeTextCommandNoArgument(command));
}
