// Writing all parameters into a drive, and reopening a port that the first
// family could not connect through the second family's library.
#include "src/shell/mainframe/mainframe.h"

#include "src/comm/deviceport.h"
#include "src/documents/dravondevicedocument.h"
#include "src/documents/inverterdocument.h"
#include "src/shell/dravonpc.h"
#include "src/kit/inverterview.h"
#include "src/shell/mainframe/inverterviewmain.h"

#include <wx/app.h>
#include <wx/docview.h>

namespace {

// The port dialog offers drives of the first family only.
constexpr int kFirstFamilyOnly = 1;

} // namespace

void MainFrame::OnDownload(wxCommandEvent&)
{
    InverterDocument* document = GetInverterDocument();
    if (document == nullptr)
        return;
    if (document->HasDevicePort()) {
        document->WriteParameters(this, InverterDocument::WriteAllParametersAndMMI, nullptr);
        return;
    }
    // The user may save or discard the file's edits before they go to a drive.
    if (!document->OnSaveModified())
        return;
    const wxString port = ChoosePort(kFirstFamilyOnly);
    if (port.empty())
        return;
    document->SetDevicePort(DevicePort(port));
    lmx::ParameterIdList written;
    const int result = document->WriteParameters(this, InverterDocument::WriteAllParametersAndMMI, &written);
    // The file stays a file; a drive document takes over the connection.
    document->DetachDevicePort();
    if (result == wxID_OK)
        ReplaceByDriveDocument(document, written, port);
}

wxDocTemplate* MainFrame::FindDriveTemplate() const
{
    if (auto* app = dynamic_cast<DRAVONpc*>(wxTheApp))
        return app->GetDravonDocTemplate();
    // Without the application (a frame of its own), the manager's template of drive documents.
    wxDocManager* manager = GetDocumentManager();
    if (manager == nullptr)
        return nullptr;
    for (wxDocTemplate* docTemplate : manager->GetTemplatesVector())
        if (docTemplate->GetDocClassInfo() == wxCLASSINFO(DravonDeviceDocument))
            return docTemplate;
    return nullptr;
}

void MainFrame::ReplaceByDriveDocument(InverterDocument* fileDocument, const lmx::ParameterIdList& written,
                                       const wxString& port)
{
    wxDocManager* manager = GetDocumentManager();
    if (manager == nullptr)
        return;
    fileDocument->UnregisterListener(this);
    // The page and the side bar show the file: they go before it is closed.
    RemovePage();
    HideSideBar();
    CloseViewFrames();
    if (wxView* oldView = GetView())
        oldView->SetFrame(nullptr);
    SetView(nullptr);

    auto* drive = new DravonDeviceDocument;
    auto* view = new InverterViewMain;
    drive->ImportParameters(fileDocument, &written);
    view->SetDocument(drive);
    manager->AddDocument(drive);
    drive->SetDocumentTemplate(FindDriveTemplate());

    view->SetFrame(this);
    SetDocument(drive);
    SetView(view);
    manager->ActivateView(view);

    fileDocument->Modify(false);
    manager->CloseDocument(fileDocument, true);
    OnDocumentReady();
    drive->Connect(port);
}

void MainFrame::OnRetryWithSecondFamily(wxCommandEvent&)
{
    InverterDocument* document = GetInverterDocument();
    if (document == nullptr)
        return;
    document->UnregisterListener(this);
    DevicePort port = document->GetDevicePort();
    port.SetType(DevicePort::Axleassist);
    // No page may outlive the document it shows, nor the side bar and the
    // task bar that list its values.
    RemovePage();
    HideSideBar();
    HideTaskBar();
    // The frame lets go without showing the welcome page or closing, so the
    // reopened port finds it free.
    ForgetDocument();
    if (wxView* view = GetView())
        view->SetFrame(nullptr);
    SetView(nullptr);
    document->DeleteAllViews();
    OpenPort(port.ToString());
}
