#include "tests/src/shell/drivesession_support.h"

#include "src/documents/dravondevicedocument.h"
#include "src/base/appservices.h"
#include "src/shell/appsession.h"
#include "src/shell/doctemplates.h"
#include "src/shell/mainframe/mainframe.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tools/fakedrive/drivetables.h"

#include "src/comm/zspdatatypes.h"
#include "src/comm/zsptableops.h"

namespace lmtest {

DravonDeviceDocument* StillOpen(lmx::DocManager& manager, const wxDocument* document)
{
    if (document == nullptr)
        return nullptr;
    for (wxDocument* held : manager.GetDocumentsVector())
        if (held == document)
            return dynamic_cast<DravonDeviceDocument*>(held);
    return nullptr;
}

DravonDeviceDocument* OpenReadyDravonDrive(AppSession& session, lmx::DocManager& manager, int comPort)
{
    session.OpenFileArguments(wxArrayString(1, wxString::Format(wxT("COM%d"), comPort)));
    const wxDocVector documents = manager.GetDocumentsVector();
    if (documents.size() != 1)
        return nullptr;
    wxDocument* opened = documents.front();
    if (dynamic_cast<DravonDeviceDocument*>(opened) == nullptr)
        return nullptr;
    // A connect that fails closes the document while this waits: it is looked
    // up in the manager's list before each use, never reached through a
    // pointer kept from before.
    DravonDeviceDocument* ready = nullptr;
    DeliverUntil([&] {
        DravonDeviceDocument* document = StillOpen(manager, opened);
        if (document == nullptr)
            return true;
        if (document->GetConnectionState() == InverterDocument::StateReady)
            ready = document;
        return ready != nullptr;
    });
    return StillOpen(manager, ready);
}

DriveSessionTest::DriveSessionTest() : m_manager(std::make_unique<lmx::DocManager>())
{
    m_session = std::make_unique<AppSession>(m_manager.get());
    SetAccessLevel(3);
}

DriveSessionTest::~DriveSessionTest()
{
    CloseSession();
}

void DriveSessionTest::CloseSession()
{
    if (m_manager)
        CloseAllDocuments(*m_manager);
    m_session.reset();
    m_manager.reset();
    SetAccessLevel(2);
}

bool DriveSessionTest::StartDrive(int comPort)
{
    if (!m_drive.StartPty(comPort))
        return false;
    m_comPort = comPort;
    zsptest::PrepareForConnect(m_drive, kBoardTypeGDS, kFirmwareWord);
    return true;
}

DravonDeviceDocument* DriveSessionTest::OpenDrive()
{
    if (m_comPort == 0 || !m_session)
        return nullptr;
    return OpenReadyDravonDrive(*m_session, *m_manager, m_comPort);
}

DravonDeviceDocument* DriveSessionTest::OpenCompleteDrive(int comPort)
{
    if (!m_drive.StartPty(comPort) || !m_session)
        return nullptr;
    m_drive.AddBusAddress({});
    fakedrive::SetCompleteDrive(m_drive);
    return OpenReadyDravonDrive(*m_session, *m_manager, comPort);
}

MainFrame* DriveSessionTest::OpenWholeDriveFrame(int comPort)
{
    if (!StartDrive(comPort))
        return nullptr;
    fakedrive::SetCompleteDrive(m_drive);
    DravonDeviceDocument* document = OpenDrive();
    return document != nullptr ? dynamic_cast<MainFrame*>(document->GetDocumentWindow()) : nullptr;
}

MainFrame* DriveSessionTest::OpenFile(const wxString& path)
{
    if (!m_session)
        return nullptr;
    m_session->OpenFileArguments(wxArrayString(1, path));
    const wxDocVector documents = m_manager->GetDocumentsVector();
    auto* document = documents.size() == 1 ? dynamic_cast<InverterDocument*>(documents.front()) : nullptr;
    return document ? dynamic_cast<MainFrame*>(document->GetDocumentWindow()) : nullptr;
}

DravonDeviceDocument* DriveSessionTest::OpenDriveRunningUnderControl(int comPort)
{
    DravonDeviceDocument* document = StartDrive(comPort) ? OpenDrive() : nullptr;
    return document != nullptr ? RunUnderControl(document) : nullptr;
}

DravonDeviceDocument* DriveSessionTest::RunUnderControl(DravonDeviceDocument* document)
{
    if (!document->ParameterExists(kRemoteOnOff))
        document->AddControlValue(0, kRemoteOnOff, lm::Variant(false));
    m_messages.SetAnswer(wxID_FORWARD);
    if (document->SetParameterProperty(kRemoteOnOff, wxT("manual override"), lm::Variant(true), true, nullptr, -1) != 0 ||
        document->SetParameterProperty(kRemoteOnOff, wxT("value"), lm::Variant(true), true, nullptr, -1) != 0 ||
        !DeliverUntil([&] { return m_drive.Table(kRemoteTable) == zsptest::LE32(ZSP::kRemoteControlCode + 1); }))
        return nullptr;
    m_drive.ClearLog();
    return document;
}

std::vector<std::string> DriveSessionTest::RemoteWords() const
{
    std::vector<std::string> words;
    for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(m_drive)) {
        if (exchange.op != 'w' || exchange.where != kRemoteTable || exchange.payload.size() < 4)
            continue;
        const uint32_t word = ZSP::GetLE32(exchange.payload.data());
        words.push_back(word == ZSP::kRemoteControlCode + 1 ? "run"
                        : word == ZSP::kRemoteControlCode   ? "stop"
                        : word == 0                         ? "release"
                                                            : std::to_string(word));
    }
    return words;
}

} // namespace lmtest
