// The command line's batch work and the drive operations it runs on a port of
// their own: the error acknowledgement, the language texts, the export of the
// drive's data and the end-of-line report.
#include "src/shell/mainframe/mainframe.h"

#include "common.wx/lmxconsole.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxwindowpos.h"
#include "src/base/appservices.h"
#include "src/base/brandtexts.h"
#include "src/comm/deviceport.h"
#include "src/documents/dravondevicedocument.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/menutexts.h"
#include "src/kit/readparametersdialog.h"
#include "src/params/dravonparametertemplates.h"
#include "src/paramviews/writelanguagetextdialog.h"
#include "src/shell/commandline.h"
#include "src/shell/eventwait.h"
#include "src/shell/temporarydrive.h"

#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/filename.h>
#include <wx/weakref.h>

#include <vector>

namespace {

constexpr int kAnyFamily = 0;
// The reset goes on after this long even when the drive has not answered the connect yet.
constexpr std::chrono::milliseconds kResetConnectWait(2000);
constexpr unsigned kGroupParameter = 2;
constexpr unsigned kGroupMMI = 14;

enum class BatchFileKind { Firmware, Parameters };

struct BatchFileType {
    BatchFileKind kind;
    wxString extension;
};

// Firmware first, then update, device and motor files.
std::vector<BatchFileType> BatchFileTypes()
{
    return {{BatchFileKind::Firmware, wxT("rec")},
            {BatchFileKind::Parameters, brand::Text(brand::kDownloadFileExtension)},
            {BatchFileKind::Parameters, brand::Text(brand::kFileExtension)},
            {BatchFileKind::Parameters, brand::Text(brand::kMotorFileExtension)}};
}

// The interface option is what follows the port kind's colon.
bool HasInterface(const wxString& portText)
{
    return !portText.AfterFirst(wxT(':')).empty();
}

// Every id of a parameter or MMI entry that has a text, once, in vector order.
lmx::ParameterIdList LabelledIds(const lmx::ParameterObjectVector& texts)
{
    lmx::ParameterIdList ids;
    for (size_t i = 0; i < texts.GetCount(); ++i) {
        const lmx::ParameterId id = texts.GetIdAt(i);
        const unsigned group = id >> 16;
        if (group != kGroupParameter && group != kGroupMMI)
            continue;
        if (texts.GetPropertyText(id, wxT("label"), wxString()).empty())
            continue;
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    return ids;
}

lmx::ResText g_textStepsNotDone(wxT("CommandLine"), wxT("StepsNotDone"),
                                wxT("These steps were not done:\n$1"));
// The operations on a drive of their own speak the first family's protocol only.
lmx::ResTextError g_textNeedsFirstFamily(wxT("Application"), wxT("E137"),
                                         wxT("E137 Only a drive of type '$1' can do this, and port '$2' is set up "
                                             "for a drive of type '$3'. Nothing was sent."));
// Nothing to choose: the box says so under the command's own name, in lines of a readable length.
lmx::ResText g_textNoOtherLanguage(wxT("LanguageDownloadDlg"), wxT("NoOtherLanguage"),
                                   wxT("There is no language to choose: beside the program, the device texts\n"
                                       "of drives of type '$1' are installed in English only,\n"
                                       "and English is the drives' own language."));
lmx::ResText g_textNoOtherLanguageTitle(wxT("LanguageDownloadDlg"), wxT("NoOtherLanguageTitle"),
                                        wxT("Language text download"));

// A brand's name of a drive family, or the plain words where the brand gives none.
wxString FamilyName(const wxChar* brandKey, const wxChar* plain)
{
    const wxString name = brand::Text(brandKey);
    return name.empty() ? wxString(plain) : name;
}

// The batch port is "serial.zsp:" and the interface option: an option that is
// the whole port text of a drive ("serial.axleassist:COM1[1]") names that drive's kind.
DevicePort BatchDrivePort(const wxString& portText)
{
    const DevicePort named(portText.AfterFirst(wxT(':')));
    return named.IsDevicePort() ? named : DevicePort(portText);
}

bool StartsWith(const wxString& text, const wxChar* prefix, wxString& rest)
{
    return text.StartsWith(prefix, &rest);
}

} // namespace

// ---- The batch run ----

void MainFrame::AnnounceBatchStep(const wxString& line)
{
    m_batchStepLine = line;
    lmx::ConsoleOutput(line);
    ShowPendingWork(this);
}

bool MainFrame::CheckBatchStep(int result)
{
    // The window was closed while the step ran: the run ends unfinished.
    if (m_closeHeld) {
        if (IsBatchMode())
            SetBatchFailed();
        return false;
    }
    if (result == wxID_OK)
        return true;
    // In the window the run goes on; what was not done is named at its end.
    if (!IsBatchMode()) {
        m_batchStepsNotDone.Add(m_batchStepLine);
        return true;
    }
    SetBatchFailed();
    CloseAfterBatch();
    return false;
}

bool MainFrame::HoldCloseDuringBatch()
{
    if (!m_batchRunning)
        return false;
    m_closeHeld = true;
    return true;
}

void MainFrame::CloseAfterBatch()
{
    if (HoldCloseDuringBatch())
        return;
    // An unattended run ends the program: the windows of further files named
    // on the command line close with this one. A document that refuses to
    // close (its question took the safe answer) is closed without asking.
    std::vector<wxWeakRef<MainFrame>> others;
    for (MainFrame* frame : OtherMainFrames())
        others.emplace_back(frame);
    for (const wxWeakRef<MainFrame>& frame : others) {
        if (frame && !frame->Close(false) && frame)
            frame->Close(true);
    }
    if (!Close(false))
        Close(true);
}

std::vector<MainFrame*> MainFrame::OtherMainFrames() const
{
    std::vector<MainFrame*> frames;
    for (lmx::DocFrame* frame : lmx::DocFrame::GetFrames()) {
        auto* main = dynamic_cast<MainFrame*>(frame);
        if (main != nullptr && main != this)
            frames.push_back(main);
    }
    return frames;
}

bool MainFrame::RunBatchDownloads(const wxString& portText)
{
    const wxArrayString& files = m_batchRequest->downloadFiles;
    std::vector<bool> done(files.size(), false);
    for (const BatchFileType& type : BatchFileTypes()) {
        for (size_t i = 0; i < files.size(); ++i) {
            if (wxFileName(files[i]).GetExt().Lower() != type.extension.Lower())
                continue;
            int result = wxID_CANCEL;
            if (type.kind == BatchFileKind::Firmware) {
                AnnounceBatchStep(menutext::CmdFirmwareUpdate.Format(files[i]));
                result = UpdateFirmware(files[i], wxString(), portText);
            } else {
                AnnounceBatchStep(menutext::CmdFileDownload.Format(files[i]));
                result = DownloadFile(files[i], portText);
            }
            done[i] = true;
            if (!CheckBatchStep(result))
                return false;
        }
    }
    bool anyLeft = false;
    for (size_t i = 0; i < files.size(); ++i) {
        if (done[i])
            continue;
        ReportError(this, FindApplicationText(wxT("E132"))->Format(files[i]));
        anyLeft = true;
    }
    if (anyLeft && IsBatchMode()) {
        SetBatchFailed();
        CloseAfterBatch();
        return false;
    }
    return true;
}

void MainFrame::ExecuteBatch()
{
    // Once only: the first idle pass may still come while a step's dialog runs.
    if (m_batchStarted || (m_batchRequest == nullptr && !IsBatchMode()))
        return;
    // A window closed before its run began is on its way out: the run cannot start.
    if (wxTheApp != nullptr && wxTheApp->IsScheduledForDestruction(this)) {
        if (IsBatchMode())
            SetBatchFailed();
        return;
    }
    // The command line's work runs once per program, in the window that was
    // handed it: the windows of further files named beside it run none, and
    // none of them reports "nothing to do" for it.
    for (MainFrame* other : OtherMainFrames()) {
        if (m_batchRequest == nullptr && other->m_batchRequest != nullptr && !other->m_batchStarted) {
            m_batchStarted = true;
            return;
        }
    }
    for (MainFrame* other : OtherMainFrames())
        other->m_batchStarted = true;
    m_batchStarted = true;
    // A step that waits for its drive lets events flow, a close of the window
    // among them: the close is held until the steps have stopped, so that none
    // goes on with a deleted window.
    m_batchRunning = true;
    RunBatchSteps();
    m_batchRunning = false;
    if (!m_closeHeld)
        return;
    m_closeHeld = false;
    // Unattended the run ends without asking; in the window the user's close
    // asks its questions now.
    if (IsBatchMode())
        CloseAfterBatch();
    else
        Close(false);
}

void MainFrame::RunBatchSteps()
{
    ShowLogPage();
    ShowPendingWork(this);
    wxString portText = GetBatchPortText();
    if (IsBatchMode())
        AnnounceBatchStep(GetBatchModeText());
    if (m_batchRequest == nullptr) {
        ReportError(this, GetApplicationText(wxT("E131")));
        SetBatchFailed();
        CloseAfterBatch();
        return;
    }
    if (!HasInterface(portText)) {
        // Unattended nobody can choose a port; in the window each step asks.
        if (IsBatchMode()) {
            ReportError(this, GetApplicationText(wxT("E130")));
            SetBatchFailed();
            CloseAfterBatch();
            return;
        }
        portText.clear();
    }
    // Every step speaks the first family's protocol: a port of the other
    // family is named before any of them tries it.
    if (!portText.empty() && RefuseBatchPort(portText)) {
        if (IsBatchMode()) {
            SetBatchFailed();
            CloseAfterBatch();
            return;
        }
        portText.clear();
    }
    const BatchRequest& request = *m_batchRequest;
    if (!request.updateFile.empty()) {
        AnnounceBatchStep(menutext::CmdFirmwareUpdate.Format(request.updateFile));
        const bool withVersion = request.updateFile.Find(wxT(';')) != wxNOT_FOUND;
        const wxString version = withVersion ? request.updateFile.BeforeFirst(wxT(';')) : wxString();
        const wxString file = withVersion ? request.updateFile.AfterFirst(wxT(';')) : request.updateFile;
        if (!CheckBatchStep(UpdateFirmware(file, version, portText)))
            return;
    }
    if (!RunBatchDownloads(portText))
        return;
    if (request.reset) {
        AnnounceBatchStep(menutext::CmdResetError.GetText());
        if (!CheckBatchStep(ResetDeviceError(portText)))
            return;
    }
    if (!request.mmiLanguage.empty()) {
        AnnounceBatchStep(menutext::CmdLangTextDownload.Format(request.mmiLanguage));
        if (!CheckBatchStep(WriteLanguageText(request.mmiLanguage, request.mmiLanguage, portText)))
            return;
    }
    if (!request.exportFile.empty()) {
        AnnounceBatchStep(menutext::CmdFileSave.Format(request.exportFile));
        if (!CheckBatchStep(ExportDeviceData(request.exportFile, portText)))
            return;
    }
    if (!request.eolFile.empty()) {
        AnnounceBatchStep(menutext::CmdEOLFileSave.Format(request.eolFile));
        if (!CheckBatchStep(WriteEolReport(request.eolFile, portText)))
            return;
    }
    if (IsBatchMode()) {
        CloseAfterBatch();
        return;
    }
    m_batchRequest = nullptr;
    // The log page goes: a step that was cancelled or failed is named, so that
    // nobody takes a missing file for a written one.
    if (!m_batchStepsNotDone.empty()) {
        ReportError(this, g_textStepsNotDone.Format(wxJoin(m_batchStepsNotDone, wxT('\n'), wxT('\0'))));
        m_batchStepsNotDone.clear();
    }
    // The frame shows what it shows without batch work.
    RemovePage();
    InverterDocument* document = GetInverterDocument();
    if (document == nullptr)
        ShowWelcomePage();
    else if (document->GetConnectionState() == InverterDocument::StateReady)
        ShowDocumentSchematicPage();
}

// ---- Operations on a drive of their own ----

bool MainFrame::RefuseSecondFamilyPort(const wxString& portText)
{
    const DevicePort port(portText);
    if (!port.IsAxleassist())
        return false;
    ReportSecondFamilyPort(port);
    return true;
}

bool MainFrame::RefuseBatchPort(const wxString& portText)
{
    DevicePort port = BatchDrivePort(portText);
    // A second-family file in this window sets its port up for that family.
    InverterDocument* document = GetInverterDocument();
    if (!port.IsAxleassist() && !(document != nullptr && document->IsSolmara()))
        return false;
    ReportSecondFamilyPort(port);
    return true;
}

void MainFrame::ReportSecondFamilyPort(const DevicePort& port)
{
    ReportError(this, g_textNeedsFirstFamily.Format(FamilyName(brand::kDevice, wxT("first family")),
                                                    port.GetPortAndAddress(),
                                                    FamilyName(brand::kDevice2, wxT("second family"))));
}

wxString MainFrame::PortOfOwnDrive(wxString portText)
{
    if (portText.empty())
        portText = ChoosePort(kAnyFamily);
    return portText.empty() || RefuseSecondFamilyPort(portText) ? wxString() : portText;
}

int MainFrame::ResetDeviceError(wxString portText)
{
    portText = PortOfOwnDrive(portText);
    if (portText.empty())
        return wxID_CANCEL;
    TemporaryDrive drive;
    const TemporaryDrive::ConnectResult connect = drive.Connect(this, portText, kResetConnectWait);
    // A drive slow to connect still gets the acknowledgement: it is queued behind the connect.
    if (connect != TemporaryDrive::ConnectResult::Connected && connect != TemporaryDrive::ConnectResult::NoReply)
        return wxID_CANCEL;
    if (drive.AcknowledgeError())
        return wxID_OK;
    // A drive that failed its connect after the wait still names why.
    if (connect == TemporaryDrive::ConnectResult::NoReply)
        drive.ReportLateConnectFailure(this);
    return wxID_CANCEL;
}

int MainFrame::WriteLanguageText(const wxString& languageCode, const wxString& languageName, wxString portText)
{
    lmx::ParameterObjectVector texts;
    DravonParameterTemplates templates;
    if (!templates.LoadTextsForLanguage(this, texts, languageCode))
        return wxID_CANCEL;
    InverterDocument* document = GetInverterDocument();
    if (document != nullptr && document->HasDevicePort() &&
        document->CheckLanguageTexts(texts, languageName) != wxID_OK)
        return wxID_CANCEL;
    return ShowWriteLanguageTextDialog(this, document, &texts, LabelledIds(texts),
                                       static_cast<uint8_t>(GetAccessLevel()), portText);
}

bool MainFrame::ConnectOwnDrive(TemporaryDrive& drive, wxString portText)
{
    portText = PortOfOwnDrive(portText);
    return !portText.empty() && drive.Connect(this, portText) == TemporaryDrive::ConnectResult::Connected;
}

int MainFrame::ExportDeviceData(const wxString& fileName, wxString portText)
{
    TemporaryDrive drive;
    if (!ConnectOwnDrive(drive, portText))
        return wxID_CANCEL;
    DravonDeviceDocument* document = drive.GetDocument();
    if (ShowReadParametersDialog(this, document) != wxID_OK || ShowReadMMIDataDialog(this, document) != wxID_OK)
        return wxID_CANCEL;
    wxString rest;
    bool written = false;
    if (StartsWith(fileName, wxT("::"), rest))
        written = document->ExportXMLFile(rest, true);
    else if (StartsWith(fileName, wxT(":#:"), rest))
        written = document->ExportXMLFile(rest, false);
    else if (StartsWith(fileName, wxT(":d:"), rest))
        written = document->SaveParameterUpdateFile(rest);
    else
        written = document->OnSaveDocument(fileName);
    return written ? wxID_OK : wxID_CANCEL;
}

int MainFrame::WriteEolReport(const wxString& fileName, wxString portText)
{
    TemporaryDrive drive;
    if (!ConnectOwnDrive(drive, portText))
        return wxID_CANCEL;
    DravonDeviceDocument* document = drive.GetDocument();
    if (ShowReadDeviceDataDialog(this, document) != wxID_OK || !document->WriteDeviceReport(fileName))
        return wxID_CANCEL;
    return wxID_OK;
}

// ---- Language text download command ----

void MainFrame::OnLanguageTextDownload(wxCommandEvent&)
{
    wxArrayString languages = DravonParameterTemplates::GetAvailableLanguages();
    for (size_t i = 0; i < languages.size(); ++i) {
        // English is the drive's own language.
        if (languages[i].AfterFirst(wxT('|')).BeforeFirst(wxT('|')) == wxT("en")) {
            languages.RemoveAt(i);
            break;
        }
    }
    // An empty list would offer nothing and close without a word.
    if (languages.empty()) {
        lmx::ShowMessageDialog(this, g_textNoOtherLanguage.Format(FamilyName(brand::kDevice, wxT("first family"))),
                               g_textNoOtherLanguageTitle.GetText(),
                               lmx::MD_OK | lmx::MD_ICON_INFORMATION);
        return;
    }
    wxArrayString names;
    for (const wxString& entry : languages)
        names.Add(entry.BeforeFirst(wxT('|')));
    wxSingleChoiceDialog dialog(this, menutext::LanguageDownloadMessage.GetText(),
                                menutext::LanguageDownloadTitle.GetText(), names);
    lmx::SetAppIcon(&dialog);
    lmx::PlaceNearParent(&dialog);
    if (dialog.ShowModal() != wxID_OK || dialog.GetSelection() < 0)
        return;
    const wxString& entry = languages[static_cast<size_t>(dialog.GetSelection())];
    WriteLanguageText(entry.AfterFirst(wxT('|')).BeforeFirst(wxT('|')), names[static_cast<size_t>(dialog.GetSelection())],
                      wxString());
}
