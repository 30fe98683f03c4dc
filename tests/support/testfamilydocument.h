// A document of a made-up drive family for tests: it records every family
// operation the document is asked, in order, answers with results the test
// chooses, and lets a test run code when a call arrives (for example to act
// as the communication thread would).
#pragma once

#include "src/documents/inverterdocument.h"

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lmtest {

// A template set without files: group names, index and device error texts
// come from small tables the test fills; Load only counts.
class TestParameterTemplates : public InverterParameterTemplates {
public:
    wxString GetGroupName(int group) override;
    void CheckDeviceTexts(wxWindow*, const wxString&, lmx::ParameterObjectVector&) override {}
    bool Load(wxWindow* parent) override;
    lmx::ParameterObjectVector& GetTemplateVector() override { return m_templateVector; }
    wxString GetIndexText(unsigned index) override;
    void GetActualValueIds(lmx::ParameterIdList& ids, uint32_t version) override;
    wxString GetDeviceErrorText(unsigned errorNumber) override;

    int loadCount = 0;
    std::vector<std::pair<int, wxString>> groupNames;
    std::vector<std::pair<unsigned, wxString>> indexTexts;
    std::vector<std::pair<unsigned, wxString>> deviceErrorTexts;
    lmx::ParameterIdList actualValueIds;

private:
    lmx::ParameterObjectVector m_templateVector;
};

// A window stand-in that records the notifications a document posts to it.
class NotificationRecorder : public wxEvtHandler {
public:
    struct Notification {
        int eventId;
        int id;
        long extra;
        bool operator==(const Notification& other) const
        {
            return eventId == other.eventId && id == other.id && extra == other.extra;
        }
    };

    NotificationRecorder();
    std::vector<Notification> received;
    // Runs after each notification was recorded.
    std::function<void(const Notification&)> onNotification;
};

// Runs the event loop's pending work until nothing is left.
void DeliverPostedEvents();

class TestFamilyDocument : public InverterDocument {
public:
    // One family operation as it was asked.
    struct Call {
        Call(std::string callName, lmx::ParameterId callId = 0, wxString callKey = wxString(),
             wxEvtHandler* callHandler = nullptr, int callReplyId = 0, std::vector<double> callArgs = {})
            : name(std::move(callName)), id(callId), key(std::move(callKey)), handler(callHandler),
              replyId(callReplyId), args(std::move(callArgs))
        {
        }
        std::string name;
        lmx::ParameterId id = 0;
        wxString key;
        wxEvtHandler* handler = nullptr;
        int replyId = 0;
        // Further arguments in the order the operation takes them.
        std::vector<double> args;
    };

    // What the family answers.
    struct Answers {
        bool comThread = false;        // HasComThread, IsOnline
        bool connected = false;        // IsConnected
        bool queued = true;            // the bool results of requests and commands
        int writeResult = 0;           // WriteParameterValue and the manual-control senders
        int scopeResult = 0;           // the scope commands
        bool openDevice = true;        // OpenDevice
        bool stopDelivered = true;     // ReleaseComThread: the stop it sent reached the drive
        bool dravon = false;           // IsDravon
        bool deviceDocument = false;   // IsDeviceDocument
        bool kindGAGB = false;
        bool kindGD = false;
        bool kindGDS = false;
        bool solmara = false;          // IsSolmara
        bool solmaraStandard = false;
        bool solmaraE = false;
        int documentAccessLevel = -1;  // -1: the application's level
        bool saved = true;             // OnSaveDocument
        InverterComThread* thread = nullptr;
        // GetDeviceInfoBlock: the four feature bit sets.
        std::array<uint8_t, kDeviceInfoBlockSize> deviceInfoBlock{};
    };

    // Owns a plain parameter vector and a TestParameterTemplates.
    TestFamilyDocument();
    // Owns the given vector (a family vector, say) and a TestParameterTemplates.
    explicit TestFamilyDocument(InverterParameterObjectVector* parameters);

    Answers answers;
    // Runs after every recorded call.
    std::function<void(const Call&)> onCall;

    const std::vector<Call>& Calls() const { return m_calls; }
    std::vector<Call> CallsNamed(const std::string& name) const;
    size_t CountCalls(const std::string& name) const;
    // The names of the calls in order, blank-separated.
    std::string CallNames() const;
    void ClearCalls() { m_calls.clear(); }
    TestParameterTemplates& Templates();

    // What a family sets in its document.
    void SetState(ConnectionState state) { SetConnectionState(state); }
    void ConfirmManualControl() { SetManualControlConfirmed(); }

    // Records the file it was asked to save to.
    bool OnSaveDocument(const wxString& file) override;

    // ---- The family operations ----
    bool CreateComThread() override;
    bool ReleaseComThread(int tries, int waitMs) override;
    InverterComThread* DetachComThread() override;
    InverterComThread* GetComThread() const override { return answers.thread; }
    void AttachComThread(InverterComThread* thread) override;
    bool StartComThread() override;
    bool StopComThread(int tries, int waitMs) override;
    bool SendConnectCommand() override;
    bool HasComThread() const override { return answers.comThread; }
    bool RequestValue(uint32_t id) override;
    bool RequestValueHighPriority(lmx::ParameterId id) override;
    bool RequestAllParameters() override;
    bool RequestListedValues() override;
    bool RequestErrorHistory() override;
    bool SendLUT(LookupTable table) override;
    bool AcknowledgeError(wxEvtHandler* replyHandler) override;
    bool DeleteErrorHistory(wxEvtHandler* replyHandler) override;
    bool Reboot(int mode, wxEvtHandler* replyHandler) override;
    int SendManualControl(wxEvtHandler* replyHandler) override;
    int SendSetpoint(wxEvtHandler* replyHandler) override;
    int SendRemoteOnOff(wxEvtHandler* replyHandler) override;
    int WriteIOStimulation(wxEvtHandler* replyHandler) override;
    bool IsConnected() const override { return answers.connected; }
    bool IsOnline() const override { return answers.comThread; }
    void GetDeviceInfoBlock(uint8_t (&block)[kDeviceInfoBlockSize]) override;
    bool OpenDevice() override;
    bool StartSelfCommissioning(wxEvtHandler* replyHandler) override;
    int SendScopeCommand(ScopeCommand command, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) override;
    int SendScopeCommandTimed(ScopeCommand command, int32_t panel, int32_t a, double x, int32_t b) override;
    int StartInternalScope(int32_t a, int32_t b, int32_t c) override;
    int WriteParameterValue(lmx::ParameterId id, const wxString& key, wxEvtHandler* replyHandler,
                            int replyId) override;
    void RequestMMIData() override;
    bool WriteEtherCatFile(const wxString& path) override;
    void GetIdentificationIds(lmx::ParameterIdList& ids) override;
    void ShowActualState(wxTextCtrl* stateField) override;
    void UpdateParameterProperties(lmx::ParameterId id) override;
    bool IsDeviceDocument() const override { return answers.deviceDocument; }
    bool IsDravon() const override { return answers.dravon; }
    bool IsKindGAGB() const override { return answers.kindGAGB; }
    bool IsKindGD() const override { return answers.kindGD; }
    bool IsKindGDS() const override { return answers.kindGDS; }
    bool IsSolmara() const override { return answers.solmara; }
    bool IsSolmaraStandard() const override { return answers.solmaraStandard; }
    bool IsSolmaraE() const override { return answers.solmaraE; }
    int GetDocumentAccessLevel() const override;
    void ResetManualControl(wxEvtHandler* panel, int replyId) override;
    void CollectReadIds(lmx::ParameterIdList& ids) override;

private:
    void Record(Call call);

    std::vector<Call> m_calls;
};

} // namespace lmtest
