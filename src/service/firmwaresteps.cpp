#include "src/service/firmwaresteps.h"

#include "src/base/appservices.h"
#include "src/comm/commresults.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/connectionsuspender.h"
#include "src/service/serviceoutcome.h"

namespace {

const wxString kGroup = wxT("FirmwareUpdateDlg");

// The document had the drive and lost it; its automatic reconnect has not
// brought it back yet.
bool HasLostItsLink(const InverterDocument& document)
{
    return document.HasDevicePort() && document.IsOnline() &&
           document.GetConnectionState() == InverterDocument::StateReady && !document.IsConnected();
}

// A drive that an update of this document left waiting in its boot loader
// answers only at the boot loader's rate, on the update's own link, never on
// the document's: its lost link is no reason to refuse the update run again.
// Any other lost link is: the drive cannot be reached.
bool IsLostWithADriveToReach(const InverterDocument& document)
{
    return HasLostItsLink(document) && !document.IsDriveLeftInBootLoader();
}

// An earlier update of the document left the drive waiting in its boot
// loader. A boot loader runs nothing of the program's control and hears no
// stop on the document's link: a stop still owed there holds back only the
// restart, never the update that looks for the boot loader on its own link.
bool LeftInBootLoaderBefore(const InverterDocument& document)
{
    return document.IsDriveLeftInBootLoader();
}

} // namespace

lmx::ResText g_textFirmwareInBootLoader(kGroup, wxT("bootloader"),
                                        wxT("The drive waits in its boot loader: run the firmware update again."));
lmx::ResText g_textFirmwareUnchanged(kGroup, wxT("unchanged"), wxT("The drive is unchanged."));
lmx::ResText g_textFirmwareMayBeInBootLoader(
    kGroup, wxT("maybebootloader"),
    wxT("The drive may be waiting in its boot loader: running the firmware update again reaches it."));
lmx::ResText g_textFirmwareBackInFirmware(
    kGroup, wxT("backinfirmware"),
    wxT("The drive's boot loader confirmed its return to the firmware, which is unchanged."));
lmx::ResText g_textFirmwareUnconfirmed(
    kGroup, wxT("unconfirmed"),
    wxT("Every page was written and checked, but the drive did not confirm its return to normal mode: "
        "if it does not start, it waits in its boot loader: run the firmware update again."));
lmx::ResText g_textFirmwareStartUnconfirmed(
    kGroup, wxT("startunconfirmed"),
    wxT("The boot loader did not confirm the start of the update, which may have erased the firmware: "
        "if the drive does not start, it waits in its boot loader: run the firmware update again."));
lmx::ResText g_textFirmwareStopNotTaken(kGroup, wxT("error.stopnottaken"),
                                        wxT("The firmware update did not start: the drive $1 did not take the stop "
                                            "of the PC's control."));
lmx::ResText g_textFirmwareLinkLost(kGroup, wxT("error.linklost"),
                                    wxT("The firmware update did not start: the link to $1 is lost, the program "
                                        "cannot reach the drive. Nothing was sent to it."));

FirmwareSteps FirmwareSteps::OnAFreePort()
{
    FirmwareSteps steps;
    steps.Reach(Step::StopDelivered);
    return steps;
}

bool FirmwareSteps::TakeOverFrom(InverterDocument* document, ConnectionSuspender& suspender, wxWindow* parent)
{
    // Said at once: a stop sent now would only wait for the link's time-out.
    if (document != nullptr && IsLostWithADriveToReach(*document)) {
        ReportError(parent, ServiceOutcomeMessage(g_textFirmwareLinkLost.Format(document->GetUserReadableName()),
                                                  g_textFirmwareUnchanged.GetText()));
        Fail();
        return false;
    }
    const bool mayWaitInBootLoader = document != nullptr && LeftInBootLoaderBefore(*document);
    // Both tell the user themselves when the stop did not reach the drive.
    // Where an earlier update left the drive in its boot loader, the update
    // still goes to look for the boot loader, but never restarts the drive:
    // found running its firmware, the drive is left as it is.
    bool stopTaken = true;
    if (document != nullptr && !HasLostItsLink(*document) &&
        !InverterDocument::ResetMayFollow(document->GiveUpControlBeforeReset())) {
        if (!mayWaitInBootLoader) {
            Fail();
            return false;
        }
        stopTaken = false;
    }
    // Over the lost link a stop would only wait for its time-out: it stays owed.
    if (document != nullptr && HasLostItsLink(*document) && document->GetControl().OwesRelease())
        stopTaken = false;
    if (stopTaken && !suspender.Disconnect(document)) {
        if (!mayWaitInBootLoader) {
            Fail();
            return false;
        }
        stopTaken = false;
    } else if (!stopTaken) {
        // The document lets go of the port without another stop, which the
        // drive did not hear either; what it owes stays owed for its next link.
        suspender.TakeComThread(document);
        suspender.StopComThread();
    }
    m_document = document;
    m_leftInBootLoaderBefore = mayWaitInBootLoader;
    m_stopOwed = !stopTaken;
    if (stopTaken)
        Reach(Step::StopDelivered);
    return true;
}

wxString FirmwareSteps::WhyNoRestart() const
{
    if (!m_stopOwed || m_document == nullptr)
        return wxString();
    return g_textFirmwareStopNotTaken.Format(m_document->GetUserReadableName());
}

void FirmwareSteps::TellTheDocumentWhatTheDriveIsIn() const
{
    const DriveState state = GetDriveState();
    if (m_document == nullptr)
        return;
    // An update that reached nothing leaves the drive as it found it, unless
    // it heard the drive answer in its firmware.
    if (state == DriveState::Unchanged) {
        if (m_foundInFirmware)
            m_document->SetDriveLeftInBootLoader(false);
        return;
    }
    m_document->SetDriveLeftInBootLoader(state == DriveState::InBootLoader || state == DriveState::MayBeInBootLoader ||
                                         state == DriveState::StartUnconfirmed ||
                                         state == DriveState::Unconfirmed);
}

void FirmwareSteps::RestartSent()
{
    m_restartOnItsWay = true;
}

bool FirmwareSteps::MustReachTheBootLoader() const
{
    return m_reached == Step::RestartTaken || (m_reached == Step::StopDelivered && m_restartOnItsWay);
}

bool FirmwareSteps::RestartAnswered(int result)
{
    m_restartOnItsWay = false;
    // The drive may restart before its answer leaves: a lost reply is no refusal.
    if (result != 0 && !CommResult::OutcomeIsUnknown(result)) {
        Fail();
        return false;
    }
    m_restartTaken = true;
    Reach(Step::RestartTaken);
    return true;
}

void FirmwareSteps::LinkAnsweredAtBootLoaderRate()
{
    Reach(Step::BootLoaderAnswered);
}

bool FirmwareSteps::StartAnswered(int result)
{
    // From the start on the boot loader erases the firmware. A start whose
    // reply was lost may have been refused by a drive that runs on as it was:
    // only the boot loader's own answer says it took it.
    if (result == 0) {
        Reach(Step::StartTaken);
        return true;
    }
    m_startUnconfirmed = CommResult::OutcomeIsUnknown(result);
    return false;
}

void FirmwareSteps::ProgrammingBegins()
{
    Reach(Step::Programming);
}

void FirmwareSteps::AllPagesWritten()
{
    Reach(Step::Programmed);
}

void FirmwareSteps::NormalModeConfirmed()
{
    if (m_reached == Step::Programmed)
        Reach(Step::Done);
    // The boot loader confirmed that it leaves for the firmware before any
    // page was written: whatever became of a start it did not confirm, the
    // drive does not wait in its boot loader.
    if (m_reached == Step::BootLoaderAnswered && m_restartTaken) {
        m_startUnconfirmed = false;
        m_backInFirmware = true;
    }
}

void FirmwareSteps::Fail()
{
    m_step = Step::Failed;
}

void FirmwareSteps::Reach(Step step)
{
    m_step = step;
    m_reached = step;
}

std::optional<FirmwareSteps::Closing> FirmwareSteps::ClosingCommand() const
{
    switch (m_reached) {
    case Step::Programmed: return Closing {kCommandNormalMode, true};
    // The boot loader erased the firmware: restarted, it waits for the update to run again.
    case Step::StartTaken:
    case Step::Programming: return Closing {kCommandReset, true};
    // A boot loader that our restart brought up and that never confirmed the
    // start goes back to normal mode: its firmware runs again where the start
    // did not reach it; a restart follows only a start it took. A drive found
    // at that rate without our restart is left as it was found.
    case Step::BootLoaderAnswered:
        if (m_restartTaken)
            return Closing {kCommandNormalMode, false};
        return std::nullopt;
    default: return std::nullopt;
    }
}

FirmwareSteps::DriveState FirmwareSteps::GetDriveState() const
{
    // A drive an earlier update left in its boot loader waits there until
    // this update changes something or hears it answer in its firmware.
    const DriveState asFound = m_leftInBootLoaderBefore ? DriveState::MayBeInBootLoader : DriveState::Unchanged;
    switch (m_reached) {
    // A restart whose reply is still on its way may have been taken.
    case Step::StopDelivered: return m_restartOnItsWay ? DriveState::MayBeInBootLoader : asFound;
    case Step::RestartTaken: return DriveState::MayBeInBootLoader;
    // A drive found at that rate without our restart is as it was found,
    // whatever became of a start it did not confirm.
    case Step::BootLoaderAnswered:
        if (!m_restartTaken)
            return asFound;
        if (m_backInFirmware)
            return DriveState::BackInFirmware;
        return m_startUnconfirmed ? DriveState::StartUnconfirmed : DriveState::MayBeInBootLoader;
    case Step::StartTaken:
    case Step::Programming: return DriveState::InBootLoader;
    case Step::Programmed: return DriveState::Unconfirmed;
    case Step::Done: return DriveState::Updated;
    default: return asFound;
    }
}

wxString FirmwareSteps::DriveStateText() const
{
    switch (GetDriveState()) {
    case DriveState::Unchanged: return g_textFirmwareUnchanged.GetText();
    case DriveState::MayBeInBootLoader: return g_textFirmwareMayBeInBootLoader.GetText();
    case DriveState::BackInFirmware: return g_textFirmwareBackInFirmware.GetText();
    case DriveState::InBootLoader: return g_textFirmwareInBootLoader.GetText();
    case DriveState::Unconfirmed: return g_textFirmwareUnconfirmed.GetText();
    case DriveState::StartUnconfirmed: return g_textFirmwareStartUnconfirmed.GetText();
    case DriveState::Updated: break;
    }
    return wxString();
}
