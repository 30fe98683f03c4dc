// The document of a second-family drive: it owns the drive's communication
// thread, connects through the drive-support library, chooses the drive's
// variant (standard or E) at its first connect, checks that the same drive
// still answers, and stores the value replies in its parameters. Device files
// and the ports the application opens are documents of its subclass
// SolmaraDeviceDocument.
//
// Everything runs on the GUI thread; the thread only posts reply events.
#pragma once

#include "common.wx/lmxclock.h"
#include "common.wx/lmxmessagehook.h"
#include "src/documents/familydocument.h"

#include <wx/timer.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

class SolmaraComThread;
class SolmaraConnectInfoWxEvent;
class SolmaraParameterSetWxEvent;
class SolmaraParameterObjectVector;
class SolmaraValueListWxEvent;
class SolmaraValueWxEvent;
class wxTimerEvent;

extern template class FamilyDocument<SolmaraComThread>;

class SolmaraDocument : public FamilyDocument<SolmaraComThread> {
public:
    static constexpr int kConnectTimerId = 6051;
    // One time-out for every port, Bluetooth too.
    static constexpr int kConnectTimeoutMs = 5000;
    // The main frame's read command, posted once the drive answered the connect.
    static constexpr int kReadAllCommandId = 6003;
    static constexpr lmx::ParameterId kIdSerialNumber = 0x50006;
    static constexpr lmx::ParameterId kIdDeviceName = 0x50020;
    static constexpr lmx::ParameterId kIdDriveId = 0x50032;
    static constexpr lmx::ParameterId kIdStateWord = 0x70058;

    SolmaraDocument();
    ~SolmaraDocument() override;

    // ---- The thread ----
    bool CreateComThread() override;

    // ---- The thread ----
    // A speed 0 this release waited for, and the drive took, settles the
    // speed the program gave the drive.
    bool ReleaseComThread(int tries, int waitMs) override;

    // ---- Connecting ----
    bool OpenDevice() override;
    bool SendConnectCommand() override;
    // Binds the document to the port text and connects; false when no thread could be started.
    bool OpenOnPort(const wxString& portText);
    // The state word and the connection pseudo id are notified.
    void NotifyStateChanged();
    // What the main frame's read ends with: the value reply that marks the end
    // of the connect read (id 0x10001, result 0) is posted to the document.
    void PostDeviceReadComplete();

    // ---- The variant ----
    bool IsSolmara() const override { return true; }
    bool IsSolmaraStandard() const override { return !m_isE; }
    bool IsSolmaraE() const override { return m_isE; }
    // Takes the template set of the variant and mirrors the variant into the vector.
    void UseVariant(bool isE);

    // ---- Requests ----
    bool RequestValue(uint32_t id) override;
    bool RequestValueHighPriority(lmx::ParameterId id) override;
    bool RequestAllParameters() override;
    void CollectReadIds(lmx::ParameterIdList& ids) override;

    // ---- Operations that the drive operations complete ----
    bool RequestListedValues() override;
    bool RequestErrorHistory() override;
    bool SendLUT(LookupTable table) override;
    bool DeleteErrorHistory(wxEvtHandler* replyHandler) override;
    bool Reboot(int mode, wxEvtHandler* replyHandler) override;
    int SendManualControl(wxEvtHandler* replyHandler) override;
    int SendSetpoint(wxEvtHandler* replyHandler) override;
    int SendRemoteOnOff(wxEvtHandler* replyHandler) override;
    int WriteIOStimulation(wxEvtHandler* replyHandler) override;
    void GetDeviceInfoBlock(uint8_t (&block)[kDeviceInfoBlockSize]) override;
    bool StartSelfCommissioning(wxEvtHandler* replyHandler) override;
    int SendScopeCommand(ScopeCommand command, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) override;
    int SendScopeCommandTimed(ScopeCommand command, int32_t panel, int32_t a, double x, int32_t b) override;
    int StartInternalScope(int32_t a, int32_t b, int32_t c) override;
    int WriteParameterValue(lmx::ParameterId id, const wxString& key, wxEvtHandler* replyHandler,
                            int replyId) override;
    void RequestMMIData() override {}
    bool WriteEtherCatFile(const wxString& path) override;
    void GetIdentificationIds(lmx::ParameterIdList& ids) override;
    void ShowActualState(wxTextCtrl* stateField) override;
    void UpdateParameterProperties(lmx::ParameterId id) override;
    void ResetManualControl(wxEvtHandler* panel, int replyId) override;
    // The manual-control values and the rules of each variant.
    void InitControlValues();
    void UpdateDerivedValuesStandard(lmx::ParameterId id);
    void UpdateDerivedValuesE(lmx::ParameterId id);
    // Stops the motor run by hand (0xD005E with "manual override"): 0 queued
    // or nothing to do, 3 no run command, 4 not queued.
    int SendRemoteStop(wxEvtHandler* replyHandler);

    // The replies of writes, setpoints, run/stop commands and drive resets.
    void OnParameterSet(SolmaraParameterSetWxEvent& event);
    void OnSendSetpointReply(wxCommandEvent& event);
    void OnSendRemoteOnOffReply(wxCommandEvent& event);
    void OnResetDriveReply(wxCommandEvent& event);
    // Read and write level of every parameter of the template group.
    void SetGroupAccessLevel(uint16_t group, int32_t level);

    // ---- For tests ----
    lmx::ClockTimer& GetConnectTimer() { return m_connectTimer; }

    // The replies of the communication thread and the connect timer.
    void OnConnectInfo(SolmaraConnectInfoWxEvent& event);
    void OnValue(SolmaraValueWxEvent& event);
    void OnValueList(SolmaraValueListWxEvent& event);
    void OnConnectTimeout(wxTimerEvent& event);

protected:
    SolmaraParameterObjectVector& Parameters() const { return *m_solmaraParameters; }

private:
    class DerivedRules;

    void OnConnectInfoEvent(wxCommandEvent& event);
    void OnValueEvent(wxCommandEvent& event);
    void OnValueListEvent(wxCommandEvent& event);
    // At the first connect: the variant from the drive id; false for a drive of neither variant.
    bool ChooseVariant(int32_t driveId);
    // False when another drive answers on the port: the document then let the port go.
    bool CheckIdentification();
    // Another drive answers on the port: give the port up and stay a port-less document.
    void HandOverPort();
    void FinishDeviceRead();
    // A failed read: ignored while connected, else the state is told or the connect ends.
    void HandleFailedRead();
    // Clears the modified marks of the collected ids, follows them up and notifies them.
    void TakeChanges(const lmx::ParameterIdList& ids, bool followUp);
    void DecodeRecord(lmx::ParameterId id, const SolmaraValueWxEvent& event,
                      lmx::ModifiedOrCreatedCollector& collector);
    // The drive operations' own helpers (solmaradocumentoperations.cpp).
    void BindOperationReplies();
    void OnParameterSetEvent(wxCommandEvent& event);
    int WriteControlValue(lmx::ParameterId id, const wxString& key, wxEvtHandler* replyHandler, int replyId);
    // The drive's answer to the write numbered request (0: not known).
    void ConfirmControlReply(lmx::ParameterId id, int result, uint64_t request);
    // The result is the drive's own refusal, not a lost, garbled or never carried answer.
    static bool IsDrivesRefusal(int result);
    // The drive refused the latest write of the parameter: its value is read again.
    void ReadBackRefusedValue(lmx::ParameterId id);
    // The reply of a read of id comes where a read back of it is outrun by a
    // write the user queued after it was asked and whose answer is still to
    // come (that answer tells): it is not shown. Ends the read back.
    bool IsOutrunReadBack(lmx::ParameterId id);
    // The write numbered request of the value was queued: the latest one of it.
    void NoteWriteQueued(lmx::ParameterId id, uint64_t request) { m_latestWrite[id] = request; }
    // The number of the latest write of the value queued, 0 for none.
    uint64_t LatestWriteOf(lmx::ParameterId id) const;
    // The answer to the write numbered request came after a later write of
    // the value was queued (a start and its stop at once, two set points
    // typed in a row): it tells what the drive did with that write only.
    bool AnswersAnEarlierWrite(lmx::ParameterId id, uint64_t request) const;
    // Such an answer: it reaches the window of its own write, and notes only
    // that the write may have reached the drive; the later write's own answer
    // tells the value's state, its refusal and what stays owed.
    void TakeEarlierAnswer(lmx::ParameterId id, int result, uint64_t request);
    // The stop command, when the drive runs on the program's run command.
    void StopProgramRun() override;
    // A reset clears a trip; its reply goes to the handler, or to the document (OnResetDriveReply).
    bool SendErrorAcknowledge(wxEvtHandler* replyHandler) override;
    // The stop command, whatever the override box shows; the run command's
    // value is off afterwards.
    int QueueStop(wxEvtHandler* replyHandler);
    // Giving the set point back sends nothing: a speed reference the program
    // gave is taken back with speed 0, owed like a stop.
    void TakeBackSpeed();
    // A speed 0 the program sent was answered: taken, the drive holds no speed of the program's.
    void NoteSpeedZeroAnswered(bool taken);
    // The speed reference the program gave the drive stands until a 0 was
    // taken, also for the next document on the drive (the record by drive).
    void NoteSpeedGiven(double steps);
    void NoteSpeedTakenBack();
    // A speed an earlier document on this drive gave and could not take
    // back is owed by this one.
    void TakeOverOwedSpeed();
    // The run command stands on the drive until a release delivered its
    // stop, also for the next document on the drive (the record by drive).
    void NoteRunCommandOwed();
    void NoteReleaseDelivered();
    // A run command whose stop an earlier document on this drive could not
    // deliver is owed its stop by this one.
    void TakeOverOwedStop();
    // The drive did not take the speed the start numbered request needed: the
    // run command stayed back, and the user is told. Unless a later run
    // command was queued since, the run command is off.
    void ReportStartWithoutSpeed(int result, uint64_t request);
    // The set point's value in the drive's steps, and its bookkeeping once sent.
    double SetpointSteps();
    void NoteSetpointSent(double steps);
    // The answer to the start numbered request refused it: the drive did not start.
    bool IsRefusedStart(int result, uint64_t request) const;
    void FollowRefusedStart(int result, uint64_t request);
    // The answer to the start numbered request never reached the program
    // (lost or garbled): whether the drive runs is not known.
    bool IsUnansweredStart(int result, uint64_t request) const;
    void FollowUnansweredStart(int result, uint64_t request);
    // The run command is off: no stop is owed for it, and Start shows stopped.
    void ShowRunCommandOff();
    // A software fault that drive data repeats on every refresh: shown once per cause, then logged.
    void ReportFaultOnce(const char* cause, int64_t value, int line);

    SolmaraParameterObjectVector* m_solmaraParameters;
    bool m_isE = false;
    // A speed reference other than 0 that the program sent the drive (in the
    // drive's steps) and has not seen taken back with a speed 0; 0 when none.
    double m_speedStepsSent = 0;
    // A speed 0 is on its way to the drive behind it.
    bool m_speedZeroOnItsWay = false;
    // The set point's value is on its way ahead of a start.
    bool m_startSpeedAwaitsReply = false;
    // The speed the last start needed, in the drive's steps, for its message.
    double m_startSpeedSteps = 0;
    // That speed 0 waits among the stops a release waits for.
    bool m_speedZeroOwedAtRelease = false;
    // The record by drive holds a run command this document sent or took over.
    bool m_owesRunCommandOfRecord = false;
    // The number of the latest start queued.
    uint64_t m_startRequest = 0;
    // The last run command the user queued was a stop, and its answer has not come.
    bool m_stopAwaitsReply = false;
    // An error reset went out since the state word was last read: the word
    // still says tripped, but a start the drive takes after the reset is not
    // switched off for that trip.
    bool m_stateWordBeforeReset = false;
    lmx::ClockTimer m_connectTimer;
    std::set<std::pair<std::string, int64_t>> m_reportedFaults;
    // The latest write queued of each value (a start with the set point's
    // value counts for the set point too).
    std::map<lmx::ParameterId, uint64_t> m_latestWrite;
    // The parameters read back after a refusal, with the latest write of each then.
    std::map<lmx::ParameterId, uint64_t> m_readBacks;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(SolmaraDocument);
};

// Writes a message that would open a box to the console when nothing may wait
// for a person (batch runs), else shows it; returns the box's answer, or
// safeAnswer in a batch run.
int ShowDocumentMessage(wxWindow* parent, const wxString& message, const wxString& caption, lmx::MessageStyle style,
                        int safeAnswer);
