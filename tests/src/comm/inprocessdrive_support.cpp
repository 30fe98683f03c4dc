/*
 * Carries a protocol link's request frames straight into a fake drive by function call and hands
 * back the bytes it sends, with sleeps and deadlines on the program's clock. A wrapper passes its
 * calls to its link, the link uses the line, and the line goes through one shared port that holds
 * the drive pointer, the unread bytes and the hang. InProcessDrive makes that port reachable in
 * two ways: through the connection's wrapper maker and through a table by COM number. The port's
 * mutex covers the calls into the drive, but is released before a sleep so that cutting off or
 * hanging the line can get in.
 */
#include "tests/src/comm/inprocessdrive_support.h"

#include "src/comm/zspconnection.h"

#include "common.wx/lmxclock.h"

#include <algorithm>
#include <map>
#include <utility>

namespace zsptest {

namespace {

// A pool without a library: the in-process wrapper loads no copy.
lmx::LibraryPool& NoLibrary()
{
    static lmx::LibraryPool none {wxFileName()};
    return none;
}

// The ports InProcessDrives serve, by COM number; connections are made on any thread.
struct ServedPorts {
    std::mutex mutex;
    // Weak, so the table keeps no port alive; a lookup has to lock the entry and cope with null.
    std::map<int, std::weak_ptr<InProcessPort>> byNumber;
};

ServedPorts& Served()
{
    static auto* served = new ServedPorts; // never destroyed: a connection may close at exit
    return *served;
}

} // namespace

InProcessPort::InProcessPort(fakedrive::FakeDrive& drive, int comPort) : m_comPort(comPort), m_drive(&drive) {}

// True with nothing unread means open but quiet. With 5 bytes unread and the end closed it still
// returns true; once Read has taken those 5, the next call returns false.
bool InProcessPort::Collect()
{
    if (m_drive == nullptr) {
        // The drive went: whatever it had sent and was read stays; nothing more comes.
        m_closed = true;
        return !m_unread.empty();
    }
    bool closed = false;
    const fakedrive::Bytes arrived = m_drive->TakeArrived(closed);
    m_unread.insert(m_unread.end(), arrived.begin(), arrived.end());
    m_closed = closed;
    return !m_unread.empty() || !m_closed;
}

bool InProcessPort::Open(int comPort)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return comPort == m_comPort && m_drive != nullptr && m_drive->InProcessOpen();
}

void InProcessPort::WaitWhileHung()
{
    // Seldom: a test that moves the clock through a long hang wakes it less.
    constexpr int64_t kHungLookMs = 1000;
    // Counts a held call once however many times it sleeps, so m_callsHeld is the number of calls
    // held, not of looks.
    bool counted = false;
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_hang.expired())
                break;
        }
        if (!std::exchange(counted, true))
            ++m_callsHeld;
        lmx::SleepMs(kHungLookMs);
    }
    if (counted)
        --m_callsHeld;
}

bool InProcessPort::Write(const fakedrive::Bytes& bytes, int baudRate)
{
    // Comes before the lock because it takes the same non-recursive mutex itself.
    WaitWhileHung();
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_drive != nullptr && m_drive->Receive(bytes, baudRate);
}

long InProcessPort::Read(uint8_t* buffer, size_t size)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // An open line with nothing unread passes this check and gives 0, which keeps "nothing yet"
    // apart from the -1 of a closed end.
    if (!Collect())
        return -1;
    const size_t count = std::min(size, m_unread.size());
    std::copy_n(m_unread.begin(), count, buffer);
    m_unread.erase(m_unread.begin(), m_unread.begin() + static_cast<long>(count));
    return static_cast<long>(count);
}

bool InProcessPort::WaitReadable(int64_t deadlineUs)
{
    // A held reply may be released at any moment: looked for this often.
    constexpr int64_t kHeldLookUs = 10000;
    for (;;) {
        // Looked at on every turn, so a hang that begins during the wait also holds back bytes
        // that have already arrived.
        WaitWhileHung();
        int64_t nextArrivalUs = fakedrive::FakeDrive::kNothingToArrive;
        bool held = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!Collect())
                return false;
            if (!m_unread.empty())
                return true;
            // The drive is not null here: without a drive, Collect returns false when nothing is
            // unread, and unread bytes have already returned true.
            nextArrivalUs = m_drive->NextArrivalUs();
            held = m_drive->HeldReplies() > 0;
        }
        const int64_t now = lmx::ClockNowUs();
        // Tested after the unread bytes, so a reply that is there counts even past the deadline.
        // On a time-out the result is true as well, and the Read that follows gives 0.
        if (now >= deadlineUs)
            return true;
        // Sleeps, as the thread has nothing to do before the next reply
        // arrives or the deadline, so that a test may move the clock there.
        int64_t until = std::min(deadlineUs, nextArrivalUs);
        if (held)
            until = std::min(until, now + kHeldLookUs);
        // Rounded up to whole milliseconds: 2500 us left sleeps 3 ms, and 1 us sleeps 1 ms.
        // Rounding down would make the last part a sleep of 0 and spin the loop while the clock
        // stands still.
        lmx::SleepMs((until - now + 999) / 1000);
    }
}

void InProcessPort::CutOff()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_drive = nullptr;
}

void InProcessPort::Hang(const std::shared_ptr<void>& hold)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Only a weak reference is kept, so the caller's copies alone decide how long the hang lasts.
    // A later hold replaces this one.
    m_hang = hold;
}

bool InProcessLine::Open(int32_t comPort, int32_t baudRate)
{
    if (!m_port.Open(comPort))
        return false;
    // Kept for Write, which passes the rate to the drive with every frame.
    m_baudRate = baudRate;
    return true;
}

bool InProcessLine::Write(const uint8_t* bytes, size_t length)
{
    return m_port.Write(fakedrive::Bytes(bytes, bytes + length), m_baudRate);
}

int64_t InProcessLine::NowUs()
{
    return lmx::ClockNowUs();
}

InProcessWrapper::InProcessWrapper(std::shared_ptr<InProcessPort> port, int32_t defaultTimeoutMs)
    : ZSP::ZSP_RM(NoLibrary()), m_port(std::move(port)), m_line(*m_port), m_defaultTimeoutMs(defaultTimeoutMs)
{
    // The link points to m_line, which refers to *m_port, so the members must stay declared in the
    // order port, line, link: each is built after what it uses and destroyed before it.
    m_link.SetLine(&m_line);
}

uint8_t InProcessWrapper::SetCOMPort(int comPort, int baudRate)
{
    return m_link.SetSerial(comPort, baudRate, m_defaultTimeoutMs);
}

uint8_t InProcessWrapper::SetCOMPortEx(int comPort, int baudRate, int timeoutMs)
{
    return m_link.SetSerial(comPort, baudRate, timeoutMs);
}

uint8_t InProcessWrapper::SetTCPPort(int tcpPort, const char* ipAddress)
{
    return m_link.SetTcp(tcpPort, ipAddress, kZspDefaultTcpTimeoutMs);
}

uint8_t InProcessWrapper::SetTCPPortEx(int tcpPort, const char* ipAddress, int timeoutMs)
{
    return m_link.SetTcp(tcpPort, ipAddress, timeoutMs);
}

uint8_t InProcessWrapper::SetContrDataFormat(int format)
{
    return m_link.SetDataFormat(format);
}

uint8_t InProcessWrapper::SetBusAdr(int length, const uint8_t* address)
{
    return m_link.SetBusAddress(length, address);
}

uint8_t InProcessWrapper::Online()
{
    return m_link.Open();
}

void InProcessWrapper::Offline()
{
    m_link.Close();
}

uint8_t InProcessWrapper::Login(const char* passphrase)
{
    return m_link.Login(passphrase);
}

uint8_t InProcessWrapper::RD_Table(uint16_t table, uint8_t* length, uint8_t* data)
{
    return m_link.ReadTable(table, length, data);
}

uint8_t InProcessWrapper::WR_Table(uint16_t table, uint8_t length, const uint8_t* data)
{
    return m_link.WriteTable(table, length, data);
}

uint8_t InProcessWrapper::RD_Page(uint8_t kind, uint32_t address, uint8_t count, uint8_t* data)
{
    return m_link.ReadPage(kind, address, count, data);
}

uint8_t InProcessWrapper::WR_Page(uint8_t kind, uint32_t address, uint8_t count, const uint8_t* data)
{
    return m_link.WritePage(kind, address, count, data);
}

uint8_t InProcessWrapper::WR_RD_Table(uint16_t table, uint8_t mode, uint8_t* length, uint8_t* data)
{
    // Any mode other than 0 counts as true, so 1 and 2 act alike.
    return m_link.ExchangeTable(table, mode != 0, length, data);
}

InProcessDrive::InProcessDrive(fakedrive::FakeDrive& drive, int comPort)
    : m_port(std::make_shared<InProcessPort>(drive, comPort))
{
    // Switched before the port is published, since a connection on another thread may open it at
    // once. The drive gets the clock that WaitReadable compares arrival times with.
    drive.StartInProcess([] { return lmx::ClockNowUs(); });
    {
        const std::lock_guard<std::mutex> lock(Served().mutex);
        Served().byNumber[comPort] = m_port;
    }
    const std::shared_ptr<InProcessPort> shared = m_port;
    ZSP::Connection::SetPortWrapperMaker(comPort, [shared] { return std::make_unique<InProcessWrapper>(shared); });
}

InProcessDrive::~InProcessDrive()
{
    // Both ways to a new wrapper are closed before the line is cut.
    ZSP::Connection::SetPortWrapperMaker(m_port->ComPort(), {});
    {
        const std::lock_guard<std::mutex> lock(Served().mutex);
        Served().byNumber.erase(m_port->ComPort());
    }
    // A connection of a thread that was let go may still hold the line.
    m_port->CutOff();
}

std::unique_ptr<ZSP::ZSP_RM> InProcessDrive::MakeWrapper() const
{
    return std::make_unique<InProcessWrapper>(m_port);
}

std::shared_ptr<void> InProcessDrive::HangLine() const
{
    // The char's value is never read; only its lifetime matters.
    auto hold = std::make_shared<char>();
    m_port->Hang(hold);
    return hold;
}

std::unique_ptr<ZSP::ZSP_RM> InProcessWrapperFor(const DevicePort& port, int32_t defaultTimeoutMs)
{
    if (port.IsSimulator() || port.GetInterfaceType() != DevicePort::Serial)
        return nullptr;
    const std::lock_guard<std::mutex> lock(Served().mutex);
    const auto found = Served().byNumber.find(port.GetComPortNumber());
    // Locked under the table's mutex; the wrapper then shares ownership, so the port outlasts its
    // InProcessDrive if need be.
    const std::shared_ptr<InProcessPort> served = found != Served().byNumber.end() ? found->second.lock() : nullptr;
    return served ? std::make_unique<InProcessWrapper>(served, defaultTimeoutMs) : nullptr;
}

} // namespace zsptest
