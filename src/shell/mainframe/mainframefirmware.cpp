// The Device menu's firmware update: choose the S-record file, check it, free
// the port from the frame's document, compare the drive's version with the
// file's when one is given, and run the update dialog on the port.
#include "src/shell/mainframe/mainframe.h"

#include "common.wx/lmxconsole.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxwildcards.h"
#include "src/base/appservices.h"
#include "src/base/brandtexts.h"
#include "src/comm/deviceport.h"
#include "src/comm/zspdatatypes.h"
#include "src/documents/dravondevicedocument.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/connectionsuspender.h"
#include "src/kit/menutexts.h"
#include "src/service/firmwareupdatedialog.h"
#include "src/service/srecordfile.h"
#include "src/shell/commandline.h"
#include "src/shell/eventwait.h"
#include "src/shell/filedialogentry.h"
#include "src/shell/temporarydrive.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include <utility>

namespace {

const wxChar* const kFirmwarePathKey = wxT("FirmwarePath");
constexpr int kAnyFamily = 0;
constexpr int kSerialOnly = 1;
// Yes and No, a question icon, No focused.
constexpr lmx::MessageStyle kDowngradeQuestionStyle =
    lmx::MD_YES | lmx::MD_NO | lmx::MD_ICON_QUESTION | lmx::MD_NO_DEFAULT;
// The drive needs a moment after its update before the parameters follow.
constexpr std::chrono::milliseconds kPauseBeforeDownload(1000);

wxString VersionText(int32_t version)
{
    return wxString::Format(wxT("%02d.%02d"), (version >> 16) & 0xFFFF, version & 0xFFFF);
}

// The update would run on the built-in simulator: the port given, else the
// port of the frame's connected document.
bool RunsOnTheSimulator(const InverterDocument* document, const wxString& portText)
{
    if (!portText.empty())
        return DevicePort(portText).IsSimulator();
    return document != nullptr && document->HasDevicePort() && document->IsSimulator();
}

} // namespace

void MainFrame::OnFirmwareUpdate(wxCommandEvent&)
{
    // The frame's simulator is refused before a file is asked for.
    if (RunsOnTheSimulator(GetInverterDocument(), wxString())) {
        RefuseFirmwareUpdateOnTheSimulator();
        return;
    }
    lmx::FileWildcard wildcard;
    wildcard.Add(menutext::SrecFile.GetText(), wxT("rec"), 0);
    wildcard.AddAllFiles();
    FileDialogRequest request;
    request.parent = this;
    request.title = menutext::TitleSrecDlg.GetText();
    request.wildcard = wildcard;
    request.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    request.name = wxT("filedlg");
    const wxString path = ChooseFile(this, kFirmwarePathKey, request);
    if (path.empty())
        return;
    CloseViewFrames();
    UpdateFirmware(path);
}

int MainFrame::UpdateFirmware(const wxString& srecPath, const wxString& version, wxString portText)
{
    // Refused before anything reaches a drive: a file that could not be written
    // whole, or that holds nothing to write.
    SRecordImage image;
    const SRecordCheck check = LoadSRecordFile(srecPath, image);
    if (check != SRecordCheck::Accepted) {
        ReportError(this, FirmwareFileRefusal(check, srecPath, image));
        return wxID_CANCEL;
    }
    InverterDocument* document = GetInverterDocument();
    if (RunsOnTheSimulator(document, portText))
        return RefuseFirmwareUpdateOnTheSimulator();
    // The update suspends the link and restarts a drive into its boot loader:
    // a drive run by hand gets the stop and the release first, and is left
    // alone when they could not be delivered or its link is lost.
    ConnectionSuspender suspender(nullptr);
    FirmwareSteps steps;
    if (!steps.TakeOverFrom(document, suspender, this))
        return wxID_CANCEL;
    if (portText.empty())
        portText = suspender.SelectPort(this, GetApplicationText(wxT("ConnectDlgTitle")),
                                        GetApplicationText(wxT("ConnectDlgComPort")), kAnyFamily, kSerialOnly);
    if (portText.empty())
        return wxID_CANCEL;
    if (RunsOnTheSimulator(document, portText))
        return RefuseFirmwareUpdateOnTheSimulator();
    int result = wxID_CANCEL;
    if (!version.empty() && !IsFirmwareUpdateWanted(version, portText, result))
        return result;
    // The update programs this image: the file is decoded once.
    result = RunFirmwareUpdateDialog(this, portText, srecPath, std::move(image), steps);
    if (document != nullptr)
        document->ResetManualControl(nullptr, -1);
    if (m_batchRequest != nullptr && result == wxID_OK)
        result = DownloadUpdateFileOf(srecPath, portText);
    return result;
}

int MainFrame::RefuseFirmwareUpdateOnTheSimulator()
{
    // The simulator has no boot loader and no flash: nothing is started.
    ReportError(this, InverterDocument::GetErrorText(InverterDocument::ErrorNotSimulated,
                                                     g_textFirmwareUpdateTitle.GetText() + wxT(":")));
    return wxID_CANCEL;
}

bool MainFrame::IsFirmwareUpdateWanted(const wxString& version, const wxString& portText, int& result)
{
    const int32_t wanted = ZSP::ParseVersionText(version);
    if (wanted < 0) {
        // Without a version to compare the update runs unchecked.
        ReportError(this, FindApplicationText(wxT("E133"))->Format(version));
        ShowPendingWork(this);
        return true;
    }
    TemporaryDrive drive;
    if (drive.Connect(this, portText) != TemporaryDrive::ConnectResult::Connected || !drive.HasFirmwareVersion()) {
        result = wxID_CANCEL;
        return false;
    }
    const int32_t inDrive = drive.GetDocument()->GetFirmwareVersion();
    lmx::ConsoleOutput(menutext::FirmwareUpdateVersion.Format(VersionText(inDrive)));
    ShowPendingWork(this);
    result = wxID_OK;
    if (inDrive == wanted) {
        lmx::ConsoleOutput(menutext::FirmwareUpdateSkipped.GetText());
        ShowPendingWork(this);
        return false;
    }
    if (inDrive > wanted) {
        const wxString question = menutext::FirmwareUpdateQuestion.Format(VersionText(inDrive), VersionText(wanted));
        if (lmx::ShowMessageDialog(this, question, wxTheApp->GetAppDisplayName(), kDowngradeQuestionStyle) != wxID_YES)
            return false;
    }
    return true;
}

int MainFrame::DownloadUpdateFileOf(const wxString& srecPath, const wxString& portText)
{
    wxFileName updateFile(srecPath);
    updateFile.SetExt(brand::Text(brand::kDownloadFileExtension));
    if (!updateFile.FileExists())
        return wxID_OK;
    lmx::ConsoleOutput(menutext::CmdFileDownload.Format(updateFile.GetFullPath()));
    ShowPendingWork(this);
    ProcessEventsUntil({}, kPauseBeforeDownload);
    return DownloadFile(updateFile.GetFullPath(), portText);
}
