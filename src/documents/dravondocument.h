// The document of a first-family drive: it owns the drive's communication
// thread, connects and watches the connect, takes the connect reply apart,
// merges the value replies into its parameters and reads the operating-panel
// (MMI) entries one after another. Device files and the simulator are
// documents of its subclass DravonDeviceDocument.
//
// Everything runs on the GUI thread; the thread only posts reply events.
#pragma once

#include "common.wx/lmxclock.h"
#include "src/documents/familydocument.h"

#include <wx/timer.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>

class DravonComThread;
class DravonConnectInfoWxEvent;
class DravonParameterObjectVector;
class DravonParameterSetWxEvent;
class DravonValueWxEvent;
template <typename Tag>
class DravonResultWxEvent;
using DravonSendSetpointReplyWxEvent = DravonResultWxEvent<struct DravonSendSetpointTag>;
using DravonSendRemoteOnOffReplyWxEvent = DravonResultWxEvent<struct DravonSendRemoteOnOffTag>;
using DravonHeldControlReplyWxEvent = DravonResultWxEvent<struct DravonHeldControlTag>;

extern template class FamilyDocument<DravonComThread>;

class DravonDocument : public FamilyDocument<DravonComThread> {
public:
    static constexpr int kConnectTimerId = 6051;
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kBluetoothConnectTimeoutMs = 10000;
    // The main frame's read-all command, posted once the drive answered the connect.
    static constexpr int kReadAllCommandId = 6003;
    // The status-bar gauge of the MMI read.
    static constexpr int32_t kMMIProgressRange = 300;
    static constexpr uint32_t kMMIProgressStart = 20;

    DravonDocument();
    ~DravonDocument() override;

    // ---- The thread ----
    bool CreateComThread() override;

    // ---- Connecting ----
    bool OpenDevice() override;
    bool SendConnectCommand() override;
    // Binds the document to the port and connects; false when no thread could be started.
    bool OpenOnline(const std::wstring& portText);
    void NotifyConnectionChanged();
    // The feature flags that follow the firmware version and the kind of control unit.
    void UpdateFeatures();

    // ---- Requests and replies ----
    bool RequestValue(uint32_t id) override;
    bool RequestValueHighPriority(lmx::ParameterId id) override;
    bool RequestAllParameters() override;
    bool RequestListedValues() override;
    bool RequestErrorHistory() override;
    void RequestMMIData() override;
    void CollectReadIds(lmx::ParameterIdList& ids) override;
    void GetIdentificationIds(lmx::ParameterIdList& ids) override;
    // Shows the device state word in the status bar's state field.
    void ShowActualState(wxTextCtrl* stateField) override;

    // ---- Identity ----
    bool IsDravon() const override { return true; }
    bool IsKindGAGB() const override;
    bool IsKindGD() const override;
    bool IsKindGDS() const override;
    void GetDeviceInfoBlock(uint8_t (&block)[kDeviceInfoBlockSize]) override;
    uint32_t GetBoardType() const { return m_boardType; }
    wxString GetDeviceKindText() const { return m_deviceKindText; }

    // ---- Writes, commands, formulas and the EtherCAT export come with their own work ----
    bool SendLUT(LookupTable table) override;
    bool DeleteErrorHistory(wxEvtHandler* replyHandler) override;
    bool Reboot(int mode, wxEvtHandler* replyHandler) override;
    int SendManualControl(wxEvtHandler* replyHandler) override;
    int SendSetpoint(wxEvtHandler* replyHandler) override;
    int SendRemoteOnOff(wxEvtHandler* replyHandler) override;
    int WriteIOStimulation(wxEvtHandler* replyHandler) override;
    bool StartSelfCommissioning(wxEvtHandler* replyHandler) override;
    int SendScopeCommand(ScopeCommand command, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) override;
    int SendScopeCommandTimed(ScopeCommand command, int32_t panel, int32_t a, double x, int32_t b) override;
    int StartInternalScope(int32_t a, int32_t b, int32_t c) override;
    int WriteParameterValue(lmx::ParameterId id, const wxString& key, wxEvtHandler* replyHandler,
                            int replyId) override;
    bool WriteEtherCatFile(const wxString& path) override;
    void UpdateParameterProperties(lmx::ParameterId id) override;
    void ResetManualControl(wxEvtHandler* panel, int replyId) override;
    void CreateControlValues();
    void CompileFormulas();

    // ---- Derived properties (dravondocumentderived.cpp) ----
    // The physical scaling of analog input 0x90005 or 0x90006 from its
    // parameters; false for any other id.
    bool UpdateAnalogInputScaling(lmx::ParameterId id, lmx::ParameterObjectObserver* observer);

    // ---- For tests ----
    int32_t GetMMIReadIndex() const { return m_mmiReadIndex; }
    uint32_t GetProgressValue() const { return m_progressValue; }
    int32_t GetProgressRange() const { return m_progressRange; }
    lmx::ClockTimer& GetConnectTimer() { return m_connectTimer; }

    // The replies of the communication thread and the connect watchdog.
    void OnConnectInfo(DravonConnectInfoWxEvent& event);
    void OnValue(DravonValueWxEvent& event);
    void OnConnectTimeout(wxTimerEvent& event);

    // ---- Write confirmations and manual control (dravondocumentwrites.cpp) ----
    // The setpoint value: 0xD005D when it exists, else 0xD005B.
    lmx::ParameterId GetSetpointId() const;
    void OnParameterSet(DravonParameterSetWxEvent& event);
    void OnSendSetpointReply(DravonSendSetpointReplyWxEvent& event);
    void OnSendRemoteOnOffReply(DravonSendRemoteOnOffReplyWxEvent& event);
    // After a link came back, what the program still owes is settled only by
    // the drive's own control tables: they are read, and a drive that shows
    // them all released (it restarted meanwhile) is owed nothing.
    void ReadHeldControlAfterLinkRegained();
    // A dialog that borrowed the thread (a transfer) may have made its link
    // again meanwhile: that link is read as one the document made itself.
    void AttachComThread(InverterComThread* thread) override;
    // Reads the drive's control tables; a reading of nothing held settles what
    // is owed, and releases queued behind it are not sent.
    void AskWhatTheDriveHolds();
    // Control owed but not confirmed (a take refused, a reply lost, a link
    // that came back) may never have reached the drive: its tables are read
    // first, and the releases queued behind the read go only to a drive that
    // shows it holds something.
    void ReadFirstWhatUnconfirmedControlHolds();
    // Every release of a value goes here, whoever gives it back (the user's
    // untick, an analog input's new type, the drive's end of manual control,
    // a reset): control of the value the drive never confirmed is read
    // first, unless a read still on its way, with nothing but releases
    // queued behind it, already speaks for it.
    int QueueGiveBack(lmx::ParameterId id, const std::function<int()>& send);
    void OnHeldControlReply(DravonHeldControlReplyWxEvent& event);
    void ShowControlOf(lmx::ParameterId id, bool held, bool runs);
    // Some manual-control value of the drive has its override switched on.
    bool IsUnderManualControl() const;

protected:
    DravonParameterObjectVector& Parameters() const { return *m_dravonParameters; }
    void SetBoardType(uint32_t boardType) { m_boardType = boardType; }
    // The file documents' first step: the name, state 4, unmodified (dravonfiledocuments.cpp).
    void BeginFileOpening(const wxString& path);

private:
    // RequestValue that expands a formula's "request_ids" only for ids not yet in expanded.
    bool RequestValueExpanding(uint32_t id, std::unordered_set<uint32_t>& expanded);
    void OnConnectInfoEvent(wxCommandEvent& event);
    void OnValueEvent(wxCommandEvent& event);
    // A different drive answered on the port: give the port up and stay an offline document.
    void HandOverPort();
    // The rules of the derived properties (dravondocumentderived.cpp).
    class DerivedProperties;
    void TakeIdentity();
    void ImportValue(const DravonValueWxEvent& event, lmx::ModifiedOrCreatedCollector& collector);
    void ImportParameterReply(lmx::ParameterId id, lmx::ModifiedOrCreatedCollector& collector);
    void ImportStateOrWord(lmx::ParameterId id, lmx::ModifiedOrCreatedCollector& collector);
    void FinishDeviceRead();
    void ContinueMMIRead(int result);
    void EndMMIRead();
    bool RequestNextMMIEntry();
    // Writes and manual control (dravondocumentwrites.cpp).
    void OnParameterSetEvent(wxCommandEvent& event);
    void OnSendSetpointReplyEvent(wxCommandEvent& event);
    void OnSendRemoteOnOffReplyEvent(wxCommandEvent& event);
    void OnHeldControlReplyEvent(wxCommandEvent& event);
    void BindWriteReplies();
    int WriteParameterRecord(lmx::ParameterId id, int32_t writeMode, wxEvtHandler* replyHandler, int replyId);
    int WriteManualControlValue(lmx::ParameterId id, const wxString& key, wxEvtHandler* replyHandler, int replyId);
    // The drive ended manual control itself: every manual-control value the
    // program still holds, its stimulations included, is given back, and the
    // windows show them released.
    void GiveBackWhatTheDriveEnded();
    // Where the value holds what the drive is asked to run or to be
    // stimulated with; null for a value that asks for neither.
    const wxString* StoredRequestKey(lmx::ParameterId id) const;
    // The control value's property under key, as written, holds nothing on the drive.
    bool EndsWhatTheDriveHolds(lmx::ParameterId id, const wxString& key) const;
    // The remote word to the drive (and the simulator); false when not queued.
    // onlyWhereControlMayBeHeld: see ZSP::WriteRemoteOnOff.
    bool QueueRemoteWord(bool on, bool manualControl, wxEvtHandler* replyHandler,
                         bool onlyWhereControlMayBeHeld = false);
    // The stop, while the program still has control: the remote word with
    // manual control and run off, when the drive runs on the program's run command.
    void StopProgramRun() override { StopRunCommand(false); }
    // givingBack: the stop goes ahead of the releases of a give-up, only to a
    // drive that did not show on the present link that it holds no control.
    void StopRunCommand(bool givingBack);
    bool SendErrorAcknowledge(wxEvtHandler* replyHandler) override;
    int SendSetpointOf(lmx::ParameterId id, bool computePercentage, wxEvtHandler* replyHandler);
    // The drive's answer to the write numbered request (0: not known).
    void ConfirmWrite(lmx::ParameterId id, int result, uint64_t request);
    // The writes of a value that go to one table of the drive (every
    // stimulation goes in one write) are counted under one value.
    static lmx::ParameterId WrittenAs(lmx::ParameterId id);
    // The write numbered request of the value was queued: the latest one of it.
    void NoteWriteQueued(lmx::ParameterId id, uint64_t request) { m_latestWrite[WrittenAs(id)] = request; }
    // The number of the latest write of the value queued, 0 for none.
    uint64_t LatestWriteOf(lmx::ParameterId id) const;
    // The drive refused the write that asked for control of the value: its box
    // no longer shows control taken, and shows unknown until the drive's
    // control tables, read now, tell what it holds.
    void FollowRefusedTakeOfControl(lmx::ParameterId id);
    // The drive refused a new value of control it had confirmed: it holds
    // what it held, not what the windows would show, so the value's state
    // shows unknown (neither stopped nor released) until the drive tells it.
    void FollowRefusedChangeOfHeldValue(lmx::ParameterId id);
    // The drive's answer to a write of a value under the program's control
    // came garbled: the drive may hold the value asked or the one before, so
    // the item shows neither (no started or stopped controller, no ticked or
    // unticked box) until the drive's control tables, read now, tell it.
    void FollowGarbledWriteOfControl(lmx::ParameterId id);
    // The windows show the document anew, and the drive is asked what it holds.
    void ShowAndAskWhatTheDriveHolds();
    void ImportWrittenRecord(lmx::ParameterId id, const DravonParameterSetWxEvent& event);
    int QueueInternalScopeCommand(int32_t mode, int32_t panel, int32_t a, double x, int32_t b);

    DravonParameterObjectVector* m_dravonParameters;
    uint32_t m_boardType = 0;
    uint8_t m_deviceInfoBlock[kDeviceInfoBlockSize] = {};
    wxString m_deviceKindText = wxT("GA/GB");
    int32_t m_mmiReadIndex = -1;
    lmx::ClockTimer m_connectTimer;
    // The control writes noted when the read of the drive's control tables was asked.
    uint64_t m_heldControlReadAskedAt = 0;
    // The writes that may give the drive control noted when that read was
    // asked, and whether its answer is still on its way. A thread whose
    // queues were cleared (lent and taken back) or a new one never answers a
    // read queued before: taking one back or making one clears it.
    uint64_t m_heldControlReadAskedAtTakes = 0;
    bool m_heldControlReadPending = false;
    // The latest write queued of each value, as WrittenAs counts them.
    std::map<lmx::ParameterId, uint64_t> m_latestWrite;
    // Refusals of the read of what the drive holds since the link came back;
    // it is asked again up to kHeldControlReadRetries times.
    int m_heldControlReadsRefused = 0;
    static constexpr int kHeldControlReadRetries = 3;
    // A state word out of range is shown once per document, then only logged.
    bool m_stateWordReported = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(DravonDocument);
};
