/*
 * Plays a drive family for tests without a drive or a communication thread. A recorded operation
 * appends a Call to m_calls, runs the test's onCall and then returns what answers holds; some also
 * change answers, so that later state queries fit the calls made. The templates serve texts from
 * tables the test fills. NotificationRecorder keeps the events posted to it, which arrive when
 * DeliverPostedEvents runs the application's pending events.
 */
#include "tests/support/testfamilydocument.h"

#include <wx/app.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstring>

namespace lmtest {

namespace {

// Searches from the front, so the first of two entries with the same key wins, and an empty table
// gives the fallback. Key is deduced from both the table and the key argument, so their types must
// match exactly: an unsigned index needs a table keyed by unsigned.
template <typename Key>
wxString LookUp(const std::vector<std::pair<Key, wxString>>& table, Key key, const wxString& fallback)
{
    for (const auto& entry : table) {
        if (entry.first == key)
            return entry.second;
    }
    return fallback;
}

} // namespace

NotificationRecorder::NotificationRecorder()
{
    // The notification is stored before the callback runs, so the callback already finds it in
    // received. It gets a reference into that vector, which holds only until the vector grows or
    // is cleared.
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent& event) {
        received.push_back({event.GetId(), event.GetInt(), event.GetExtraLong()});
        if (onNotification)
            onNotification(received.back());
    });
}

void DeliverPostedEvents()
{
    // The application object must exist by now, as the pointer is used without a test. The limit
    // of ten rounds ends the loop even when handlers keep posting new events.
    wxAppConsole* app = wxAppConsole::GetInstance();
    // A delivery may post further events; a few rounds settle every chain the tests build.
    for (int round = 0; round < 10 && app->HasPendingEvents(); ++round)
        app->ProcessPendingEvents();
}

wxString TestParameterTemplates::GetGroupName(int group)
{
    return LookUp(groupNames, group, wxString());
}

bool TestParameterTemplates::Load(wxWindow* /*parent*/)
{
    ++loadCount;
    return true;
}

// An index without an entry still gets a text: 7 gives "E8001 Unknown error 7".
wxString TestParameterTemplates::GetIndexText(unsigned index)
{
    return LookUp(indexTexts, index, wxString::Format(wxT("E8001 Unknown error %u"), index));
}

// Appends to the list and keeps the ids already in it; the version makes no difference to the
// result.
void TestParameterTemplates::GetActualValueIds(lmx::ParameterIdList& ids, uint32_t /*version*/)
{
    ids.insert(ids.end(), actualValueIds.begin(), actualValueIds.end());
}

wxString TestParameterTemplates::GetDeviceErrorText(unsigned errorNumber)
{
    return LookUp(deviceErrorTexts, errorNumber, wxString());
}

TestFamilyDocument::TestFamilyDocument() : TestFamilyDocument(new InverterParameterObjectVector) {}

TestFamilyDocument::TestFamilyDocument(InverterParameterObjectVector* parameters)
    : InverterDocument(parameters, new TestParameterTemplates)
{
}

// The cast holds because both constructors end in the one that hands the base class a
// TestParameterTemplates.
TestParameterTemplates& TestFamilyDocument::Templates()
{
    return *static_cast<TestParameterTemplates*>(GetParameterTemplates());
}

std::vector<TestFamilyDocument::Call> TestFamilyDocument::CallsNamed(const std::string& name) const
{
    std::vector<Call> calls;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(calls),
                 [&name](const Call& call) { return call.name == name; });
    return calls;
}

size_t TestFamilyDocument::CountCalls(const std::string& name) const
{
    return static_cast<size_t>(
        std::count_if(m_calls.begin(), m_calls.end(), [&name](const Call& call) { return call.name == name; }));
}

// After StartComThread and then RequestValue the result is "StartComThread RequestValue"; without
// calls it is empty.
std::string TestFamilyDocument::CallNames() const
{
    std::string names;
    for (const Call& call : m_calls) {
        if (!names.empty())
            names += ' ';
        names += call.name;
    }
    return names;
}

// Operations call this before they read answers, so onCall can still choose the result of the very
// call it is told about. Its argument refers into m_calls: a callback that triggers another
// recorded operation or clears the calls must copy what it needs first.
void TestFamilyDocument::Record(Call call)
{
    m_calls.push_back(std::move(call));
    if (onCall)
        onCall(m_calls.back());
}

bool TestFamilyDocument::OnSaveDocument(const wxString& file)
{
    Record({"OnSaveDocument", 0, file});
    return answers.saved;
}

bool TestFamilyDocument::CreateComThread()
{
    Record({"CreateComThread"});
    return answers.queued;
}

// Nothing is waited for; tries and waitMs are only recorded, so (3, 100) gives args {3.0, 100.0}.
// The thread and connection flags are cleared whatever stopDelivered says, and after onCall, so a
// callback cannot keep them set. The thread pointer stays as it is.
bool TestFamilyDocument::ReleaseComThread(int tries, int waitMs)
{
    Record({"ReleaseComThread", 0, wxString(), nullptr, 0, {double(tries), double(waitMs)}});
    answers.comThread = false;
    answers.connected = false;
    return answers.stopDelivered;
}

// Hands out the pointer and forgets it, so a second call returns null unless a thread was attached
// in between. The connected flag is left alone.
InverterComThread* TestFamilyDocument::DetachComThread()
{
    Record({"DetachComThread"});
    InverterComThread* thread = answers.thread;
    answers.thread = nullptr;
    answers.comThread = false;
    return thread;
}

// Attaching null is the same as having no thread: HasComThread and IsOnline then answer false.
void TestFamilyDocument::AttachComThread(InverterComThread* thread)
{
    Record({"AttachComThread"});
    answers.thread = thread;
    answers.comThread = thread != nullptr;
}

bool TestFamilyDocument::StartComThread()
{
    Record({"StartComThread"});
    return answers.queued;
}

// Unlike ReleaseComThread this leaves answers unchanged, so the document still reports its thread.
bool TestFamilyDocument::StopComThread(int tries, int waitMs)
{
    Record({"StopComThread", 0, wxString(), nullptr, 0, {double(tries), double(waitMs)}});
    return true;
}

bool TestFamilyDocument::SendConnectCommand()
{
    Record({"SendConnectCommand"});
    return answers.queued;
}

bool TestFamilyDocument::RequestValue(uint32_t id)
{
    Record({"RequestValue", id});
    return answers.queued;
}

bool TestFamilyDocument::RequestValueHighPriority(lmx::ParameterId id)
{
    Record({"RequestValueHighPriority", id});
    return answers.queued;
}

bool TestFamilyDocument::RequestAllParameters()
{
    Record({"RequestAllParameters"});
    return answers.queued;
}

bool TestFamilyDocument::RequestListedValues()
{
    Record({"RequestListedValues"});
    return answers.queued;
}

bool TestFamilyDocument::RequestErrorHistory()
{
    Record({"RequestErrorHistory"});
    return answers.queued;
}

bool TestFamilyDocument::SendLUT(LookupTable /*table*/)
{
    Record({"SendLUT"});
    return answers.queued;
}

// The reply handler is only recorded. No reply is posted to it, so a test that expects one sends
// it itself, for example from onCall.
bool TestFamilyDocument::AcknowledgeError(wxEvtHandler* replyHandler)
{
    Record({"AcknowledgeError", 0, wxString(), replyHandler});
    return answers.queued;
}

bool TestFamilyDocument::DeleteErrorHistory(wxEvtHandler* replyHandler)
{
    Record({"DeleteErrorHistory", 0, wxString(), replyHandler});
    return answers.queued;
}

bool TestFamilyDocument::Reboot(int mode, wxEvtHandler* replyHandler)
{
    Record({"Reboot", 0, wxString(), replyHandler, 0, {double(mode)}});
    return answers.queued;
}

int TestFamilyDocument::SendManualControl(wxEvtHandler* replyHandler)
{
    Record({"SendManualControl", 0, wxString(), replyHandler});
    return answers.writeResult;
}

int TestFamilyDocument::SendSetpoint(wxEvtHandler* replyHandler)
{
    Record({"SendSetpoint", 0, wxString(), replyHandler});
    return answers.writeResult;
}

int TestFamilyDocument::SendRemoteOnOff(wxEvtHandler* replyHandler)
{
    Record({"SendRemoteOnOff", 0, wxString(), replyHandler});
    return answers.writeResult;
}

int TestFamilyDocument::WriteIOStimulation(wxEvtHandler* replyHandler)
{
    Record({"WriteIOStimulation", 0, wxString(), replyHandler});
    return answers.writeResult;
}

// The parameter is a reference to an array, so sizeof gives the size of the whole block and not of
// a pointer; answers.deviceInfoBlock has the same length.
void TestFamilyDocument::GetDeviceInfoBlock(uint8_t (&block)[kDeviceInfoBlockSize])
{
    Record({"GetDeviceInfoBlock"});
    std::memcpy(block, answers.deviceInfoBlock.data(), sizeof block);
}

// Only a successful opening sets the thread flag; a refused one leaves it as it was.
bool TestFamilyDocument::OpenDevice()
{
    Record({"OpenDevice"});
    if (answers.openDevice)
        answers.comThread = true;
    return answers.openDevice;
}

bool TestFamilyDocument::StartSelfCommissioning(wxEvtHandler* replyHandler)
{
    Record({"StartSelfCommissioning", 0, wxString(), replyHandler});
    return answers.queued;
}

// The command comes first in args, so a1 is args[1] and a5 is args[5]. A double holds each 32-bit
// integer exactly, so tests can compare them with ==.
int TestFamilyDocument::SendScopeCommand(ScopeCommand command, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                                         int32_t a5)
{
    Record({"SendScopeCommand",
            0,
            wxString(),
            nullptr,
            0,
            {double(command), double(a1), double(a2), double(a3), double(a4), double(a5)}});
    return answers.scopeResult;
}

// The args keep the parameter order, with x unchanged at args[3] between a and b.
int TestFamilyDocument::SendScopeCommandTimed(ScopeCommand command, int32_t panel, int32_t a, double x, int32_t b)
{
    Record({"SendScopeCommandTimed", 0, wxString(), nullptr, 0, {double(command), double(panel), double(a), x,
                                                                 double(b)}});
    return answers.scopeResult;
}

int TestFamilyDocument::StartInternalScope(int32_t a, int32_t b, int32_t c)
{
    Record({"StartInternalScope", 0, wxString(), nullptr, 0, {double(a), double(b), double(c)}});
    return answers.scopeResult;
}

// The caller passes no value, so args[0] takes the one the document holds for this id and key at
// the time of the call. Later changes to the property don't alter the record.
int TestFamilyDocument::WriteParameterValue(lmx::ParameterId id, const wxString& key, wxEvtHandler* replyHandler,
                                            int replyId)
{
    Record({"WriteParameterValue", id, key, replyHandler, replyId,
            {GetPropertyValue(id, key, lm::Variant()).GetDouble(0.0)}});
    return answers.writeResult;
}

void TestFamilyDocument::RequestMMIData()
{
    Record({"RequestMMIData"});
}

bool TestFamilyDocument::WriteEtherCatFile(const wxString& path)
{
    Record({"WriteEtherCatFile", 0, path});
    return answers.queued;
}

// The list is left as it came in: this family adds no ids of its own.
void TestFamilyDocument::GetIdentificationIds(lmx::ParameterIdList& /*ids*/)
{
    Record({"GetIdentificationIds"});
}

void TestFamilyDocument::ShowActualState(wxTextCtrl* /*stateField*/)
{
    Record({"ShowActualState"});
}

void TestFamilyDocument::UpdateParameterProperties(lmx::ParameterId id)
{
    Record({"UpdateParameterProperties", id});
}

// A negative setting defers to the base class, while 0 and above replace its level, so 0 is a real
// level here. This query is not recorded.
int TestFamilyDocument::GetDocumentAccessLevel() const
{
    return answers.documentAccessLevel < 0 ? InverterDocument::GetDocumentAccessLevel() : answers.documentAccessLevel;
}

// The panel is stored in the handler field of the call, next to its reply id.
void TestFamilyDocument::ResetManualControl(wxEvtHandler* panel, int replyId)
{
    Record({"ResetManualControl", 0, wxString(), panel, replyId});
}

// Adds nothing to the list, so a test sees that it was asked for but gets no extra ids.
void TestFamilyDocument::CollectReadIds(lmx::ParameterIdList& /*ids*/)
{
    Record({"CollectReadIds"});
}

} // namespace lmtest
