// What the Device menu's commands and the connection tool do once they arrive.
#include "src/shell/mainframe/mainframe.h"

#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxstatusbar.h"
#include "common.wx/lmxwindowpos.h"
#include "src/base/appservices.h"
#include "src/base/backgroundreport.h"
#include "src/comm/commresults.h"
#include "src/comm/dravonreplyevents.h"
#include "src/documents/dravonfileformat.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/connectionsuspender.h"
#include "src/kit/mainpanel.h"
#include "src/kit/menutexts.h"
#include "src/kit/readparametersdialog.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/params/dravonparametertemplates.h"
#include "src/paramviews/writeparametersdialog.h"
#include "src/service/firmwaresteps.h"
#include "src/service/selfcommissioning.h"
#include "src/service/serviceoutcome.h"
#include "src/shell/dialogs/resetparametersetdialog.h"
#include "src/shell/mainframe/menurules.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/docview.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

namespace {

// The port dialog's family argument: the user chooses the drive family.
constexpr int kAnyFamily = 0;
constexpr int kFirstFamily = 1;
constexpr int kSecondFamily = 2;
// The id group of the drive's parameters.
constexpr uint32_t kParameterGroup = 2;
// Kept fresh every second on a ready drive.
constexpr lmx::ParameterId kIdDeviceStateWord = 0x70058;
constexpr lmx::ParameterId kIdActiveDataSet = 0x700C2;
// Posted by the document on every exchange with the drive.
constexpr lmx::ParameterId kIdActivity = 0x10002;

lmx::ResText g_textResetNotConnected(wxT("MainFrame"), wxT("reset not connected"),
                                     wxT("$1 was not reset: the program cannot reach the drive, it is not "
                                         "connected. Connect it first."));
lmx::ResText g_textResetNotReachable(wxT("MainFrame"), wxT("reset not reachable"),
                                     wxT("$1 was not reset: the program cannot reach the drive."));
lmx::ResText g_textResetRefused(wxT("MainFrame"), wxT("reset refused"),
                                wxT("$1 was not reset: the drive refused the reset. It is unchanged and "
                                    "still connected."));

} // namespace

void MainFrame::OnConnect(wxCommandEvent&)
{
    // The choice starts at the port last opened here ("FilterSelect").
    const wxString port = ChoosePort(kAnyFamily);
    if (!port.empty())
        OpenPort(port);
}

void MainFrame::OpenPort(const wxString& portText)
{
    wxDocManager* manager = GetDocumentManager();
    if (manager != nullptr)
        manager->CreateDocument(portText, wxDOC_SILENT);
    lmx::WriteWindowSetting(this, wxT("FilterSelect"), portText);
    if (manager != nullptr && manager->GetFileHistory() != nullptr)
        RemovePortKindFromHistory(*manager->GetFileHistory(), portText);
}

void MainFrame::RemovePortKindFromHistory(wxFileHistory& history, const wxString& portText)
{
    const wxString keyword = portText.BeforeFirst(wxT(':'));
    if (keyword.empty())
        return;
    for (size_t i = 0; i < history.GetCount();) {
        if (history.GetHistoryFile(i).StartsWith(keyword))
            history.RemoveFileFromHistory(i);
        else
            ++i;
    }
}

void MainFrame::OnDisconnectMenu(wxCommandEvent&)
{
    wxMenuBar* menuBar = GetMenuBar();
    if (menuBar == nullptr || menuBar->FindItem(cmd::Disconnect) == nullptr)
        return;
    SetDisconnected(menuBar->IsChecked(cmd::Disconnect));
}

void MainFrame::OnDisconnectTool(wxCommandEvent&)
{
    wxToolBar* toolBar = GetToolBar();
    if (toolBar == nullptr || toolBar->FindById(cmd::DisconnectTool) == nullptr)
        return;
    SetDisconnected(toolBar->GetToolState(cmd::DisconnectTool));
}

void MainFrame::SetDisconnected(bool disconnected)
{
    InverterDocument* document = GetInverterDocument();
    wxToolBar* toolBar = GetToolBar();
    wxMenuBar* menuBar = GetMenuBar();
    // Menu item and tool show one state; both must be there to keep it.
    if (document == nullptr || !document->HasDevicePort() || toolBar == nullptr ||
        toolBar->FindById(cmd::DisconnectTool) == nullptr || menuBar == nullptr ||
        menuBar->FindItem(cmd::Disconnect) == nullptr)
        return;
    if (disconnected) {
        toolBar->SetToolShortHelp(cmd::DisconnectTool, menutext::HelpToolReconnect.GetText());
        toolBar->SetToolLongHelp(cmd::DisconnectTool, menutext::HelpFileReconnect.GetText());
    } else {
        toolBar->SetToolShortHelp(cmd::DisconnectTool, menutext::HelpToolDisconnect.GetText());
        toolBar->SetToolLongHelp(cmd::DisconnectTool, menutext::HelpDeviceDisconnect.GetText());
    }
    toolBar->ToggleTool(cmd::DisconnectTool, disconnected);
    menuBar->Check(cmd::Disconnect, disconnected);
    if (disconnected)
        document->Disconnect();
    else
        document->OpenDevice();
}

void MainFrame::OnReadAll(wxCommandEvent&)
{
    InverterDocument* document = GetInverterDocument();
    if (document == nullptr || !document->HasDevicePort())
        return;
    // Another transfer is running modally (another frame's drive opened at the same
    // time): a second modal transfer inside it would never reach the screen and never
    // start. This read waits for the frame's next timer tick.
    if (AnyDialogRunsModally()) {
        m_readAllPending = true;
        return;
    }
    // A second-family drive first tells which parameters it offers; a failed
    // list ends only the read that follows a connect.
    if (document->IsSolmara() && ShowReadParameterListDialog(this, document) != wxID_OK &&
        EndConnectRead(document))
        return;
    if (ShowReadParametersDialog(this, document) == wxID_OK)
        document->RequestMMIData();
    else
        EndConnectRead(document);
}

bool MainFrame::EndConnectRead(InverterDocument* document)
{
    if (document->GetConnectionState() != InverterDocument::StateReadingDevice)
        return false;
    document->AbortConnect(InverterDocument::StateEnded);
    return true;
}

void MainFrame::OnWrite(wxCommandEvent&)
{
    InverterDocument* document = GetInverterDocument();
    if (document == nullptr)
        return;
    if (document->HasDevicePort()) {
        document->WriteParameters(this, InverterDocument::WriteModifiedValuesOrAsk, nullptr);
        return;
    }
    const wxString port = ChoosePort(document->IsSolmara() ? kSecondFamily : kFirstFamily);
    if (port.empty())
        return;
    document->SetDevicePort(DevicePort(port));
    lmx::ParameterIdList written;
    if (document->WriteParameters(this, InverterDocument::WriteAllParameters, &written) != wxID_OK) {
        document->DetachDevicePort();
        return;
    }
    // The file's document becomes the drive's: it keeps what the drive now holds.
    CloseViewFrames();
    document->KeepParameters(&written);
    document->Connect(wxEmptyString);
}

wxString MainFrame::ChoosePort(int family)
{
    ConnectionSuspender noDocument(nullptr);
    return noDocument.SelectPort(this, FindApplicationText(wxT("ConnectDlgTitle"))->GetText(),
                                 FindApplicationText(wxT("ConnectDlgComPort"))->GetText(), family, 0);
}

void MainFrame::OnFactorySettings(wxCommandEvent&)
{
    InverterDocument* document = GetInverterDocument();
    if (!ConfirmFactorySettings(document) || document == nullptr)
        return;
    if (document->IsDravon()) {
        WriteFactorySettingsFile(document);
        return;
    }
    // The drive resets its own set; whatever came of it, the document reads
    // what the drive holds now. A drive run by hand is stopped and released first.
    if (document->HasDevicePort()) {
        if (!InverterDocument::ResetMayFollow(document->GiveUpControlBeforeReset()))
            return;
        ShowResetParameterSetDialog(this, document);
        ShowReadParametersDialog(this, document);
    }
}

bool MainFrame::ConfirmFactorySettings(InverterDocument* document)
{
    const wxString caption =
        menutext::FactorySettingsName.GetText() + wxT(" : ") + (wxTheApp ? wxTheApp->GetAppDisplayName() : wxString());
    if (document != nullptr && document->IsModified()) {
        // Esc and the close box mean Abort: nothing happens to the drive.
        const int answer = lmx::ShowMessageDialogThreeButtons(
            this, menutext::FactorySettingsQuestion.GetText() + wxT("\n\n") + menutext::FactorySettingsSave.GetText(), caption,
            lmx::MD_ICON_QUESTION | lmx::MD_ESCAPE_BUTTON3, lmx::stdtext::ButtonSave.GetText(), wxID_OK,
            menutext::FactorySettingsButton.GetText(), lmx::stdtext::ButtonAbort.GetText());
        if (answer == wxID_ABORT || answer == wxID_CANCEL || answer == -1)
            return false;
        if (answer != wxID_SAVE)
            return true;
        if (!document->Save())
            return false;
    }
    return lmx::ShowMessageDialogTwoButtons(this, menutext::FactorySettingsQuestion.GetText(), caption,
                                            lmx::MD_ICON_QUESTION | lmx::MD_ESCAPE_BUTTON2,
                                            menutext::FactorySettingsButton.GetText(),
                                            lmx::stdtext::ButtonAbort.GetText()) == wxID_OK;
}

void MainFrame::WriteFactorySettingsFile(InverterDocument* document)
{
    const wxString path = document->GetFactorySettingsFile();
    DravonParameterTemplates templates(nullptr);
    DravonParameterObjectVector parameters;
    parameters.SetTemplates(&templates);
    lmxEncodedXMLFile file{DravonDeviceFileFormat()};
    lmxEncodedFile::Result read;
    const bool listRead = parameters.ReadFile(file, path, read);
    if (read.code != lmxEncodedFile::CodeOk) {
        lmx::ShowErrorMessage(this, lmxEncodedXMLFile::GetErrorText(path, read.code, read.detail));
        return;
    }
    if (!listRead) {
        lmx::ShowErrorMessage(this, GetApplicationText(wxT("E1401")));
        return;
    }
    WriteParametersRequest request;
    request.parameters = &parameters;
    // What the defaults hold beyond the user's level is named, not dropped unseen.
    parameters.CollectIdsToWrite(request.ids, request.leftOut, static_cast<uint32_t>(GetAccessLevel()),
                                 kParameterGroup, InverterParameterObjectVector::AllOfGroup);
    request.accessLevel = static_cast<uint8_t>(GetAccessLevel());
    ShowWriteParametersDialog(document, this, request);
}

void MainFrame::OnAutoWrite(wxCommandEvent&)
{
    InverterDocument* document = GetInverterDocument();
    wxMenuBar* menuBar = GetMenuBar();
    if (document == nullptr || menuBar == nullptr || menuBar->FindItem(cmd::AutoWrite) == nullptr ||
        !menuBar->IsEnabled(cmd::AutoWrite))
        return;
    const bool autoWrite = menuBar->IsChecked(cmd::AutoWrite);
    document->SetAutoWrite(autoWrite);
    // From now on edits go out at once; what was edited before goes now.
    if (autoWrite)
        document->WriteParameters(this, InverterDocument::WriteModifiedValues, nullptr);
}

void MainFrame::OnCloseDeviceAndFile(wxCommandEvent&)
{
    // Posted, so the menu's own handling ends before the document closes.
    wxPostEvent(this, wxCommandEvent(wxEVT_MENU, wxID_CLOSE));
}

void MainFrame::OnReset(wxCommandEvent&)
{
    InverterDocument* document = GetInverterDocument();
    if (document == nullptr)
        return;
    // Without a link, or with one the thread reported lost, the drive cannot
    // be reached: the user is told at once, and nothing is sent.
    // A drive an earlier firmware update left in its boot loader answers only
    // the update's own link, never the document's, and connecting does not
    // reach it either: the user hears where it may wait and what reaches it.
    if (!document->IsConnected()) {
        if (document->IsDriveLeftInBootLoader())
            ReportError(this, ServiceOutcomeMessage(g_textResetNotReachable.Format(document->GetUserReadableName()),
                                                    g_textFirmwareMayBeInBootLoader.GetText()));
        else
            ReportError(this, g_textResetNotConnected.Format(document->GetUserReadableName()));
        return;
    }
    // The drive takes the stop and the release before it restarts; one that
    // could not be given them is left alone (the user was told it may run).
    // A drive an earlier update left in its boot loader does not answer the
    // stop either: the user also hears where it may wait and what reaches it
    // there. One that refused the stop answered in its firmware: nothing more
    // is said of a boot loader then.
    const InverterDocument::ControlGiveUp giveUp = document->GiveUpControlBeforeReset();
    if (!InverterDocument::ResetMayFollow(giveUp)) {
        if (giveUp == InverterDocument::ControlGiveUp::NotAnswered && document->IsDriveLeftInBootLoader())
            ReportError(this, ServiceOutcomeMessage(g_textResetNotReachable.Format(document->GetUserReadableName()),
                                                    g_textFirmwareMayBeInBootLoader.GetText()));
        return;
    }
    const wxEventTypeTag<wxCommandEvent> reply(DravonCommandReplyWxEvent::EventType);
    Unbind(reply, &MainFrame::OnResetReply, this);
    Bind(reply, &MainFrame::OnResetReply, this);
    document->Reboot(0, this);
}

void MainFrame::OnResetReply(wxCommandEvent& event)
{
    const auto& reply = static_cast<DravonCommandReplyWxEvent&>(event);
    InverterDocument* document = GetInverterDocument();
    if (reply.GetCommandByte() != DravonCommandReplyWxEvent::kRebootCommandByte || document == nullptr ||
        !CommResult::IsDeviceRefusal(reply.GetResult()))
        return;
    // The refusal comes back in the background, perhaps while a dialog runs.
    ReportErrorInBackground(this, g_textResetRefused.Format(document->GetUserReadableName()));
}

void MainFrame::OnCommissioning(wxCommandEvent&)
{
    if (InverterDocument* document = GetInverterDocument())
        RunSelfCommissioning(document, this);
}

InverterDocument* MainFrame::GetReadyDrive() const
{
    InverterDocument* document = GetInverterDocument();
    if (!HasView() || document == nullptr || !document->HasDevicePort() ||
        document->GetConnectionState() != InverterDocument::StateReady)
        return nullptr;
    return document;
}

void MainFrame::RequestDeviceState()
{
    InverterDocument* document = GetReadyDrive();
    if (document == nullptr)
        return;
    document->RequestValue(kIdDeviceStateWord);
    if (document->ParameterExists(kIdActiveDataSet))
        document->RequestValue(kIdActiveDataSet);
}

void MainFrame::OnRefreshTick(wxCommandEvent&)
{
    // The side bar and then the page shown ask for their values at the pace chosen in the tool bar.
    if (GetReadyDrive() == nullptr)
        return;
    if (m_sideBar && GetSideBarMaker().requestValues)
        GetSideBarMaker().requestValues(m_sideBar);
    if (m_currentPage != nullptr)
        m_currentPage->RequestValues();
}

void MainFrame::ListenToDeviceState()
{
    InverterDocument* document = GetInverterDocument();
    if (document == nullptr)
        return;
    document->RegisterListener(this, cmd::DocumentNotification, kIdActivity);
    document->RegisterListener(this, cmd::DocumentNotification, kIdDeviceStateWord);
}

void MainFrame::OnDocumentNotification(wxCommandEvent& event)
{
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(GetStatusBar());
    InverterDocument* document = GetInverterDocument();
    if (statusBar == nullptr || document == nullptr || !document->HasDevicePort())
        return;
    const auto id = static_cast<lmx::ParameterId>(event.GetInt());
    if (id == kIdActivity) {
        if (document->IsConnected())
            statusBar->ShowActivity();
    } else if (id == kIdDeviceStateWord) {
        document->ShowActualState(statusBar->GetTextCtrl(field::DeviceState));
    }
}
