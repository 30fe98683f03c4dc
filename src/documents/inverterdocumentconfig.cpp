// What the document knows about its drive and its surroundings: the firmware
// version and the factory-settings file that goes with it, custom parameter
// files beside the program, the manual-override and progress fields of a
// frame's status bar, listeners of formula variables and the cockpit screen.
#include "src/documents/inverterdocument.h"
#include "src/documents/documentkeys.h"

#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstatusbar.h"
#include "common.wx/lmxxmlparser.h"
#include "core/lmrpncalc.h"
#include "src/comm/commresults.h"
#include "src/documents/errortexts.h"
#include "src/documents/stopdelivery.h"

#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

const wxString& kKeyValue = documentkeys::kValue;

lmx::ResText g_textManual(wxT("RemoteControlState"), wxT("Manual"), wxT("Manual"));

constexpr lmx::ParameterId kIdFirmwareVersionText = 0xC0001;
constexpr uint32_t kGroupControlValues = 13;
constexpr int kManualFieldId = 6042;
// Error icon and Close button.
constexpr lmx::MessageStyle kErrorBoxStyle = lmx::MD_ICON_ERROR | lmx::MD_CLOSE;
const wxColour kManualBackground(255, 255, 0);

bool IsDigit(wxUniChar c)
{
    return c >= wxT('0') && c <= wxT('9');
}

int DigitValue(wxUniChar c)
{
    return static_cast<int>(c.GetValue() - wxT('0'));
}

} // namespace

// ---- Firmware version and factory settings ----

void InverterDocument::UpdateFirmwareVersion()
{
    // The drive writes "MM.mm"; the separator is not checked.
    const wxString text = m_parameters->GetPropertyText(kIdFirmwareVersionText, kKeyValue, wxString());
    if (text.length() != 5)
        return;
    int32_t version = 0;
    if (IsDigit(text[0]))
        version += (DigitValue(text[0]) * 10) << 16;
    if (IsDigit(text[1]) && IsDigit(text[3]) && IsDigit(text[4]))
        version += (DigitValue(text[1]) << 16) + DigitValue(text[3]) * 10 + DigitValue(text[4]);
    else
        version = -1;
    m_firmwareVersion = version;
}

void InverterDocument::UpdateFactorySettingsFile()
{
    if (m_firmwareVersion == 0 || m_firmwareVersion == -1) {
        m_factorySettingsFile.clear();
        SetFeature(L"FactorySettings", lm::Variant(false));
        return;
    }
    const uint32_t version = static_cast<uint32_t>(m_firmwareVersion);
    const wxString name = wxString::Format(wxT("%02u.%02u.default"), version >> 16, version & 0xFFFF);
    m_factorySettingsFile = GetFileBesideProgram(wxFileName(wxT("files"), name)).GetFullPath();
    SetFeature(L"FactorySettings", lm::Variant(true));
}

// ---- Custom parameter files ----

void InverterDocument::LoadCustomParameters(wxWindow* parent, const wxFileName& relative)
{
    if (parent == nullptr && GetFirstView() != nullptr)
        parent = GetDocumentWindow();
    const wxString path = GetFileBesideProgram(relative).GetFullPath();
    if (!wxFileName::FileExists(path))
        return;
    lmx::XmlResults results;
    const lmx::XmlNode root = lmx::XmlNode::ParseFile(path, wxT("CustomParameterVector"), &results);
    if (results.error != lmx::XmlErrorNone || root.IsEmpty()) {
        const wxString text = FindApplicationText(wxT("E1001"))
                                  ->Format(path, wxString::Format(wxT("%d"), results.line),
                                           wxString::Format(wxT("%d"), results.column),
                                           wxString(lmx::XmlNode::GetErrorText(results)));
        lmx::ShowErrorMessage(parent, text, nullptr, kErrorBoxStyle);
        return;
    }
    m_parameters->ReadXML(root);
    m_parameters->MarkAllUnmodified(nullptr);
    JoinTextParameter();
}

// ---- Status bar ----

bool InverterDocument::IsManualOverrideActive() const
{
    lmx::ParameterIdList controls;
    m_parameters->CollectIdsOfGroup(kGroupControlValues, controls);
    return std::any_of(controls.begin(), controls.end(), [this](lmx::ParameterId id) {
        return m_parameters->GetPropertyBool(id, documentkeys::kManualOverride, false);
    });
}

void InverterDocument::NoteControlReply(lmx::ParameterId id, int result)
{
    if (InverterParameterObjectVector::IdGroup(id) != kGroupControlValues)
        return;
    const bool shownBefore = HasConfirmedControl();
    const bool knownBefore = m_control.IsStateKnownOf(id);
    // Held back for want of a link: the write never reached the drive.
    if (result == CommResult::kPortNotOpen)
        m_control.NoteNeverSent(id);
    else
        m_control.NoteReply(id, result == 0);
    if (m_control.IsStateKnownOf(id) != knownBefore)
        NotifyParameterChanged(id);
    if (HasConfirmedControl() != shownBefore)
        UpdateAllViews();
}

void InverterDocument::NoteEarlierControlReply(lmx::ParameterId id, int result)
{
    if (InverterParameterObjectVector::IdGroup(id) != kGroupControlValues)
        return;
    m_control.NoteEarlierReply(id, result != CommResult::kPortNotOpen);
}

void InverterDocument::NoteStopSent(lmx::ParameterId id)
{
    const bool knownBefore = m_control.IsStateKnownOf(id);
    m_control.NoteStopSent(id);
    if (knownBefore)
        NotifyParameterChanged(id);
}

void InverterDocument::NoteDriveRead()
{
    if (m_control.IsStateKnown() || !IsConnected())
        return;
    m_control.NoteDriveRead();
    NotifyControlValuesChanged();
}

void InverterDocument::NotifyControlValuesChanged()
{
    lmx::ParameterIdList controlIds;
    m_parameters->CollectIdsOfGroup(documentkeys::kGroupControl, controlIds);
    NotifyParametersChanged(controlIds);
}

// The write of the cleared override sends the release only for control the
// program holds (the families' write paths ask the control state).
void InverterDocument::GiveBackControlOf(lmx::ParameterId id)
{
    SetParameterProperty(id, documentkeys::kManualOverride, lm::Variant(false), true, nullptr, -1);
}

bool InverterDocument::HasConfirmedControl() const
{
    // A drive that is no longer reached confirms nothing.
    return IsConnected() && m_control.IsConfirmed();
}

void InverterDocument::FollowOverrideWrite(lmx::ParameterId id, const wxString& key, const lm::Variant& written,
                                           int writeResult)
{
    if (key != documentkeys::kManualOverride || InverterParameterObjectVector::IdGroup(id) != kGroupControlValues)
        return;
    const bool ticked = written.GetBool(false);
    if (writeResult == 0) {
        m_control.NoteOverrideSent(id, ticked);
        // The box the user unticked shows the release as unknown until the drive answers it.
        if (!m_control.IsStateKnownOf(id))
            NotifyParameterChanged(id);
        return;
    }
    if (!ticked || !m_parameters->GetPropertyBool(id, documentkeys::kManualOverride, false))
        return;
    m_parameters->SetProperty(id, key, lm::Variant(false), lmx::PropertyMap::SetMode::ConvertExisting, nullptr);
    m_parameters->MarkPropertyUnmodified(id, key);
    m_control.NoteOverrideSent(id, false);
    NotifyParameterChanged(id);
    UpdateAllViews();
}

void InverterDocument::FollowLinkState(bool connected)
{
    ++m_link;
    if (connected) {
        // Only the drive's firmware answers the document's link.
        m_driveLeftInBootLoader = false;
        m_control.NoteLinkRegained();
        return;
    }
    // A connect that fails is no lost link; a loss is told once.
    if (GetConnectionState() != StateReady || m_control.IsLinkLost())
        return;
    const bool mayStillRun = m_control.OwesRelease();
    m_control.NoteLinkLost();
    // Control taken again on the returned link comes with the warning again.
    m_manualControlConfirmed = false;
    DropControlRequests();
    UpdateAllViews();
    if (mayStillRun)
        stopdelivery::ReportLostUnderControl(GetUserReadableName(), GetDocumentWindow());
}

void InverterDocument::UpdateFrameStatusBar(wxFrame* frame)
{
    auto* statusBar = frame != nullptr ? dynamic_cast<lmx::StatusBar*>(frame->GetStatusBar()) : nullptr;
    if (statusBar == nullptr)
        return;
    // The notice tells what the drive took over, not what a box shows.
    if (HasConfirmedControl()) {
        if (wxTextCtrl* field = statusBar->AddTextCtrl(kManualFieldId)) {
            field->ChangeValue(g_textManual.GetText());
            field->SetBackgroundColour(kManualBackground);
        }
    } else {
        statusBar->RemoveControl(kManualFieldId);
    }
    if (m_progressRange < 1) {
        statusBar->RemoveControl(lmx::StatusBar::GaugeId);
        return;
    }
    if (wxGauge* gauge = statusBar->AddGauge()) {
        gauge->SetWindowStyleFlag(wxGA_HORIZONTAL | wxGA_SMOOTH);
        gauge->SetRange(m_progressRange);
        // The gauge never runs past its end, whatever the family counted.
        gauge->SetValue(static_cast<int>(std::min<uint32_t>(m_progressValue, static_cast<uint32_t>(m_progressRange))));
    }
}

// ---- Formula listeners ----

void InverterDocument::RegisterFormulaListeners(wxEvtHandler* handler, const lm::RPNCalc& formula)
{
    std::vector<uint32_t> read;
    formula.CollectReadVariables(read);
    const lmx::ParameterObjectRPNCalcVar& variables = GetCalcVariables();
    for (uint32_t index : read)
        RegisterListener(handler, kFormulaEventId, variables.GetVariableId(index));
}

// ---- Cockpit screen ----

void InverterDocument::SetSchematicFile(const wxFileName& relative)
{
    if (GetFileBesideProgram(relative).FileExists())
        m_schematicFile = relative;
}
