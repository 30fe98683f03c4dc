// The family-independent document of a drive or device file: the hub between
// the windows and the drive. Windows ask it for parameter values and texts,
// register for change notifications, hand edited values to it and ask it to
// connect, disconnect and send commands; each drive family derives its own
// document and supplies the operations that reach its communication thread.
//
// Everything here runs on the GUI thread. Notifications are posted, never
// sent from inside the operation that causes them, so a handler may call back
// into the document freely.
#pragma once

#include "common.wx/lmxdocview.h"
#include "common.wx/lmxparameterobjectvector.h"
#include "common.wx/lmxparametervariables.h"
#include "common.wx/lmxpropertymap.h"
#include "core/lmspline.h"
#include "core/lmvariant.h"
#include "src/comm/deviceport.h"
#include "src/comm/inverterdocumentinterface.h"
#include "src/comm/zsptableops.h"
#include "src/documents/controlstate.h"
#include "src/params/inverterparameterobjectvector.h"
#include "src/params/inverterparametertemplates.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <array>
#include <functional>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class InverterComThread;
class lmxEncodedFile;
class lmxEncodedXMLFile;
class OszilliscopeEventNotifier;
class wxCommandEvent;
class wxEvtHandler;
class wxFrame;
class wxTextCtrl;
class wxWindow;
namespace lm {
class RPNCalc;
class ScopeRawData;
} // namespace lm
namespace lmx {
class ResText;
class ScopeData;
class XmlNode;
} // namespace lmx

class InverterDocument : public lmx::Document, public InverterDocumentInterface {
public:
    enum ConnectionState : int32_t {
        StateNew = 0,
        StateEnded = 1,
        StateAutoPortFailed = 2,
        StateFailed = 3,
        StateOpening = 4,
        StateConnectingAfterOpen = 5,
        StateConnectingOnRequest = 6,
        StateReadingDevice = 7,
        StateReady = 10,
    };

    // The result of a device request as the windows see it: 0 success, 1 to
    // 106 errors, each with its numbered text (GetErrorText). Values without a
    // name here come from ToParameterError by number.
    enum ParameterError : int32_t {
        ErrorNone = 0,
        ErrorInvalidValue = 1,
        ErrorNotWritable = 2,
        ErrorUnknownParameter = 3,
        ErrorComThread = 4,
        ErrorOffline = 5,
        ErrorSendFailed = 6,
        ErrorUnknownCommunication = 7,
        ErrorNoAnswer = 8,
        ErrorNotSimulated = 107,
        ErrorLast = 107,
    };

    // What WriteParameters writes.
    enum WhatToWrite : int32_t {
        WriteAllParametersAndMMI = 0,
        WriteModifiedParametersAndMMI = 1,
        WriteAllParameters = 2,
        WriteModifiedValues = 3,
        WriteModifiedValuesOrAsk = 4,
        WriteModifiedParametersOrAsk = 5,
        WriteModifiedMMIOrAsk = 6,
    };

    // Oscilloscope commands; the families give the other values their meaning.
    enum ScopeCommand : int32_t {
        ScopeNothing = 0,
        ScopeStart = 1,
        ScopeStop = 2,
        ScopeReset = 3,
    };

    // One registration: the handler gets a posted command-enter event with
    // eventId whose int is the id.
    struct Listener {
        wxEvtHandler* handler = nullptr;
        int32_t eventId = 0;
        lmx::ParameterId id = 0;
        // A write reply registration: the number of the write it waits for
        // the answer to (0: the next answer for the id).
        uint64_t request = 0;
        bool operator==(const Listener& other) const
        {
            return handler == other.handler && eventId == other.eventId && id == other.id;
        }
    };
    using ListenerList = std::vector<Listener>;

    // The event id of oscilloscope result registrations.
    // While set, the save questions ask about ending the program ("exit")
    // instead of closing the document ("close").
    static void SetProgramEnding(bool ending);

    static constexpr int kScopeResultEventId = 6191;
    // The event id under which formula listeners are registered.
    static constexpr int kFormulaEventId = 6001;

    // Pseudo ids announcing collective changes.
    static constexpr lmx::ParameterId kIdDeviceReadComplete = 0x10001;
    static constexpr lmx::ParameterId kIdMMIReadEnded = 0x10006;
    static constexpr lmx::ParameterId kIdConnectionChanged = 0x10007;
    static constexpr lmx::ParameterId kIdInputsRescaled = 0x10008;
    static constexpr lmx::ParameterId kIdDataSetsChanged = 0x10009;
    static constexpr lmx::ParameterId kIdGroupsChanged = 0x1000A;
    static constexpr lmx::ParameterId kIdInternalScopeSettings = 0x1000C;
    static constexpr lmx::ParameterId kIdInternalScopeData = 0x1000D;
    // The document-side text that the drive keeps as twenty character parameters.
    static constexpr lmx::ParameterId kIdTextParameter = 0x110401;
    // The file-side record of the writer's access level.
    static constexpr lmx::ParameterId kIdUserAccessLevel = 0xF0001;
    static constexpr lmx::ParameterId kIdDataSetSelector = 0x2008A;
    static constexpr lmx::ParameterId kIdDeviceName = 0x20101;

    // The Continue button of the manual-control warning.
    static constexpr int kControlWarningContinue = 5106;

    // A lookup table as the drive keeps it: the table, then its 32-byte header.
    using LookupTable = std::array<uint8_t, ZSP::kLookupTableImageSize>;
    // The device information block: four feature bit sets of 200 bits in 32 bytes each.
    static constexpr size_t kDeviceInfoBlockSize = 128;

    // Takes ownership of both; the templates are linked into the vector.
    InverterDocument(InverterParameterObjectVector* parameters, InverterParameterTemplates* templates);
    ~InverterDocument() override;
    InverterDocument(const InverterDocument&) = delete;
    InverterDocument& operator=(const InverterDocument&) = delete;

    // ---- Toolkit document operations ----
    bool OnSaveDocument(const wxString& file) override;
    bool OnOpenDocument(const wxString& file) override;
    bool OnNewDocument() override;
    // Asks whether edits are saved before the document closes; Esc and the
    // close box keep the document open with its edits.
    bool OnSaveModified() override;
    // Its views go once the close is decided (a forced close goes on after the
    // user kept the document): nothing is asked again on the way.
    bool DeleteAllViews() override;
    wxString GetUserReadableName() const override;
    // The frame of the first view; null without views.
    wxWindow* GetDocumentWindow() const override;
    // The frame of the document manager's current view, else the document window.
    wxWindow* GetDialogParent() const;

    // ---- The family interface ----
    virtual bool CreateComThread() = 0;
    // False when a stop or release it sent did not reach the drive.
    virtual bool ReleaseComThread(int tries, int waitMs) = 0;
    InverterComThread* DetachComThread() override = 0;
    virtual InverterComThread* GetComThread() const = 0;
    void AttachComThread(InverterComThread* thread) override = 0;
    virtual bool StartComThread() = 0;
    virtual bool StopComThread(int tries, int waitMs) = 0;
    virtual bool SendConnectCommand() = 0;
    virtual bool HasComThread() const = 0;
    // Queues a normal-priority read; false when it was not queued.
    bool RequestValue(uint32_t parameterId) override = 0;
    virtual bool RequestValueHighPriority(lmx::ParameterId id) = 0;
    virtual bool RequestAllParameters() = 0;
    virtual bool RequestListedValues() = 0;
    virtual bool RequestErrorHistory() = 0;
    virtual bool SendLUT(LookupTable table) = 0;
    // A null reply handler sends the reply to the document.
    virtual bool AcknowledgeError(wxEvtHandler* replyHandler) = 0;
    virtual bool DeleteErrorHistory(wxEvtHandler* replyHandler) = 0;
    virtual bool Reboot(int mode, wxEvtHandler* replyHandler) = 0;
    virtual int SendManualControl(wxEvtHandler* replyHandler) = 0;
    virtual int SendSetpoint(wxEvtHandler* replyHandler) = 0;
    virtual int SendRemoteOnOff(wxEvtHandler* replyHandler) = 0;
    virtual int WriteIOStimulation(wxEvtHandler* replyHandler) = 0;
    virtual bool IsConnected() const = 0;
    bool IsOnline() const override = 0;
    virtual void GetDeviceInfoBlock(uint8_t (&block)[kDeviceInfoBlockSize]) = 0;
    bool OpenDevice() override = 0;
    virtual bool StartSelfCommissioning(wxEvtHandler* replyHandler) = 0;
    virtual int SendScopeCommand(ScopeCommand command, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                                 int32_t a5) = 0;
    virtual int SendScopeCommandTimed(ScopeCommand command, int32_t panel, int32_t a, double x, int32_t b) = 0;
    virtual int StartInternalScope(int32_t a, int32_t b, int32_t c) = 0;
    // Writes one property to the drive and keeps the reply registration;
    // the result is what SetParameterProperty returns.
    virtual int WriteParameterValue(lmx::ParameterId id, const wxString& key, wxEvtHandler* replyHandler,
                                    int replyId) = 0;
    virtual void RequestMMIData() = 0;
    // Writes the drive's EtherCAT description; false when no file was produced.
    virtual bool WriteEtherCatFile(const wxString& path) = 0;
    virtual void GetIdentificationIds(lmx::ParameterIdList& ids) = 0;
    virtual void ShowActualState(wxTextCtrl* stateField) = 0;
    // Recomputes the derived properties of one parameter after a value change.
    virtual void UpdateParameterProperties(lmx::ParameterId id) = 0;
    virtual bool IsDeviceDocument() const { return false; }
    virtual bool IsDravon() const { return false; }
    virtual bool IsKindGAGB() const { return false; }
    virtual bool IsKindGD() const { return false; }
    virtual bool IsKindGDS() const { return false; }
    virtual bool IsSolmara() const { return false; }
    virtual bool IsSolmaraStandard() const { return false; }
    virtual bool IsSolmaraE() const { return false; }
    // The document's own access level: the application's here.
    virtual int GetDocumentAccessLevel() const;
    // Takes over the other document's parameter objects (the listed ids, all
    // for null) and refreshes them; false for no document.
    virtual bool ImportParameters(InverterDocument* other, const lmx::ParameterIdList* ids);
    virtual void ResetManualControl(wxEvtHandler* panel, int replyId) = 0;
    // Close and Exit give control up before the views go; the document's
    // release of its thread answers for what this sent.
    virtual void ReleaseBeforeClose() { ResetManualControl(nullptr, -1); }
    // What giving up control before a restart or reset came to.
    enum class ControlGiveUp {
        NothingToRelease, // no control held and no run command sent: nothing was sent
        Released,         // the stop and the release went out and the drive took them
        NotDelivered,     // they could not be delivered: the user was told the drive may still run
        NotAnswered,      // as NotDelivered, and the drive answered none of them: the link they went
                          // out on was taken as gone (a drive that refused them still answers)
        NotReachable,     // the link is lost, or there is none while a stop is owed: nothing was sent,
                          // and the user was told
    };
    // Whether the restart or reset may follow.
    static bool ResetMayFollow(ControlGiveUp result)
    {
        return result == ControlGiveUp::NothingToRelease || result == ControlGiveUp::Released;
    }
    // Before a command that restarts or resets the drive: the stop and the
    // release of manual control the program holds go out and are waited for.
    // A document without a link of its own has nothing to give up, unless a
    // stop it could not deliver is still owed: then nothing may follow.
    virtual ControlGiveUp GiveUpControlBeforeReset();
    virtual void CollectReadIds(lmx::ParameterIdList& ids) = 0;

    // ---- Capabilities and accessors ----
    bool HasDevicePort() const override;
    DevicePort GetDevicePort() const override { return m_devicePort; }
    void SetDevicePort(const DevicePort& port) { m_devicePort = port; }
    bool HasActualValues() const;
    bool HasParameters() const;
    bool HasDeviceInfo() const;
    bool HasControl() const;
    bool HasLookupTable() const;
    bool HasErrorHistory() const;
    bool HasOscilloscope() const;
    // The protocol library or the second family's library can be used.
    static bool IsAnyFamilyAvailable();
    bool IsParameterReadable(lmx::ParameterId id) const;
    bool IsParameterWritable(lmx::ParameterId id) const;

    InverterParameterObjectVector* GetParameterVector() const { return m_parameters.get(); }
    InverterParameterTemplates* GetParameterTemplates() const { return m_templates.get(); }
    // Replaces the owned template set and links it into the vector.
    InverterParameterTemplates* SetParameterTemplates(InverterParameterTemplates* templates);
    ConnectionState GetConnectionState() const { return m_connectionState; }
    // Whether the drive's records the document holds were read over the
    // present link. A link made or lost since they were read counts as new:
    // the drive at its end may have restarted with other records.
    bool HasRecordsOfPresentLink() const { return m_recordsLink == m_link; }
    // Ready without updating the views.
    void SetOnlineState() { m_connectionState = StateReady; }
    void SetAutoWrite(bool autoWrite);
    bool IsAutoWrite() const { return m_autoWrite; }
    bool IsAttachingThread() const { return m_attachingThread; }
    bool IsManualControlConfirmed() const { return m_manualControlConfirmed; }
    // A firmware update of this document left the drive waiting in its boot
    // loader, and the drive's firmware has not answered the document since.
    bool IsDriveLeftInBootLoader() const { return m_driveLeftInBootLoader; }
    void SetDriveLeftInBootLoader(bool left) { m_driveLeftInBootLoader = left; }
    wxString GetDeviceErrorText(unsigned errorNumber) const;
    // 0x700C2 when above 0, else 0x2008A when 1 or 2, else 0.
    int GetActiveDataSet() const;
    // The first view whose type name is the text; null when none.
    wxView* FindView(const wxString& typeName) const;

    // ---- Connection and oscilloscope ----
    bool Connect(const wxString& port);
    void DetachDevicePort();
    // Stops a running recording and releases the thread; the port stays. The
    // manual-control values then show the released drive.
    bool Disconnect() override;
    // Gives up a connection attempt; false (nothing changes) once the document is ready.
    bool AbortConnect(int state);
    // The oscilloscope data model, created on first use. A later call with a
    // size remembers it for the store a drive records into: a document with a
    // port whose store has no input ring (it came from a file, or was made
    // before the port) gets one at that size now, or, while it holds a
    // recording, when that recording is dropped.
    lmx::ScopeData* CreateScopeData(int maxNoOfSamples, int noOfChannels);
    lmx::ScopeData* GetScopeData() const { return m_scopeData.get(); }
    lm::ScopeRawData* GetScopeRawData() const { return m_scopeRawData.get(); }
    OszilliscopeEventNotifier* GetScopeNotifier() const { return m_scopeNotifier.get(); }
    // Stops a running recording and waits for the thread to run the stop.
    void StopScope();
    // How StopScope waits between its looks at the recording; tests count instead.
    using Sleeper = std::function<void(unsigned ms)>;
    void SetSleeper(Sleeper sleeper);
    // Sets the acquisition state when it differs and updates all views. Idle
    // (the recording dropped) and a requested start make the store ready to
    // record first; a recording that finishes is work kept like an edit.
    void SetScopeState(int state);

    // ---- Registrations and notifications ----
    void RegisterListener(wxEvtHandler* handler, int eventId, uint32_t id) override;
    void RegisterScopeListener(wxEvtHandler* handler);
    // A one-shot registration for the answer to a write of id: to the write
    // numbered request, or with 0 to whichever write of id is answered next.
    void RegisterWriteReplyListener(wxEvtHandler* handler, int eventId, lmx::ParameterId id, uint64_t request = 0);
    // Removes the handler from every list; nothing reaches it afterwards.
    void UnregisterListener(wxEvtHandler* handler) override;
    // Returns the number of change registrations.
    size_t NotifyParameterChanged(lmx::ParameterId id);
    void NotifyParametersChanged(const lmx::ParameterIdList& ids);
    // Every registration of a parameter (0x20000..0x2FFFF) with its own id.
    void NotifyAllParametersChanged();
    // The answer to the write of id numbered request reaches the registration
    // for that write only (and those for the next answer of id); one for an
    // earlier write of id, which can no longer be answered (a set point
    // replaced while it waited), is dropped. With request 0 every
    // registration for id gets it.
    void NotifyWriteResult(lmx::ParameterId id, ParameterError error, uint64_t request = 0);
    void ReportWriteResult(lmx::ParameterId id, int resultCode, uint64_t request = 0);
    void NotifyScopeListeners(ParameterError error);
    void NotifyScopeResult(int resultCode);
    const ListenerList& GetListeners() const { return m_listeners; }
    const ListenerList& GetWriteReplyListeners() const { return m_writeReplyListeners; }
    const ListenerList& GetScopeListeners() const { return m_scopeListeners; }

    // ---- The edit path ----
    // Stores the property, keeps dependent properties consistent, notifies and,
    // when asked and bound to a port, hands the property to the family for
    // writing. 0: done or queued; 1: not set; otherwise the family's result.
    int SetParameterProperty(uint32_t id, const wxString& key, const lm::Variant& value, bool writeToDevice,
                             wxEvtHandler* replyHandler, int replyId) override;
    bool SetProperties(lmx::ParameterId id, const lmx::PropertyMap& properties, lmx::PropertyMap::SetMode mode,
                       lmx::ParameterObjectObserver* observer);
    bool IsPropertyModified(lmx::ParameterId id, const wxString& key) const;
    // Some parameter or MMI entry has a modified property.
    bool HasModifiedParameters() const;
    // Every property back to clean; the writable parameters are notified.
    void MarkSaved();

    // ---- Texts for display ----
    wxString GetParameterLabel(lmx::ParameterId id) const;
    wxString GetParameterUnit(lmx::ParameterId id) const;
    int GetParameterPrecision(lmx::ParameterId id) const;
    // The unit beside the value of key; empty for the type markers "int" and "ipv4".
    wxString GetDisplayUnit(lmx::ParameterId id, const wxString& key) const;

    // ---- Follow-ups the families call ----
    void UpdateConversions(lmx::ParameterId id);
    bool UpdateAnalogInputType(lmx::ParameterId id, lmx::ParameterObjectObserver* observer);
    void AddControlValue(lmx::ParameterId sourceId, lmx::ParameterId controlId, const lm::Variant& initialValue);
    // The new id, or 0 when there is no such id or it exists.
    lmx::ParameterId AddParameter(int type, int index, int flags);
    void ReloadTemplateTexts();

    // ---- Cockpit screen ----
    // Chooses the family's cockpit screen, else the standard one, else none.
    void UpdateSchematicFile();
    wxFileName GetSchematicFile() const { return m_schematicFile; }

    // ---- Error codes and texts ----
    // The result code of a device request as the windows see it. A code
    // without a mapping is reported (E99998) and counts as an unknown
    // communication error; with reportedCodes, each code is reported in a box
    // once and later only logged.
    static ParameterError ToParameterError(int resultCode, std::set<int>* reportedCodes = nullptr);
    // The numbered text of the error with "$1" replaced by the subject; a
    // text without a place for it names the subject after its number.
    static wxString GetErrorText(ParameterError error, const wxString& subject);
    wxString GetParameterErrorText(int error, uint32_t id) override;
    // The subject naming the parameter in lists of problems.
    wxString GetParameterName(lmx::ParameterId id) const;
    // The same subject for a value of any vector (null: no properties known).
    static wxString GetParameterName(const lmx::ParameterObjectVector* parameters, lmx::ParameterId id);
    // ToParameterError with this document's record of reported codes.
    ParameterError ConvertResultCode(int resultCode);

    // ---- Parameter services ----
    int GetAccessLevel() const;
    void StoreUserAccessLevel();
    bool ParameterExists(lmx::ParameterId id) const;
    bool CopyPropertyAs(lmx::PropertyMap& destination, const wxString& destinationKey, lmx::ParameterId id,
                        const wxString& sourceKey) const;
    bool CopyProperty(lmx::PropertyMap& destination, const wxString& key, lmx::ParameterId id) const;
    lm::Variant GetPropertyValue(lmx::ParameterId id, const wxString& key, const lm::Variant& defaultValue) const;
    bool GetPropertyBool(lmx::ParameterId id, const wxString& key, bool defaultValue) const;
    int32_t GetPropertyLong(lmx::ParameterId id, const wxString& key, int32_t defaultValue) const;
    double GetPropertyDouble(lmx::ParameterId id, const wxString& key, double defaultValue) const;
    wxString GetPropertyText(uint32_t id, const wxString& key, const wxString& defaultText) override;
    uint32_t GetPropertyULong(lmx::ParameterId id, const wxString& key, uint32_t defaultValue) const;
    bool HasProperty(lmx::ParameterId id, const wxString& key) const;
    bool HasPropertyTypeName(lmx::ParameterId id, const wxString& key, const wxString& typeName) const;
    bool HasPropertyType(lmx::ParameterId id, const wxString& key, lm::Variant::Type type) const;
    lmx::ParameterObjectRPNCalcVar& GetCalcVariables();
    bool ArePropertiesEqual(lmx::ParameterId id, const wxString& key1, const wxString& key2) const;
    bool IsSimulator() const;
    // The simulator under a file name the user saved it as: the shipped file
    // is never saved over, the copy is a file like any other.
    bool IsSavedSimulatorCopy() const;
    // Edits and a finished recording wait in the document to be saved: not in
    // the shipped simulator, which is never saved over.
    bool KeepsWorkForItsFile() const;
    bool HasTwoDataSets() const;
    bool HasCompareValues() const;
    wxString GetIndexText(int index) const;

    int WriteParameters(wxWindow* parent, WhatToWrite what, lmx::ParameterIdList* written);
    void KeepParameters(const lmx::ParameterIdList* ids);
    void AddDeviceIdentityIds(lmx::ParameterIdList& ids) const;
    void CollectDifferingIds(lmx::ParameterIdList& out, const lmx::ParameterIdList& ids, const wxString& key,
                             double tolerance1, double tolerance2) const;
    void SetCompareValues(const lmx::ParameterObjectVector& other);
    void ClearCompareValues();
    void SplitTextParameter(bool writeToDevice, wxEvtHandler* replyHandler, int replyId);
    void JoinTextParameter();
    void WidenSmallIntegerProperties();
    int CheckLanguageTexts(const lmx::ParameterObjectVector& texts, const wxString& language);
    void ApplyDeviceTexts(wxArrayString& errors);

    // ---- Device files, report and XML export (inverterdocumentfiles.cpp) ----
    // Each shows its own errors over the document window; the result says
    // whether the file was read or written. Files are written beside the
    // target and renamed over it, so a failure leaves the old file as it was.
    bool ReadDeviceFile(const wxString& path, const lmxEncodedFile& format);
    bool WriteParameterFile(const wxString& path, const lmxEncodedFile& format);
    bool SaveMotorFile(const wxString& path);
    bool SaveParameterUpdateFile(const wxString& path);
    // Appends the drive's identity lines to the text file.
    bool WriteDeviceReport(const wxString& path);
    bool ExportXMLFile(const wxString& path, bool all);
    // Each appends, in the order of the vector.
    void GetDeviceFileIds(lmx::ParameterIdList& out) const;
    void GetParameterUpdateIds(lmx::ParameterIdList& out) const;
    void GetMotorParameterIds(lmx::ParameterIdList& out) const;
    void GetLookupTableIds(lmx::ParameterIdList& out) const;

    // ---- Features ----
    bool HasFeature(const std::wstring& name) override;
    void SetFeature(const std::wstring& name, const lm::Variant& value);

    // ---- Formulas (inverterdocumentformulas.cpp) ----
    // Compiles one formula of parameter id and registers it under every
    // parameter it reads; a formula that reads nothing is dropped.
    void AddFormula(const wxString& program, lmx::ParameterId id);
    // Deletes every compiled formula once, however many entries share it.
    void ClearFormulas();

    // ---- Configuration, status bar, scope file and cockpit (inverterdocumentconfig.cpp) ----
    // (major << 16) | minor; 0 until known, -1 when the version text is not readable.
    int32_t GetFirmwareVersion() const { return m_firmwareVersion; }
    wxString GetFactorySettingsFile() const { return m_factorySettingsFile; }
    // Reads the version text of 0xC0001; only a text of five characters counts.
    void UpdateFirmwareVersion();
    void UpdateFactorySettingsFile();
    // Reads a parameter list beside the program into the vector; a missing
    // file is no error, a broken one is shown and changes nothing.
    void LoadCustomParameters(wxWindow* parent, const wxFileName& relative);
    // Some control value (id group 13) has its manual override set.
    bool IsManualOverrideActive() const;
    // The families' replies to manual-control writes: a reply without error
    // to a value sent while its manual override was set confirms the
    // program's control of it.
    void NoteControlReply(lmx::ParameterId id, int result);
    // The drive's answer to a write of a control value that a later write of
    // the value has followed since: it says what the drive did with that
    // earlier write only, the later one's own answer tells the value's state.
    void NoteEarlierControlReply(lmx::ParameterId id, int result);
    // The connected drive confirmed the program's control of a value whose
    // manual override is still set: what the "Manual" notice shows.
    bool HasConfirmedControl() const;
    // The program's control of the drive, as every path asks it.
    const ControlState& GetControl() const { return m_control; }
    // Whether the windows may show the manual-control values as the drive's
    // state: not while the link is lost, nor after its return until the drive
    // answered for its control again.
    bool IsControlStateKnown() const { return m_control.IsStateKnown(); }
    // The same for one manual-control value: known as a whole, or told again
    // by the drive's confirmation of a write of that value.
    bool IsControlStateKnown(lmx::ParameterId id) const { return m_control.IsStateKnownOf(id); }
    // After a write of a manual override: one that went out asks for control
    // or gives it back; a tick that never reached the drive is not in effect,
    // and its windows show it unset.
    void FollowOverrideWrite(lmx::ParameterId id, const wxString& key, const lm::Variant& written, int writeResult);
    // The communication thread's word on the link of a ready document. Lost:
    // control ends, the requests held for the drive are dropped, the windows
    // show its control state as unknown and the link as lost, and the user is
    // told once when the drive may still run on the program's control; what
    // the program owes the drive stays owed. Back: the link is reachable
    // again, and nothing is taken back.
    void FollowLinkState(bool connected);
    // The manual-override notice and the transfer progress in the frame's status bar.
    void UpdateFrameStatusBar(wxFrame* frame);
    // Writes the recording (none without a data model) as an oscilloscope
    // file; shows its own errors; the old file stays until the new one is complete.
    bool SaveScopeFile(const wxString& path);
    // Registers the handler for every parameter the formula reads.
    void RegisterFormulaListeners(wxEvtHandler* handler, const lm::RPNCalc& formula);
    // Takes the screen only when the file exists beside the program.
    void SetSchematicFile(const wxFileName& relative);
    // A name relative to the program's data folder made absolute.
    static wxFileName GetFileBesideProgram(const wxFileName& relative);

    // ---- Parameter lists and filter groups (inverterdocumentlists.cpp) ----
    // A filter-group number, or one of the lists across groups below.
    using FilterGroup = int32_t;
    static constexpr FilterGroup kAllParameters = -1;
    static constexpr FilterGroup kCompareValuesDifferent = -2;
    static constexpr FilterGroup kDataSetsDifferent = -3;
    enum SortCriteria : int32_t {
        SortByGroup = 0, // group number x 1000 + "group_index"
        SortByIndex = 1, // "index"
    };
    // The readable parameters of the group in sort order; with ignoreDeviceOptions
    // also those the connected drive does not have.
    std::vector<unsigned> GetParameterIds(FilterGroup group, bool ignoreDeviceOptions, SortCriteria sort);
    // The readable MMI entries of the group (-1: all).
    std::vector<unsigned> GetMMIDataIds(int group, SortCriteria sort);
    std::vector<unsigned> GetActualValueIds();
    // The filter groups of the readable parameters, ascending, without repeats.
    std::vector<unsigned> GetFilterGroups(bool adminView);
    // The choice list of filter groups in the text form of a value table.
    wxString GetFilterGroupChoices(bool adminView, bool plain);
    wxString GetFilterGroupName(int filterGroup) const;
    static wxString GetFilterGroupIconFile(int filterGroup);
    std::vector<unsigned> GetMMIGroups() const;
    wxString GetMMIGroupChoices() const;
    // Inserts id and its key before the first greater key: equal keys keep
    // their order of arrival.
    static void InsertIdSorted(std::vector<unsigned>& ids, std::vector<int64_t>& keys, unsigned id, int64_t key);

protected:
    // Whether a value on its way to the drive passes the check every value to a drive passes.
    bool DriveTakesValue(lmx::ParameterId id, const wxString& key, const lm::Variant& value) const;
    // Reads the file's recording, when it has one, into the document's scope data; false when it is unreadable.
    bool ReadRecordingOf(const lmx::XmlNode& root);
    // Ready after reading the device: the records are those of the present link.
    void SetConnectionState(ConnectionState state)
    {
        if (state == StateReady && m_connectionState == StateReadingDevice)
            m_recordsLink = m_link;
        m_connectionState = state;
    }
    void SetAttachingThread(bool attaching) { m_attachingThread = attaching; }
    void SetManualControlConfirmed() { m_manualControlConfirmed = true; }
    ControlState& Control() { return m_control; }
    // A stop of a manual-control value went to the drive: its windows show
    // the value unknown until the drive answers it.
    void NoteStopSent(lmx::ParameterId id);
    // Control was given back: every manual-control value shows the released,
    // stopped drive (see DropControlRequests) and nothing is owed any more.
    void ShowManualControlReleased();
    // Every manual-control value is dropped to rest: no override, no run
    // request, set-point 0, nothing waiting to be sent; what is owed stays owed.
    void DropControlRequests();
    // A give-up's stop and release the drive did not take: what was owed
    // before it stays owed and its values show unknown until the drive
    // answers for them, while nothing of the earlier requests is carried out.
    void KeepDebtOfUndeliveredRelease(const ControlState::Debt& owed);
    // Switches off manual control of the value when the program holds it
    // (the release goes to the drive); sends nothing when it holds none.
    void GiveBackControlOf(lmx::ParameterId id);
    // The drive's values were read again: its control state is known anew,
    // and the windows show it.
    void NoteDriveRead();
    // The windows of every manual-control value show them again.
    void NotifyControlValuesChanged();
    ListenerList& WriteReplyListeners() { return m_writeReplyListeners; }
    // Asks whether the changed parameters are written to the drive before the
    // document closes: wxID_SAVE writes and closes, wxID_CLOSE discards and
    // closes, anything else keeps the document open.
    int AskToWriteBeforeClose() const;
    // The closing question of a connected drive's document: changed values are
    // written to the drive (closing only when the write ended with OK) or
    // discarded; anything else keeps the document open. Then the file
    // question, and manual control is released. The simulator asks only the
    // file question, and only for a copy the user saved.
    bool SaveModifiedConnectedDrive();
    // A device document's save: the file of the kind is written; a document
    // without a port then counts as saved, one bound to a drive keeps its
    // changed values marked, since they still have to reach the drive.
    bool SaveDeviceDocument(const wxString& path, const lmxEncodedFile& format);
    // A document that gave its port up to another drive keeps the values of the
    // drive it held: without a file name it is named "<label> <serial number>"
    // of 0x50006, made safe as a file name.
    void NameAfterSerialNumber();
    // A new label of a group's name parameter changes the group list: it is
    // announced once, and the label's mark is taken.
    void FollowGroupNameLabel(lmx::ParameterId id);
    // Shares the sample store and notifier with the thread (none for no thread).
    void HandScopeToThread(InverterComThread* thread);
    // Gives a store without input ring one, at the size a page asked for, when
    // the document has a port; the records go. False when nothing was made.
    bool MakeScopeInput();
    // The steps of owning a communication thread that both families share; each
    // updates the views and notifies the state word and 0x10007 where it says so.
    // Starting: false for none or a running one; else the document hears its replies.
    bool StartOwnThread(InverterComThread* thread);
    // True for none; else the stop's wait result, then views and notification.
    bool StopOwnThread(InverterComThread* thread, int tries, int waitMs);
    // The thread's replies stop reaching the document, also any being posted; a
    // thread that does not stop in time is abandoned (it deletes itself when it
    // ends, keeping what it uses until then), else deleted. Views and notification.
    void DeleteOwnThread(InverterComThread* thread, int tries, int waitMs);
    // Lending out (the family stopped the scope and let go of it first): replies
    // stop, queues are cleared but for the user's values still waiting, which
    // answer the document, and the thread is idle or works only on those.
    // Views and notification. Returns the thread.
    InverterComThread* LendOwnThread(InverterComThread* thread);
    // Where the answer to a write of control goes: the handler given, else
    // this document, whoever holds the thread when the answer comes (a
    // transfer may borrow it while a late answer is still on its way).
    wxEvtHandler* ControlReplyHandler(wxEvtHandler* replyHandler)
    {
        return replyHandler != nullptr ? replyHandler : this;
    }
    // Taking back: cleared (but for the user's values still waiting) and idle
    // or working only on those, replies to the document; the re-attach flag
    // is set only while views update and the state is notified.
    void TakeBackOwnThread(InverterComThread* thread);
    // Clears the thread's queues but for the user's values still waiting, and
    // waits until it is idle or works only on those.
    static void ClearQueuesLeavingTheUsersValues(InverterComThread& thread);
    // The state word and 0x10007.
    void NotifyConnectionState();

    // The families' fields of the base.
    uint32_t m_progressValue = 0;
    int32_t m_progressRange = 0;
    wxString m_factorySettingsFile;
    int32_t m_firmwareVersion = 0;
    struct Formula {
        uint32_t id = 0;
        lm::RPNCalc* calc = nullptr;
    };
    // Filled and freed by the first family.
    std::vector<Formula> m_formulas;
    wxFileName m_schematicFile;
    lm::SplineArray m_splines;
    lmx::PropertyMap m_features;

    // ---- Derived properties ----
    // Whether "value" drives the derived properties: it is not waiting to be
    // written, or it is the very value the edit path is following up.
    bool IsValueClean(lmx::ParameterId id) const;
    // Runs the formulas that read id and follows up what they wrote.
    void RunDependentFormulas(lmx::ParameterId id);
    // Marks id as being updated while it lives; a second mark of the same id
    // (a cycle among formulas) is refused, so the update returns at once.
    class UpdateMark {
    public:
        UpdateMark(InverterDocument& document, lmx::ParameterId id);
        ~UpdateMark();
        UpdateMark(const UpdateMark&) = delete;
        UpdateMark& operator=(const UpdateMark&) = delete;
        bool IsFirst() const { return m_first; }

    private:
        std::vector<lmx::ParameterId>& m_ids;
        bool m_first;
    };
    std::vector<lmx::ParameterId> m_updatingIds;
    std::vector<lmx::ParameterId> m_editedValueIds;

    // The scope notifier's events.
    void OnScopeStarted(wxCommandEvent& event);
    void OnScopeStopped(wxCommandEvent& event);
    void OnScopeError(wxCommandEvent& event);
    void OnScopeUpdate(wxCommandEvent& event);
    void OnInternalScopeSettings(wxCommandEvent& event);
    void OnInternalScopeData(wxCommandEvent& event);

private:
    // The three-button question before closing with changes: keepButton (its
    // "$1" is the verb) answers wxID_SAVE, then discard (wxID_CLOSE) and abort.
    int AskBeforeClose(const wxString& message, const lmx::ResText& keepButton) const;

    DevicePort m_devicePort;
    ConnectionState m_connectionState = StateNew;
    // Counts the links made and lost; the count at which the records were read.
    unsigned m_link = 0;
    unsigned m_recordsLink = 0;
    std::unique_ptr<InverterParameterObjectVector> m_parameters;
    std::unique_ptr<InverterParameterTemplates> m_templates;
    ControlState m_control;
    ListenerList m_listeners;
    // The same registrations by parameter id, each id's in registration order:
    // a notification visits only the id's own records.
    std::unordered_map<lmx::ParameterId, ListenerList> m_listenersById;
    ListenerList m_writeReplyListeners;
    bool m_autoWrite = true;
    // Kept alive (shared) so that a thread that was abandoned while it still
    // held them never writes into freed memory.
    std::shared_ptr<lm::ScopeRawData> m_scopeRawData;
    std::shared_ptr<OszilliscopeEventNotifier> m_scopeNotifier;
    std::unique_ptr<lmx::ScopeData> m_scopeData;
    // The recording size the oscilloscope pages ask for.
    uint32_t m_scopeRecords = 0;
    uint32_t m_scopeChannels = 0;
    ListenerList m_scopeListeners;
    // The user accepted the manual-control warning in this document.
    bool m_manualControlConfirmed = false;
    bool m_driveLeftInBootLoader = false;
    bool m_attachingThread = false;
    // The views are being removed: the close was decided, no question is asked.
    bool m_viewsGoing = false;
    std::set<int> m_reportedResultCodes;
    // Counts each handler's unregistrations; an event posted before the
    // latest one is dropped on arrival.
    std::unordered_map<wxEvtHandler*, uint32_t> m_postedEpochs;
    // Notifications posted and not yet delivered, in posting order: all that
    // one pass of the event loop finds are delivered by one queued call, so a
    // read of thousands of values queues small records, not an event each.
    struct PostedNotification {
        wxEvtHandler* handler;
        uint32_t epoch;
        int32_t eventId;
        int intValue;
        long extraLong;
    };
    std::deque<PostedNotification> m_posted;
    bool m_deliveryQueued = false;
    // Expires with the document: a handler may close it while a batch is delivered.
    std::shared_ptr<char> m_aliveToken = std::make_shared<char>();
    void DeliverPosted();
    Sleeper m_sleeper;

    void PostToListener(const Listener& listener, int intValue, long extraLong);
    bool ConfirmManualControl(lmx::ParameterId id, const wxString& key, const lm::Variant& value);
    bool KeepSingleDataSet(lmx::ParameterId id, const wxString& key, const lm::Variant& value);
    void FollowPropertyChange(lmx::ParameterId id, const wxString& key, bool writeToDevice,
                              wxEvtHandler* replyHandler, int replyId);
    void ResetFilenameAndViews();
    // The files' helpers (inverterdocumentfiles.cpp).
    bool ConfirmDifferentValues(const lmx::ParameterIdList& ids);
    void AddKindAndGroupNames(lmx::ParameterIdList& ids) const;
    bool WriteEncodedFile(const wxString& path, const lmxEncodedFile& format, const lmx::ParameterIdList& ids,
                          bool reportToConsole, const lmx::ScopeData* recording = nullptr);
    // The recording that device files and the full export carry: a finished one, else null.
    const lmx::ScopeData* GetFinishedRecording() const;
    // A file written while a recording runs is without it: the user is told (batch: the console).
    void SayIfRecordingLeftOut(const wxString& path) const;
    // Shows (or writes to the console) why a file could not be written; false then.
    // code and detail as an lmxEncodedFile::Result gives them.
    bool ReportWriteResult(int32_t code, uint32_t detail, const wxString& path, bool reportToConsole);
    // Handles the events queued for this document alone, such as the scope reports.
    void HandleOwnPostedEvents();
    // The rules of the parameter list (inverterdocumentlists.cpp).
    bool PassesFilterGroup(lmx::ParameterId id, FilterGroup group, int32_t filterGroup) const;
    bool HasMotorDataSetOf(lmx::ParameterId id, int32_t filterGroup) const;
    bool HasDeviceOptionOf(lmx::ParameterId id, int32_t filterGroup,
                           const uint8_t (&block)[kDeviceInfoBlockSize]) const;

    wxDECLARE_ABSTRACT_CLASS(InverterDocument);
    wxDECLARE_EVENT_TABLE();
};
