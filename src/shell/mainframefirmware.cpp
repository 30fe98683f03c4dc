// The Device menu's firmware update: choose the S-record file, check it, free
// the port from the frame's document and run the update dialog on it.
#include "src/shell/mainframe.h"

#include "common.wx/lmxwildcards.h"
#include "common.wx/lmxwindowpos.h"
#include "src/comm/connectionsuspender.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/service/firmwareupdatedialog.h"
#include "src/service/srecordfile.h"
#include "src/shell/appservices.h"
#include "src/shell/menutexts.h"

#include <wx/filedlg.h>

namespace {

// The folder of the last chosen firmware file is kept under this key.
const wxChar* const kFirmwarePathKey = wxT("FirmwarePath");
constexpr int kAnyFamily = 0;
// Passed as the last argument of SelectPort, where the Connect command passes 0.
constexpr int kSerialOnly = 1;

} // namespace

// Remembers the folder once a file is chosen, then closes the view frames before the update
// starts. Cancelling the dialog leaves frames and setting untouched.
void MainFrame::OnFirmwareUpdate(wxCommandEvent&)
{
    lmx::FileWildcard wildcard;
    wildcard.Add(menutext::SrecFile.GetText(), wxT("rec"), 0);
    wildcard.AddAllFiles();
    wxString folder;
    lmx::ReadWindowSetting(this, kFirmwarePathKey, folder);
    wxFileDialog dialog(this, menutext::TitleSrecDlg.GetText(), folder, wxString(), wildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                        wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
    lmx::MatchFileTypesIgnoringCase(dialog);
    if (dialog.ShowModal() != wxID_OK)
        return;
    lmx::WriteWindowSetting(this, kFirmwarePathKey, dialog.GetDirectory());
    CloseViewFrames();
    RunFirmwareUpdate(dialog.GetPath());
}

// Returns the update dialog's result, or wxID_CANCEL if the file fails its check or no port is
// chosen. A caller that passes portText skips the port dialog.
int MainFrame::RunFirmwareUpdate(const wxString& path, wxString portText)
{
    unsigned lineCount = 0;
    // Checked before the suspender exists, so an unusable file does not disturb the document's
    // connection. The line count found here goes on to the update dialog.
    if (!CheckSRecordFile(path, &lineCount)) {
        ReportError(this, FindApplicationText(wxT("E121"))->Format(path));
        return wxID_CANCEL;
    }
    InverterDocument* document = GetInverterDocument();
    // Lives until the function returns, so it spans both the port choice and the update dialog.
    ConnectionSuspender suspender(document);
    if (portText.empty())
        portText = suspender.SelectPort(this, GetApplicationText(wxT("ConnectDlgTitle")),
                                        GetApplicationText(wxT("ConnectDlgComPort")), kAnyFamily, kSerialOnly);
    if (portText.empty())
        return wxID_CANCEL;
    const int result = RunFirmwareUpdateDialog(this, portText, path, lineCount);
    // The frame may have no document; the update itself runs without one.
    if (document != nullptr)
        document->ResetManualControl(nullptr, -1);
    return result;
}
