#include "src/family2/solmaraconnection.h"

#include "src/params/solmaraids.h"

#include <algorithm>
#include <mutex>

namespace Solmara {

namespace {

// The library knows a serial port by its upper-case name ("COM3"); a port text
// may spell it in any case, as the first family's port texts do.
wxString LibraryPortName(const DevicePort& port)
{
    const wxString upper = port.GetPort().Upper();
    return upper.StartsWith(wxT("COM")) ? upper : port.GetPort();
}

// The connections that stand and the wrappers that live, shared by every
// communication thread and the GUI thread. Lock order: this mutex may be held
// while a wrapper's lock is taken (the last share of a wrapper ends its
// communication), never the other way round.
struct Registry {
    struct Entry {
        DevicePort port;
        const Connection* connection;
    };
    struct LiveWrapper {
        wxString port;
        std::weak_ptr<Axlebridge> wrapper;
    };

    std::mutex mutex;
    std::vector<Entry> entries;
    // Every complete wrapper that a connection holds, by port: a connection still
    // identifying its drive is not registered yet, but its port is taken.
    std::vector<LiveWrapper> wrappers;

    std::shared_ptr<Axlebridge> FindWrapper(const wxString& port)
    {
        wrappers.erase(std::remove_if(wrappers.begin(), wrappers.end(),
                                      [](const LiveWrapper& live) { return live.wrapper.expired(); }),
                       wrappers.end());
        for (const LiveWrapper& live : wrappers) {
            if (live.port == port)
                return live.wrapper.lock();
        }
        return nullptr;
    }
};

Registry& TheRegistry()
{
    // Never destroyed: the connection of a thread that was let go may close while the program ends.
    static auto* registry = new Registry;
    return *registry;
}

} // namespace

Connection::Connection() : Connection(Axlebridge::GetLibraryPool()) {}

Connection::Connection(lmx::LibraryPool& pool) : m_pool(pool) {}

Connection::~Connection()
{
    Close();
    std::lock_guard<std::mutex> lock(TheRegistry().mutex);
    ReleaseWrapper();
}

Connection::DriveType Connection::DriveTypeOf(int32_t driveId)
{
    const auto word = static_cast<uint32_t>(driveId);
    if (IsStandardDriveId(word))
        return StandardDrive;
    if (IsEDriveId(word))
        return EDrive;
    return OtherDrive;
}

void Connection::AcquireWrapper()
{
    Registry& registry = TheRegistry();
    const wxString port = LibraryPortName(m_port);
    // A wrapper made for another port is no use here.
    if (m_wrapper && m_wrapperPort != port)
        ReleaseWrapper();
    if (m_wrapper)
        return;
    std::shared_ptr<Axlebridge> wrapper = registry.FindWrapper(port);
    if (!wrapper) {
        wrapper = std::make_shared<Axlebridge>(m_pool);
        // An incomplete wrapper opens nothing: the port stays free for one that can.
        if (wrapper->IsComplete())
            registry.wrappers.push_back({port, wrapper});
    }
    SetWrapper(std::move(wrapper));
    m_wrapperPort = port;
}

std::shared_ptr<Axlebridge> Connection::SharedWrapper() const
{
    std::lock_guard<std::mutex> lock(m_sharedLock);
    return m_wrapper;
}

void Connection::SetWrapper(std::shared_ptr<Axlebridge> wrapper)
{
    std::lock_guard<std::mutex> lock(m_sharedLock);
    m_wrapper.swap(wrapper);
    // The old wrapper, if this was its last share, ends outside the lock.
}

void Connection::ReleaseWrapper()
{
    SetWrapper(nullptr);
    m_wrapperPort.clear();
}

int Connection::Open()
{
    if (m_connected)
        return CommResult::kOk;
    {
        std::lock_guard<std::mutex> lock(TheRegistry().mutex);
        AcquireWrapper();
    }
    if (!m_wrapper || !m_wrapper->IsComplete())
        return kResultNoLibrary;
    const int result = OpenCommunication();
    m_connected = result == CommResult::kOk;
    return result;
}

int Connection::OpenCommunication()
{
    // Held across the tests and the calls, so two connections on one port never
    // prepare it twice. A step that failed is tried again by the next Open.
    const auto lock = m_wrapper->Lock();
    if (!m_wrapper->IsInitialised()) {
        const int result = m_wrapper->InitializeAxleassist(LibraryPortName(m_port), m_port.IsBluetooth());
        if (result != CommResult::kOk)
            return result;
    }
    if (!m_wrapper->IsCommunicationEnabled())
        return m_wrapper->EnableCommunication();
    return CommResult::kOk;
}

int Connection::Connect()
{
    // A link that goes while connecting fails the connect; it never connects anew.
    const ConnectingScope connecting(*this);
    // A bus address that names no drive is never taken as another one's.
    if (m_port.GetAddress() < 1)
        return CommResult::kCannotOpenPort;
    int result = Open();
    if (result != CommResult::kOk)
        return result;
    result = Identify();
    if (result != CommResult::kOk) {
        Close();
        return result;
    }
    Register();
    m_presentLink = ++m_linksMade;
    return CommResult::kOk;
}

int Connection::Identify()
{
    if (!m_readIdentification || m_port.IsSimulator())
        return CommResult::kOk;
    const int result = ReadDriveId();
    if (result != CommResult::kOk)
        return result;
    return ReadSerialNumber();
}

void Connection::Register()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.entries.push_back({m_port, this});
}

int Connection::Close()
{
    if (!m_connected)
        return CommResult::kOk;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    ReleaseWrapper();
    m_connected = false;
    m_presentLink = 0;
    registry.entries.erase(std::remove_if(registry.entries.begin(), registry.entries.end(),
                                          [this](const Registry::Entry& entry) { return entry.connection == this; }),
                           registry.entries.end());
    return CommResult::kOk;
}

int Connection::GetProgress()
{
    const std::shared_ptr<Axlebridge> wrapper = SharedWrapper();
    return wrapper ? wrapper->GetProgress() : 0;
}

int32_t Connection::GetDriveId() const
{
    std::lock_guard<std::mutex> lock(m_sharedLock);
    return m_driveId;
}

int Connection::GetDriveType() const
{
    std::lock_guard<std::mutex> lock(m_sharedLock);
    return m_driveType;
}

wxString Connection::GetSerialNumber() const
{
    std::lock_guard<std::mutex> lock(m_sharedLock);
    return m_serialNumber;
}

template <typename Call>
int Connection::Service(Call call)
{
    const int result = EnsureConnected();
    if (result != CommResult::kOk)
        return result;
    if (m_port.GetAddress() < 1)
        return CommResult::kCannotOpenPort;
    const int answer = call(*m_wrapper, m_port.GetAddress());
    FollowAnswer(answer);
    return answer;
}

void Connection::FollowAnswer(int result)
{
    m_noAnswerRun = result == CommResult::kNoReply ? m_noAnswerRun + 1 : 0;
    if (m_noAnswerRun < kNoAnswersForLostLink || !m_connected)
        return;
    m_noAnswerRun = 0;
    MarkStateChange(false);
    Close();
}

int Connection::ReadDriveId()
{
    // A call that fails may leave the id as it was.
    int32_t driveId = GetDriveId();
    const int result =
        Service([&driveId](Axlebridge& wrapper, int32_t address) { return wrapper.ReadDriveID(address, driveId); });
    {
        std::lock_guard<std::mutex> lock(m_sharedLock);
        m_driveId = driveId;
        if (result == CommResult::kOk)
            m_driveType = DriveTypeOf(driveId);
    }
    if (result != CommResult::kOk) {
        // The drive no longer answers: the thread reports the loss.
        if (m_connected) {
            MarkStateChange(false);
            Close();
        }
        return result;
    }
    return CommResult::kOk;
}

int Connection::ReadSerialNumber()
{
    const int driveType = GetDriveType();
    wxString serialNumber = GetSerialNumber();
    const int result = Service([driveType, &serialNumber](Axlebridge& wrapper, int32_t address) {
        return wrapper.ReadDriveSerialNumber(address, driveType, serialNumber);
    });
    std::lock_guard<std::mutex> lock(m_sharedLock);
    m_serialNumber = serialNumber;
    return result;
}

int Connection::ReadDriveInfo(RecordData& record)
{
    return Service([this, &record](Axlebridge& wrapper, int32_t address) {
        return wrapper.ReadDriveInfo(address, m_driveType, record);
    });
}

int Connection::ReadDriveStatus(RecordData& record)
{
    return Service([this, &record](Axlebridge& wrapper, int32_t address) {
        return wrapper.ReadDriveStatus(address, m_driveType, record);
    });
}

int Connection::ReadDriveVariables(RecordData& record)
{
    return Service([this, &record](Axlebridge& wrapper, int32_t address) {
        return wrapper.ReadDriveVariables(address, m_driveType, record);
    });
}

int Connection::ReadSingleParameter(int32_t a, int32_t b, int32_t c, RecordData& record)
{
    return Service([&](Axlebridge& wrapper, int32_t address) {
        return wrapper.ReadSingleParameterFromDrive(address, a, b, c, record);
    });
}

int Connection::ReadParameterList(std::vector<int32_t>& values)
{
    return Service([this, &values](Axlebridge& wrapper, int32_t address) {
        std::vector<int32_t> numbers; // only the second number of each pair is kept
        return wrapper.ReadParameterListFromDrive(address, m_driveType, numbers, values);
    });
}

int Connection::WriteSingleParameter(int32_t a, int32_t b, uint16_t value)
{
    return Service([&](Axlebridge& wrapper, int32_t address) {
        return wrapper.WriteSingleParameterToDrive(address, a, b, value);
    });
}

int Connection::SetSpeedReference(int32_t value)
{
    return Service([this, value](Axlebridge& wrapper, int32_t address) {
        return wrapper.SetDriveSpeedRef(address, m_driveType, value);
    });
}

int Connection::RestoreDefaults(int32_t set)
{
    return Service(
        [set](Axlebridge& wrapper, int32_t address) { return wrapper.RestoreDefaultParamSet(address, set); });
}

int Connection::RunStop(bool run)
{
    return Service([this, run](Axlebridge& wrapper, int32_t address) {
        return run ? wrapper.RunDrive(address, m_driveType) : wrapper.StopDrive(address, m_driveType);
    });
}

int Connection::ResetDrive()
{
    return Service(
        [this](Axlebridge& wrapper, int32_t address) { return wrapper.ResetDrive(address, m_driveType); });
}

bool Connection::IsLibraryLoaded()
{
    std::lock_guard<std::mutex> lock(TheRegistry().mutex);
    return Axlebridge::GetAvailableLibraryCount() != 0;
}

std::vector<wxString> Connection::GetPortsInUse()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::vector<wxString> ports;
    for (const Registry::Entry& entry : registry.entries) {
        const wxString port = LibraryPortName(entry.port);
        if (std::find(ports.begin(), ports.end(), port) == ports.end())
            ports.push_back(port);
    }
    return ports;
}

std::vector<unsigned> Connection::GetAddressesInUse(const wxString& port)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::vector<unsigned> addresses;
    for (const Registry::Entry& entry : registry.entries) {
        if (LibraryPortName(entry.port).IsSameAs(port, false))
            addresses.push_back(static_cast<unsigned>(entry.port.GetAddress()));
    }
    return addresses;
}

} // namespace Solmara
