#include "tests/src/shell/drivesession_support.h"

#include "src/documents/dravondevicedocument.h"
#include "src/shell/appsession.h"
#include "src/shell/doctemplates.h"
#include "tests/support/eventpump.h"

namespace lmtest {

DravonDeviceDocument* OpenReadyDravonDrive(AppSession& session, lmx::DocManager& manager, int comPort)
{
    session.OpenFileArguments(wxArrayString(1, wxString::Format(wxT("COM%d"), comPort)));
    const wxDocVector documents = manager.GetDocumentsVector();
    if (documents.size() != 1)
        return nullptr;
    auto* document = dynamic_cast<DravonDeviceDocument*>(documents.front());
    if (!document)
        return nullptr;
    if (!DeliverUntil([&] { return document->GetConnectionState() == InverterDocument::StateReady; }))
        return nullptr;
    return document;
}

} // namespace lmtest
