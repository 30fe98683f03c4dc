// What the Device menu's commands and the connection tool do once they arrive.
#include "src/shell/mainframe.h"

#include "common.wx/lmxstatusbar.h"
#include "common.wx/lmxwindowpos.h"
#include "src/comm/connectionsuspender.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/shell/menurules.h"
#include "src/shell/menutexts.h"
#include "src/shell/readparametersdialog.h"

#include <wx/docview.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

namespace {

// The port dialog's family argument: the user chooses the drive family.
constexpr int kAnyFamily = 0;
// The two values narrow the port dialog to one drive family. OnWrite picks between them, because a
// file's parameters belong to a known family, while OnConnect leaves the choice open with
// kAnyFamily.
constexpr int kFirstFamily = 1;
constexpr int kSecondFamily = 2;
// Kept fresh every second on a ready drive.
constexpr lmx::ParameterId kIdDeviceStateWord = 0x70058;
// Requested only after ParameterExists confirms it, as RequestDeviceState does not take it for
// granted on a drive.
constexpr lmx::ParameterId kIdActiveDataSet = 0x700C2;
// Posted by the document on every exchange with the drive.
constexpr lmx::ParameterId kIdActivity = 0x10002;

} // namespace

void MainFrame::OnConnect(wxCommandEvent&)
{
    // The choice starts at the port last opened here ("FilterSelect").
    const wxString port = ChoosePort(kAnyFamily);
    // An empty text means that no port was chosen, so nothing is opened and the stored port stays
    // as it was.
    if (!port.empty())
        OpenPort(port);
}

// Opens the port by handing its text to the document manager as if it were a file path.
// wxDocManager puts opened paths into the file history, so the history has to be cleaned after
// CreateDocument, not before.
void MainFrame::OpenPort(const wxString& portText)
{
    wxDocManager* manager = GetDocumentManager();
    if (manager != nullptr)
        manager->CreateDocument(portText, wxDOC_SILENT);
    lmx::WriteWindowSetting(this, wxT("FilterSelect"), portText);
    if (manager != nullptr && manager->GetFileHistory() != nullptr)
        RemovePortKindFromHistory(*manager->GetFileHistory(), portText);
}

// Takes out the entries that begin with the same keyword as this port, not just the port itself,
// so ports do not crowd real files out of the recent list.
void MainFrame::RemovePortKindFromHistory(wxFileHistory& history, const wxString& portText)
{
    // The keyword is the text before the first colon, or the whole text if there is none. An empty
    // keyword must stop here, because each entry starts with the empty string and the whole
    // history would go.
    const wxString keyword = portText.BeforeFirst(wxT(':'));
    if (keyword.empty())
        return;
    // The index moves on only when nothing was removed, since removal shifts the later entries
    // down. With two ports at 0 and 1, removing 0 brings the second port to 0, where the next pass
    // finds it.
    for (size_t i = 0; i < history.GetCount();) {
        if (history.GetHistoryFile(i).StartsWith(keyword))
            history.RemoveFileFromHistory(i);
        else
            ++i;
    }
}

// By the time the handler runs the item already has its new check mark, so that mark is the state
// the user wants.
void MainFrame::OnDisconnectMenu(wxCommandEvent&)
{
    wxMenuBar* menuBar = GetMenuBar();
    if (menuBar == nullptr || menuBar->FindItem(cmd::Disconnect) == nullptr)
        return;
    SetDisconnected(menuBar->IsChecked(cmd::Disconnect));
}

// The tool's counterpart of OnDisconnectMenu: it reads the tool's own toggle state, and both end
// in SetDisconnected.
void MainFrame::OnDisconnectTool(wxCommandEvent&)
{
    wxToolBar* toolBar = GetToolBar();
    if (toolBar == nullptr || toolBar->FindById(cmd::DisconnectTool) == nullptr)
        return;
    SetDisconnected(toolBar->GetToolState(cmd::DisconnectTool));
}

// Brings tool, menu item and document to the same state, whichever of the two controls was used.
// All checks come before the first change, so a failed check leaves nothing half switched.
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
    // The help texts name what the next click will do, so a disconnected drive gets the reconnect
    // texts.
    if (disconnected) {
        toolBar->SetToolShortHelp(cmd::DisconnectTool, menutext::HelpToolReconnect.GetText());
        toolBar->SetToolLongHelp(cmd::DisconnectTool, menutext::HelpFileReconnect.GetText());
    } else {
        toolBar->SetToolShortHelp(cmd::DisconnectTool, menutext::HelpToolDisconnect.GetText());
        toolBar->SetToolLongHelp(cmd::DisconnectTool, menutext::HelpDeviceDisconnect.GetText());
    }
    // The control that was clicked already shows this value; setting both brings the other one
    // along.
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
    // OK goes on to request the MMI data. On any other result a read still in progress is aborted,
    // while a document in another state is left alone.
    if (ShowReadParametersDialog(this, document) == wxID_OK)
        document->RequestMMIData();
    else if (document->GetConnectionState() == InverterDocument::StateReadingDevice)
        document->AbortConnect(InverterDocument::StateEnded);
}

// With a port, writes the modified values to the connected drive. Without one, asks for a port,
// writes the full parameter set there and then turns the file's document into a connected one.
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
    // The port has to be attached before WriteParameters, which is given no port of its own. If
    // writing does not end with wxID_OK, it is detached again and the document stays a file
    // document.
    document->SetDevicePort(DevicePort(port));
    lmx::ParameterIdList written;
    if (document->WriteParameters(this, InverterDocument::WriteAllParameters, &written) != wxID_OK) {
        document->DetachDevicePort();
        return;
    }
    // The file's document becomes the drive's: it keeps what the drive now holds.
    CloseViewFrames();
    // The list filled by WriteParameters decides what is kept, so this must follow the successful
    // write and come before Connect.
    document->KeepParameters(&written);
    document->Connect(wxEmptyString);
}

// Returns the chosen port's text, or an empty text that callers take as a cancelled choice.
wxString MainFrame::ChoosePort(int family)
{
    // SelectPort is a member of ConnectionSuspender, so one is made without a document just to
    // reach the dialog; no connection is involved.
    ConnectionSuspender noDocument(nullptr);
    return noDocument.SelectPort(this, FindApplicationText(wxT("ConnectDlgTitle"))->GetText(),
                                 FindApplicationText(wxT("ConnectDlgComPort"))->GetText(), family, 0);
}

void MainFrame::OnAutoWrite(wxCommandEvent&)
{
    InverterDocument* document = GetInverterDocument();
    wxMenuBar* menuBar = GetMenuBar();
    if (document == nullptr || menuBar == nullptr || menuBar->FindItem(cmd::AutoWrite) == nullptr ||
        !menuBar->IsEnabled(cmd::AutoWrite))
        return;
    // The menu has already toggled the item, so its check mark is the new setting. Switching it
    // off writes nothing.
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
    // The reboot comes first, then manual control is reset with the same arguments that
    // RunFirmwareUpdate uses after its dialog.
    document->Reboot(0, nullptr);
    document->ResetManualControl(nullptr, -1);
}

void MainFrame::OnCommissioning(wxCommandEvent&)
{
    // The self-commissioning wizard is not part of this program yet.
}

// Only asks for the values. The state word's answer comes back through the listener set up in
// ListenToDeviceState and is shown by OnDocumentNotification. Outside StateReady nothing is
// requested.
void MainFrame::RequestDeviceState()
{
    InverterDocument* document = GetInverterDocument();
    if (!HasView() || document == nullptr || !document->HasDevicePort() ||
        document->GetConnectionState() != InverterDocument::StateReady)
        return;
    document->RequestValue(kIdDeviceStateWord);
    if (document->ParameterExists(kIdActiveDataSet))
        document->RequestValue(kIdActiveDataSet);
}

// Both registrations use one command id, so a single handler receives them and tells them apart by
// the parameter id in the event.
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
    // The cast gives null for a missing status bar as well as for one of another class, and both
    // end the handler.
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(GetStatusBar());
    InverterDocument* document = GetInverterDocument();
    if (statusBar == nullptr || document == nullptr || !document->HasDevicePort())
        return;
    const auto id = static_cast<lmx::ParameterId>(event.GetInt());
    if (id == kIdActivity) {
        // A notification can still arrive when the document is no longer connected; it must not
        // show as activity.
        if (document->IsConnected())
            statusBar->ShowActivity();
    } else if (id == kIdDeviceStateWord) {
        document->ShowActualState(statusBar->GetTextCtrl(field::DeviceState));
    }
}
