/*
 * Plays the drive's end of a link so that host code can be run without hardware. Bytes from a
 * pseudo-terminal, a loopback TCP socket or a direct in-process call are cut into zero-terminated
 * frames, decoded, matched against fault rules and answered from stored tables, records and paged
 * memory. Answers go into a queue with due times: a worker thread writes them out when due, or in
 * process the caller collects them. One mutex guards the protocol state; the helpers that answer,
 * schedule and touch memory run with it already held, while the public setters and getters take it
 * themselves.
 */
#include "tools/fakedrive/fakedrive.h"

#include "tools/fakedrive/fakeline.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <pthread.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace fakedrive {

const char* const kDrivePassphrase = "PLOVIK";

namespace {

constexpr uint8_t kErrorCommand = 31;
constexpr uint8_t kDeviceAddressNotAccessible = 1;
constexpr uint8_t kDeviceCommandNotSupported = 2;
constexpr uint8_t kDeviceInvalidRequest = 3;
constexpr uint8_t kDeviceInvalidLogin = 6;
constexpr uint8_t kDeviceCannotChangeMode = 8;
constexpr uint8_t kDeviceLoginRequired = 11;
constexpr uint8_t kDeviceWrongWriteSize = 0x88;
constexpr uint8_t kDeviceWriteProtected = 0x89;
// A parameter write carries the record and the writer's access byte.
constexpr size_t kParameterWriteSize = kRecordSize + 1;
// The login field has a fixed width: AnswerTable pads the passphrase with zeros, or cuts it, to
// this size before comparing. A five-character passphrase therefore has to arrive with two zero
// bytes after it.
constexpr size_t kLoginFieldSize = 7;
constexpr size_t kOversizeBytes = 300;
// Paced replies sleep until this long before they are due, then poll without
// sleeping. Kept short: a thread that spins long is the first one a busy machine
// preempts, which made replies later than a precise timed sleep would.
constexpr int64_t kPunctualWindowUs = 200;
// The last bytes of a paced reply on a pseudo-terminal are queued apart from the rest, so that the
// host sees most of a reply early and its end on time.
constexpr size_t kPacedTailBytes = 4;
constexpr uint8_t kCommandNormalMode = 0;
constexpr uint8_t kCommandStartUpdate = 4;
constexpr uint8_t kCommandReboot = 0x80;
// Stands in the top two bits of the byte after the address; the low six bits of that byte hold the
// byte count minus one.
constexpr uint8_t kFlashPageKind = 0x80;

// A monotonic clock, so that due times already in the queue do not shift when the wall clock is
// set.
int64_t SteadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetNonBlocking(int fd)
{
    // The flags already set are read first and kept. The master must not block, because a stuck
    // read or write would hold up the worker's timing.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// A paced reply must leave when the line's last bit would, as a real drive's
// does however busy the computer is; a worker that waits its turn for a
// processor sends late and makes the link look slower than it is. Where the
// process may (root, or an rtprio limit), a pacing worker takes the lowest
// real-time priority; elsewhere it keeps its normal one. It only ever spins for
// the short punctual window before a reply, so it never holds a processor long.
void RunPunctually()
{
    sched_param lowest {};
    lowest.sched_priority = sched_get_priority_min(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &lowest);
}

// Repeats partial writes until all bytes are out. When the descriptor has no room it waits up to a
// second for some, and that limit starts anew at every wait; on a timeout or a real error it
// returns false and the rest of the bytes is lost.
bool WriteAll(int fd, const Bytes& bytes, bool socket)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // Without MSG_NOSIGNAL, sending to a peer that has gone would raise SIGPIPE and end the
        // whole process; with it the call fails with an error that is handled below.
        const ssize_t n = socket ? send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL)
                                 : write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd waiting {fd, POLLOUT, 0};
        if (poll(&waiting, 1, 1000) <= 0)
            return false;
    }
    return true;
}

std::string AliasFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An empty variable counts as unset, as the XDG convention has it, and falls back to the home
    // folder.
    if (config && *config)
        return std::string(config) + "/dravonpc/ports";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/dravonpc/ports";
}

uint64_t MemoryKey(uint8_t kind, uint32_t address)
{
    // The kind fills the upper half, so in the ordered map all blocks of one kind lie next to each
    // other, sorted by address; WrittenMemory depends on that. Kind 0x80 at address 0x100 gives
    // 0x8000000100.
    return (static_cast<uint64_t>(kind) << 32) | address;
}

bool IsPageCommand(uint8_t command)
{
    // Accepts 0, 1, 4, 5, 8, 9, 12 and 13. Bit 0 tells a write from a read, and bits 2 and 3 hold
    // the number of address bytes minus one: command 9 is a write with three address bytes.
    return command < 16 && (command & 3) < 2;
}

// A page write or read on the boot loader's flash.
bool IsFlashRequest(const Frame& request)
{
    const uint8_t command = request.Command();
    if (!IsPageCommand(command))
        return false;
    const size_t addressBytes = static_cast<size_t>((command >> 2) & 3) + 1;
    // The size is tested first because the kind byte sits right after the address; a request too
    // short to hold it does not count as a flash request.
    return request.data.size() > addressBytes && (request.data[addressBytes] & 0xC0) == kFlashPageKind;
}

bool IsRecordTable(uint16_t table)
{
    return table == kParameterTable || table == kPanelTable;
}

// Whether the written record's values lie within the limits of the record the
// drive holds, compared in the drive's own words: floats for parameters (a
// NaN lies within nothing), unsigned words for panel entries, and no tolerance.
bool WithinStoredLimits(uint16_t table, const Bytes& stored, const Bytes& written)
{
    if (table == kPanelTable) {
        const uint32_t value = Word(written, kValueAt);
        return Word(stored, kLimitLoAt) <= value && value <= Word(stored, kLimitHiAt);
    }
    // A record with this unit is accepted whatever its values are, since the limits are compared
    // as floats.
    if (std::memcmp(stored.data() + kUnitAt, "ipv4", 4) == 0)
        return true;
    const float low = Float(stored, kLimitLoAt);
    const float high = Float(stored, kLimitHiAt);
    for (size_t at : {kValueAt, kSecondValueAt}) {
        const float value = Float(written, at);
        // The negated form matters for NaN: every comparison with it is false, so asking whether
        // the value is below low or above high would let it through.
        if (!(low <= value && value <= high))
            return false;
    }
    return true;
}

} // namespace

FakeDrive::FakeDrive() : m_passphrase(kDrivePassphrase) {}

int64_t FakeDrive::Now() const
{
    // Due times, silence and reply timings are all measured on this one clock, so a clock supplied
    // by the caller moves them together.
    return m_clock ? m_clock() : SteadyUs();
}

// Starts no worker and opens no descriptor: the caller feeds requests through Receive and fetches
// replies through TakeArrived. An empty clock function leaves the steady clock in use.
void FakeDrive::StartInProcess(std::function<int64_t()> clockUs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock = std::move(clockUs);
    m_inProcess = true;
    m_inProcessClosed = false;
}

bool FakeDrive::Receive(const Bytes& bytes, int lineBaudRate)
{
    std::vector<std::pair<Bytes, int64_t>> frames;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_inProcess || m_inProcessClosed)
            return false;
        m_lineBaudRate = lineBaudRate;
        frames = TakeFrames(bytes.data(), bytes.size(), Now());
    }
    // The lock has to be released by now, because HandleFrame takes the same non-recursive mutex
    // for each frame.
    for (const auto& [stuffed, firstUs] : frames)
        HandleFrame(stuffed, firstUs);
    return true;
}

// Collects the bytes of all entries that are due and removes them from the queue. Entries still in
// the future are stepped over rather than ending the walk, since the queue is not sorted by due
// time: the second half of a split reply can be due after an entry queued behind it.
Bytes FakeDrive::TakeArrived(bool& closed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Bytes arrived;
    const int64_t now = Now();
    for (auto it = m_outgoing.begin(); it != m_outgoing.end() && !m_inProcessClosed;) {
        if (it->dueUs > now) {
            ++it;
            continue;
        }
        if (it->closeAfter) {
            // The drive closed its end: what it had not sent is gone, and so is the login.
            m_inProcessClosed = true;
            m_pending.clear();
            m_outgoing.clear();
            m_loggedIn = false;
            break;
        }
        arrived.insert(arrived.end(), it->bytes.begin(), it->bytes.end());
        NoteSent(*it, now);
        it = m_outgoing.erase(it);
    }
    closed = m_inProcessClosed;
    return arrived;
}

int64_t FakeDrive::NextArrivalUs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Serves as the starting value of the minimum, so an empty queue returns it unchanged.
    int64_t next = kNothingToArrive;
    for (const Outgoing& out : m_outgoing)
        next = std::min(next, out.dueUs);
    return next;
}

bool FakeDrive::InProcessOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inProcess && !m_inProcessClosed;
}

FakeDrive::~FakeDrive()
{
    Stop();
}

bool FakeDrive::StartPty(int comPort)
{
    return StartPty(comPort, AliasFolder());
}

// A port number of zero or less leaves out the COM alias. On failure, descriptors opened so far
// stay in the members, where Stop closes them.
bool FakeDrive::StartPty(int comPort, const std::string& aliasFolder)
{
    char name[256] = {};
    if (openpty(&m_master, &m_slaveKeeper, name, nullptr, nullptr) != 0)
        return false;
    // The drive keeps a slave descriptor of its own, so the master does not see
    // a hang-up whenever the library closes its port.
    termios raw {};
    tcgetattr(m_slaveKeeper, &raw);
    cfmakeraw(&raw);
    // Raw mode turns off echo, line buffering and character translation; otherwise the terminal
    // layer would alter binary frames and send requests back to the host.
    tcsetattr(m_slaveKeeper, TCSANOW, &raw);
    SetNonBlocking(m_master);
    m_slavePath = name;
    if (comPort > 0) {
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::create_directories(aliasFolder, ignored);
        m_aliasPath = aliasFolder + "/COM" + std::to_string(comPort);
        // A link left by an earlier run has to go first, because creating a symbolic link fails
        // when the name is taken.
        fs::remove(m_aliasPath, ignored);
        fs::create_symlink(m_slavePath, m_aliasPath, ignored);
        // Each filesystem call resets the error code, so what is tested here is the outcome of
        // create_symlink alone; an alias that could not be made fails the start.
        if (ignored)
            return false;
    }
    // The pipe must exist before the worker starts, since Run waits on its read end. Both ends are
    // non-blocking: Wake cannot get stuck on a full pipe, and the loop that drains it ends when it
    // is empty.
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    m_worker = std::thread(&FakeDrive::Run, this);
    return true;
}

bool FakeDrive::StartTcp(uint16_t port)
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    const int on = 1;
    // Lets the same port be bound again while connections of an earlier run still linger in the
    // kernel.
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof local;
    // Port 0 lets the kernel choose a free port; getsockname then overwrites the address with the
    // one really bound, from which m_tcpPort is taken.
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0
        || listen(m_listener, 4) != 0
        || getsockname(m_listener, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return false;
    m_tcpPort = ntohs(local.sin_port);
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    m_worker = std::thread(&FakeDrive::Run, this);
    return true;
}

// Sets the flag, wakes the worker out of its sleep and joins it before anything is closed; in
// another order the worker could poll or write a descriptor that is already closed. Members are
// reset on the way, so a second call, such as the destructor's after an explicit Stop, finds
// nothing left to do.
void FakeDrive::Stop()
{
    m_stop = true;
    Wake();
    if (m_worker.joinable())
        m_worker.join();
    for (int* fd : {&m_master, &m_slaveKeeper, &m_listener, &m_client, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    if (!m_aliasPath.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_aliasPath, ignored);
        m_aliasPath.clear();
    }
    if (m_logFile)
        std::fclose(m_logFile);
    m_logFile = nullptr;
}

void FakeDrive::Wake()
{
    if (m_wake[1] >= 0) {
        const char byte = 1;
        // A write that fails because the pipe is full does no harm: a full pipe is readable, so
        // the worker wakes anyway.
        [[maybe_unused]] const ssize_t ignored = write(m_wake[1], &byte, 1);
    }
}

void FakeDrive::AddBusAddress(const Bytes& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_busAddresses.push_back(address);
}

void FakeDrive::SetTable(uint16_t table, const Bytes& contents)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tables[table] = contents;
}

Bytes FakeDrive::Table(uint16_t table) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_tables.find(table);
    return found == m_tables.end() ? Bytes() : found->second;
}

// Reads of the table get these replies one after another, and the last one then repeats. An empty
// list sends reads back to the stored contents.
void FakeDrive::SetTableReads(uint16_t table, const std::vector<Bytes>& replies)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tableReads[table].assign(replies.begin(), replies.end());
}

void FakeDrive::SetScopeSelectionTable(uint16_t table)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scopeSelectionTable = table;
    // A selection ends at its first zero, so this fresh one selects nothing and a read returns no
    // words until the host writes entries.
    m_tables[table] = Bytes(kScopeSelectionBytes, 0);
}

void FakeDrive::SetTableRecords(uint16_t table, const std::map<uint8_t, Bytes>& records)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    RecordTable& filed = m_tableRecords[table];
    // Drops earlier records and the filing by index, so the table is looked up by its one-byte
    // selector again.
    filed = RecordTable {};
    for (const auto& [selector, record] : records)
        filed.records[selector] = record;
}

void FakeDrive::SetRecord(uint16_t table, const Bytes& record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    RecordTable& filed = m_tableRecords[table];
    // The first record set by index converts the table: records filed so far move from their
    // selector to the index they carry, and those too short to hold an index keep their selector
    // as key. If two carry the same index, the one with the higher selector remains.
    if (!filed.byIndex) {
        std::map<uint16_t, Bytes> byIndex;
        for (auto& [selector, bytes] : filed.records)
            byIndex[bytes.size() >= 2 ? RecordIndex(bytes) : selector] = std::move(bytes);
        filed.records = std::move(byIndex);
        filed.byIndex = true;
    }
    filed.records[RecordIndex(record)] = record;
}

Bytes FakeDrive::Record(uint16_t table, uint16_t index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The index is passed the way a request carries it, low byte first: 300 becomes 0x2C, 0x01. A
    // table still filed by selector looks at the first byte alone and would search for 44.
    const Bytes* record = FindRecord(table, {static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8)});
    return record ? *record : Bytes();
}

void FakeDrive::SetWriteProtected(uint16_t table, uint16_t index, bool writeProtected)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (writeProtected)
        m_writeProtected.insert({table, index});
    else
        m_writeProtected.erase({table, index});
}

void FakeDrive::SetStrict(bool strict)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strict = strict;
}

// A stored zero means no error of its own: both places that look the code up test for it.
void FakeDrive::SetMissingRecordError(uint16_t table, uint8_t deviceCode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_missingRecordErrors[table] = deviceCode;
}

void FakeDrive::SetTableWriteError(uint16_t table, uint8_t code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Zero has to remove the entry rather than be stored, because WriteRefusal returns what it
    // finds here ahead of its other checks; a stored zero would accept writes that strict mode
    // refuses.
    if (code == 0)
        m_tableWriteErrors.erase(table);
    else
        m_tableWriteErrors[table] = code;
}

void FakeDrive::SetTableReadError(uint16_t table, uint8_t deviceCode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tableReadErrors[table] = deviceCode;
}

// A write to a read-only kind still gets a normal reply, but its bytes are dropped, so the host
// notices only when it reads back. The kind is matched as requests carry it, with its value in the
// top two bits.
void FakeDrive::SetPageKindReadOnly(uint8_t kind, bool readOnly)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (readOnly)
        m_readOnlyPageKinds.insert(kind);
    else
        m_readOnlyPageKinds.erase(kind);
}

void FakeDrive::SetPage(uint8_t kind, uint32_t address, const Bytes& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    WriteMemory(kind, address, bytes);
}

namespace {

// Puts the least significant byte first whatever the computer's own byte order: 0x12345678 becomes
// 78 56 34 12.
Bytes WordBytes(const std::vector<uint32_t>& words)
{
    Bytes bytes;
    for (uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(word >> shift));
    return bytes;
}

} // namespace

// Status and settings are kept apart although a read returns them joined, status first. A write
// from the host replaces the settings alone, and the status changes through
// SetInternalScopeStatus.
void FakeDrive::SetInternalScope(uint16_t table, const std::vector<uint32_t>& status,
                                 const std::vector<uint32_t>& settings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_internalScopeTable = table;
    m_internalScopeStatus = WordBytes(status);
    m_tables[table] = WordBytes(settings);
}

void FakeDrive::SetInternalScopeStatus(const std::vector<uint32_t>& status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_internalScopeStatus = WordBytes(status);
}

std::vector<uint32_t> FakeDrive::InternalScopeSettings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<uint32_t> words;
    // A negative table number means that no internal scope was set up; the result is then empty.
    const auto found = m_internalScopeTable < 0 ? m_tables.end() : m_tables.find(static_cast<uint16_t>(m_internalScopeTable));
    if (found == m_tables.end())
        return words;
    const Bytes& bytes = found->second;
    // Undoes WordBytes; one to three bytes left over at the end are ignored.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        words.push_back(static_cast<uint32_t>(bytes[i]) | static_cast<uint32_t>(bytes[i + 1]) << 8 |
                        static_cast<uint32_t>(bytes[i + 2]) << 16 | static_cast<uint32_t>(bytes[i + 3]) << 24);
    return words;
}

// Lays the buffers end to end without gaps: with 100 floats in the first one, the second begins at
// base + 400.
void FakeDrive::SetInternalScopeMemory(uint32_t base, const std::vector<std::vector<float>>& buffers)
{
    std::vector<uint32_t> words;
    for (const std::vector<float>& buffer : buffers)
        for (float value : buffer) {
            uint32_t word;
            // Copies the float's bit pattern; a cast would convert the value to a whole number
            // instead.
            std::memcpy(&word, &value, sizeof word);
            words.push_back(word);
        }
    std::lock_guard<std::mutex> lock(m_mutex);
    WriteMemory(kScopeMemoryPageKind, base, WordBytes(words));
}

Bytes FakeDrive::Page(uint8_t kind, uint32_t address, size_t count) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return ReadMemory(kind, address, count);
}

void FakeDrive::SetIdentification(const Bytes& identification)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_identification = identification;
}

void FakeDrive::SetPassphrase(const std::string& passphrase)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_passphrase = passphrase;
}

void FakeDrive::SetLoginRequired(bool required)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loginRequired = required;
}

bool FakeDrive::LoggedIn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loggedIn;
}

// Forgets the login and fills the remote control tables with zeros in place, so they keep their
// size and strict mode still accepts writes of that size. Tables that are not held stay absent,
// and parameters, memory, boot state and queued replies are untouched.
void FakeDrive::PowerCycle()
{
    // The set point (108), the stimulations (153-155) and the remote word (186).
    static constexpr uint16_t kRemoteControlTables[] = {108, 153, 154, 155, 186};
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loggedIn = false;
    for (uint16_t table : kRemoteControlTables) {
        const auto held = m_tables.find(table);
        if (held != m_tables.end())
            std::fill(held->second.begin(), held->second.end(), uint8_t{0});
    }
}

namespace {

// Where a rule stands among the others: the narrower it selects, the earlier it is asked.
int Rank(const FaultMatch& match)
{
    if (match.selector >= 0)
        return 0;
    if (match.command >= 0)
        return 1;
    if (match.flash)
        return 2;
    if (match.bootMode)
        return 3;
    return match == FaultMatch {} ? 5 : 4;
}

} // namespace

void FakeDrive::AddFault(const FaultRule& rule)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A new rule also ends a silence still running from an earlier one, even if it matches
    // different requests.
    m_silentUntilUs = 0;
    const auto same = std::find_if(m_faultRules.begin(), m_faultRules.end(),
                                   [&](const FaultRule& other) { return other.match == rule.match; });
    // A rule with the same match is replaced where it stands, which also starts its skip and count
    // afresh.
    if (same != m_faultRules.end()) {
        *same = rule;
        return;
    }
    // Goes in front of the first rule with a higher rank and so behind its equals: a command rule
    // of rank 1 added to ranks 0, 1 and 5 lands before the 5. TakeFault relies on this order, as
    // it uses the first rule that fits.
    const auto after = std::find_if(m_faultRules.begin(), m_faultRules.end(),
                                    [&](const FaultRule& other) { return Rank(other.match) > Rank(rule.match); });
    m_faultRules.insert(after, rule);
}

void FakeDrive::ClearFaults()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faultRules.clear();
    m_silentUntilUs = 0;
}

void FakeDrive::SetFault(const FaultSetting& fault)
{
    AddFault({FaultMatch {}, fault, 0});
}

void FakeDrive::SetFlashFault(const FaultSetting& fault, int skip)
{
    FaultMatch flash;
    flash.flash = true;
    AddFault({flash, fault, skip});
}

void FakeDrive::SetBootLoader(bool present)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hasBootLoader = present;
}

// Switching on also gives the drive a boot loader, which switching off does not take away. The
// state then reads as awaiting an update at once, yet flash writes in boot mode stay refused until
// the host sends the start command. It also brings back a drive that is stuck in its restart.
void FakeDrive::SetBootMode(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hasBootLoader = m_hasBootLoader || on;
    m_bootMode = on;
    m_flashOpen = false;
    m_updateStarted = on;
    m_restarting = false;
}

void FakeDrive::SetBootFault(const FaultSetting& fault, int skip)
{
    FaultMatch boot;
    boot.bootMode = true;
    AddFault({boot, fault, skip});
}

void FakeDrive::ReleaseHeldReplies()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int64_t now = Now();
        for (Bytes& bytes : m_held)
            m_outgoing.push_back({now, std::move(bytes), false, true});
        m_held.clear();
    }
    // Done after the lock is released, so that the woken worker can take the mutex at once. The
    // wake is needed because the worker may be sleeping without a time limit while its queue is
    // empty.
    Wake();
}

size_t FakeDrive::HeldReplies() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held.size();
}

size_t FakeDrive::ExchangeCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_exchanges.size();
}

// Both a half-received frame and a queued reply count as work. Held replies do not, since they
// wait for ReleaseHeldReplies and not for time.
bool FakeDrive::Idle() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_inProcess)
        return m_pending.empty() && m_outgoing.empty();
    // In the same process what is due has reached the host's side of the line,
    // as a line's worker would have written it there by now.
    const int64_t now = Now();
    return m_pending.empty() &&
           std::none_of(m_outgoing.begin(), m_outgoing.end(), [now](const Outgoing& out) { return out.dueUs > now; });
}

void FakeDrive::SetBootLoaderComesUp(bool comesUp)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bootLoaderComesUp = comesUp;
}

void FakeDrive::SetRecordReadFault(uint16_t table, uint8_t selector, const FaultSetting& fault)
{
    FaultMatch read;
    read.operation = FaultMatch::Operation::Read;
    read.table = table;
    read.selector = selector;
    AddFault({read, fault, 0});
}

void FakeDrive::SetCommandFault(uint8_t command, const FaultSetting& fault, int skip)
{
    FaultMatch byCommand;
    byCommand.command = command;
    AddFault({byCommand, fault, skip});
}

FakeDrive::FirmwareState FakeDrive::GetFirmwareState() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Asked first because a restart that does not come up sets m_bootMode as well.
    if (m_restarting)
        return FirmwareState::Restarting;
    if (!m_bootMode)
        return FirmwareState::Running;
    return m_updateStarted ? FirmwareState::AwaitingUpdate : FirmwareState::BootLoader;
}

int FakeDrive::Restarts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_restarts;
}

bool FakeDrive::InBootMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bootMode;
}

void FakeDrive::SetPacing(int baudRate, int turnaroundUs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_baudRate = baudRate;
    m_turnaroundUs = turnaroundUs;
}

Bytes FakeDrive::ReceivedBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

std::vector<Frame> FakeDrive::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<LoggedExchange> FakeDrive::DecodedExchanges() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_exchanges;
}

// A start beyond the end is clamped and gives an empty list, so a count from ExchangeCount can
// still be passed after the log was cleared.
std::vector<LoggedExchange> FakeDrive::DecodedExchangesSince(size_t first) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::vector<LoggedExchange>(m_exchanges.begin() + static_cast<long>(std::min(first, m_exchanges.size())),
                                       m_exchanges.end());
}

std::vector<std::string> FakeDrive::DecodedLog() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> lines;
    for (const LoggedExchange& exchange : m_exchanges)
        lines.push_back(exchange.Line());
    return lines;
}

// Opens the new file before closing the old one, so a path that cannot be opened leaves the
// current log running. An existing file is emptied.
bool FakeDrive::SetLogFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_logFile)
        std::fclose(m_logFile);
    m_logFile = file;
    return true;
}

void FakeDrive::Log(const RequestView& request, const std::string& reply)
{
    m_exchanges.push_back({request, reply});
    if (m_logFile) {
        std::fprintf(m_logFile, "%s\n", m_exchanges.back().Line().c_str());
        // Flushed line by line, so the file is complete up to the last exchange even if the
        // process ends abruptly.
        std::fflush(m_logFile);
    }
}

void FakeDrive::ClearLog()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.clear();
    m_requests.clear();
    m_exchanges.clear();
    m_replyTimings.clear();
}

std::vector<FakeDrive::ReplyTiming> FakeDrive::ReplyTimings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_replyTimings;
}

int FakeDrive::RepliesSent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_repliesSent;
}

size_t FakeDrive::BytesSent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytesSent;
}

// The count is a running total that ClearLog does not reset, unlike the list WaitForRequests looks
// at. Passing RepliesSent() + 1 waits for the next reply.
bool FakeDrive::WaitForReplies(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_repliesSent >= count; });
}

bool FakeDrive::WaitForRequests(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_requests.size() >= count; });
}

int FakeDrive::LineBaudRate() const
{
    if (m_inProcess) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lineBaudRate;
    }
    // The qualified name picks the free function; without it the lookup would stop at this member.
    // HearsLine has to do the same, for it runs with the mutex held.
    return fakedrive::LineBaudRate(m_slaveKeeper);
}

// The drive's own slave descriptor shares its input queue with the host's, so the number of
// waiting bytes can be asked without consuming them. Nothing signals their arrival, hence the look
// every millisecond. It looks at least once even with a timeout of zero, and without a
// pseudo-terminal it returns false when the time is up.
bool FakeDrive::WaitUntilHostCanRead(int timeoutMs) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        int queued = 0;
        if (m_slaveKeeper >= 0 && ioctl(m_slaveKeeper, FIONREAD, &queued) == 0 && queued > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

int FakeDrive::ConnectionFd() const
{
    return m_master >= 0 ? m_master : m_client;
}

// Returns -1 for an empty queue, which Run turns into a wait without limit; an overdue entry gives
// 0, not a negative number.
int64_t FakeDrive::MicrosecondsToNextReply() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int64_t waitUs = -1;
    const int64_t now = Now();
    for (const Outgoing& out : m_outgoing) {
        const int64_t left = std::max<int64_t>(out.dueUs - now, 0);
        waitUs = waitUs < 0 ? left : std::min(waitUs, left);
    }
    return waitUs;
}

void FakeDrive::AcceptClient()
{
    m_client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    const int on = 1;
    // Without this, the kernel may hold back a small reply to join it with later data, which would
    // spoil timing and split replies.
    setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard<std::mutex> lock(m_mutex);
    // A new client must not inherit the login or the half-received frame of the one before.
    m_loggedIn = false;
    m_pending.clear();
}

void FakeDrive::Run()
{
    // Wake from timed sleeps on time rather than up to the default 50 us late.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    while (!m_stop) {
        // With neither a terminal nor a client the second descriptor is the listener. While a
        // client is connected the listener is not watched, so further clients wait in its backlog.
        pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {ConnectionFd() >= 0 ? ConnectionFd() : m_listener, POLLIN, 0}};
        const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
        // Paced replies must leave on time, like a UART's last bit: sleep until
        // shortly before, then keep polling without sleeping, since a thread woken
        // from a timed sleep may still run some tens of microseconds late.
        int64_t waitUs = MicrosecondsToNextReply();
        // A reply due in 1500 us gives a sleep of 1300 us; from 200 us on the wait is 0, and the
        // loop spins until the reply is due.
        if (waitUs > 0)
            waitUs = waitUs > kPunctualWindowUs ? waitUs - kPunctualWindowUs : 0;
        const timespec wait {static_cast<time_t>(waitUs / 1000000), static_cast<long>(waitUs % 1000000) * 1000};
        ppoll(fds, count, waitUs < 0 ? nullptr : &wait, nullptr);
        if (fds[0].revents & POLLIN) {
            char drained[64];
            // The pipe is emptied completely, since a single byte left in it would make every
            // later poll return at once.
            while (read(m_wake[0], drained, sizeof drained) > 0) {
            }
        }
        if (count > 1 && fds[1].revents) {
            if (fds[1].fd == m_listener)
                AcceptClient();
            else
                ReadInput(fds[1].fd);
        }
        // Runs after every wake-up, whatever its cause; entries that are not due stay queued, and
        // the next round works out the wait again.
        SendDue();
    }
}

void FakeDrive::ReadInput(int fd)
{
    uint8_t buffer[512];
    const ssize_t got = m_master >= 0 ? read(fd, buffer, sizeof buffer)
                                      : recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) {
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            // A pseudo-terminal master reads EIO while no slave is open; a TCP peer left.
            if (m_client >= 0)
                CloseConnection();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return;
    }
    std::vector<std::pair<Bytes, int64_t>> frames;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        frames = TakeFrames(buffer, static_cast<size_t>(got), Now());
    }
    for (const auto& [stuffed, firstUs] : frames)
        HandleFrame(stuffed, firstUs);
}

// Cuts the byte stream at zero bytes and returns the frames without them. An unfinished frame
// stays in m_pending for the next call, so a request may arrive in pieces. The time noted with a
// frame is that of the chunk holding its first byte, which is where Schedule starts its pacing.
// The caller holds the lock.
std::vector<std::pair<Bytes, int64_t>> FakeDrive::TakeFrames(const uint8_t* bytes, size_t count, int64_t now)
{
    std::vector<std::pair<Bytes, int64_t>> frames;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t byte = bytes[i];
        m_log.push_back(byte);
        if (m_pending.empty())
            m_pendingFirstUs = now;
        if (byte != 0) {
            m_pending.push_back(byte);
            continue;
        }
        frames.emplace_back(m_pending, m_pendingFirstUs);
        m_pending.clear();
    }
    return frames;
}

void FakeDrive::HandleFrame(const Bytes& stuffed, int64_t firstByteUs)
{
    const std::optional<Frame> request = DecodeFrame(stuffed);
    if (!request || request->IsReply())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded before the address and silence checks, so Requests and WaitForRequests also see
    // requests that get no answer.
    m_requests.push_back(*request);
    m_changed.notify_all();
    const RequestView view = ViewRequest(*request);
    if (!AddressedToMe(*request))
        return Log(view, "not for this drive's address");
    if (Now() < m_silentUntilUs)
        return Log(view, "unanswered, the link is silent");
    if (!HearsLine())
        return Log(view, m_restarting ? "unanswered, restarting" : "unanswered, the boot loader hears 115200 baud only");
    // Picked before Answer runs, because answering a reboot or start command changes the mode; the
    // rule must see the mode in which the request was heard. With faults other than a device error
    // the request is still carried out, so a write takes effect even when its reply is lost.
    const FaultSetting fault = TakeFault(*request, view, m_bootMode);
    // A refusal is the drive's own answer: it carries nothing of the request out.
    const Frame reply = fault.kind == Fault::DeviceError ? DeviceErrorReply(*request, static_cast<uint8_t>(fault.value))
                                                         : Answer(*request);
    Log(view, ReplyText(fault, reply));
    // The added one is the zero byte that ended the request on the line and that TakeFrames took
    // off.
    Schedule(fault, reply, firstByteUs, stuffed.size() + 1);
}

bool FakeDrive::HearsLine() const
{
    if (m_restarting)
        return false;
    const int rate = m_inProcess ? m_lineBaudRate : fakedrive::LineBaudRate(m_slaveKeeper);
    return !m_bootMode || rate == kBootBaudRate;
}

void FakeDrive::TakeCommand(const Bytes& payload)
{
    if (payload.size() != 1)
        return;
    // Counted before the test for a boot loader: a drive without one notes the restart and goes on
    // running its firmware.
    if (payload[0] == kCommandReboot)
        ++m_restarts;
    if (!m_hasBootLoader)
        return;
    switch (payload[0]) {
    case kCommandReboot:
        m_bootMode = true;
        m_flashOpen = false;
        m_loggedIn = false;
        // When the loader is set not to come up, the drive hears nothing from here on, so no
        // command from the host can end this state; SetBootMode does.
        m_restarting = !m_bootLoaderComesUp;
        break;
    case kCommandStartUpdate:
        // Opens the flash in boot mode alone. A start command sent to running firmware, when it is
        // not refused, leaves the flash shut and the update not started.
        m_flashOpen = m_bootMode;
        m_updateStarted = m_updateStarted || m_bootMode;
        break;
    case kCommandNormalMode:
        m_bootMode = false;
        m_flashOpen = false;
        m_updateStarted = false;
        break;
    default: break;
    }
}

// The drive may answer to several addresses, and the length given by the header has to agree as
// well as the bytes. Without a matching entry in the list the request stays unanswered.
bool FakeDrive::AddressedToMe(const Frame& request) const
{
    for (const Bytes& address : m_busAddresses) {
        if (AddressSize(request.AddressCode()) == address.size() && request.address == address)
            return true;
    }
    return false;
}

Frame FakeDrive::DeviceErrorReply(const Frame& request, uint8_t code) const
{
    Frame reply;
    // Sets the reply flag, keeps the request's address code in bits 5 and 6 and puts the error
    // command in the low five bits: address code 1 gives 0x80 | 0x20 | 0x1F = 0xBF.
    reply.header = static_cast<uint8_t>(0x80 | (request.AddressCode() << 5) | kErrorCommand);
    reply.address = request.address;
    reply.data = {0, code};
    return reply;
}

Frame FakeDrive::Answer(const Frame& request)
{
    const uint8_t command = request.Command();
    if (command == 2 || command == 3 || command == 6 || command == 7)
        return AnswerTable(request);
    if (IsPageCommand(command))
        return AnswerPage(request);
    return DeviceErrorReply(request, kDeviceCommandNotSupported);
}

// Table 0 is served before the login check, since otherwise nobody could log in. For reads of
// other tables the first source that applies wins: a set read error, the internal scope, a record
// named by the payload, the scripted replies, and last the stored contents.
Frame FakeDrive::AnswerTable(const Frame& request)
{
    Frame reply {static_cast<uint8_t>(request.header | 0x80), request.address, {}};
    const uint8_t command = request.Command();
    const Bytes& data = request.data;
    const size_t tableBytes = command >= 6 ? 2 : 1;
    if (data.size() < tableBytes)
        return DeviceErrorReply(request, kDeviceInvalidRequest);
    // A two-byte table number comes high byte first, so 0x01, 0x2C is table 300; record indexes in
    // the payload come low byte first.
    const uint16_t table = tableBytes == 2 ? static_cast<uint16_t>(data[0] << 8 | data[1]) : data[0];
    const Bytes payload(data.begin() + static_cast<long>(tableBytes), data.end());
    const bool write = (command & 1) != 0;
    if (table == 0 && write) {
        Bytes expected(m_passphrase.begin(), m_passphrase.end());
        expected.resize(kLoginFieldSize, 0);
        // Takes the result of the comparison either way, so a wrong passphrase also ends a login
        // that was in force.
        m_loggedIn = payload == expected;
        return m_loggedIn ? reply : DeviceErrorReply(request, kDeviceInvalidLogin);
    }
    if (table == 0) {
        reply.data = m_identification;
        return reply;
    }
    if (m_loginRequired && !m_loggedIn)
        return DeviceErrorReply(request, kDeviceLoginRequired);
    if (write) {
        // All checks come before the first store, so a refused write leaves tables, records and
        // mode as they were.
        if (const uint8_t refusal = WriteRefusal(table, payload))
            return DeviceErrorReply(request, refusal);
        m_tables[table] = payload;
        StoreWrittenRecord(table, payload);
        if (table == kCommandTable)
            TakeCommand(payload);
        return reply;
    }
    if (const auto error = m_tableReadErrors.find(table); error != m_tableReadErrors.end() && error->second != 0)
        return DeviceErrorReply(request, error->second);
    if (table == m_internalScopeTable) {
        reply.data = m_internalScopeStatus;
        const Bytes& settings = m_tables[table];
        reply.data.insert(reply.data.end(), settings.begin(), settings.end());
        return reply;
    }
    // When the record is not found and no error code is set for the table, the read goes on to the
    // scripted replies and the stored contents.
    if (m_tableRecords.count(table) != 0 && !payload.empty()) {
        if (const Bytes* record = FindRecord(table, payload)) {
            reply.data = *record;
            return reply;
        }
        if (const auto missing = m_missingRecordErrors.find(table);
            missing != m_missingRecordErrors.end() && missing->second != 0)
            return DeviceErrorReply(request, missing->second);
    }
    auto& reads = m_tableReads[table];
    if (!reads.empty()) {
        reply.data = reads.front();
        // The last scripted reply is kept, so it answers all further reads.
        if (reads.size() > 1)
            reads.pop_front();
        return reply;
    }
    const auto found = m_tables.find(table);
    if (found == m_tables.end())
        return DeviceErrorReply(request, kDeviceAddressNotAccessible);
    reply.data = table == m_scopeSelectionTable ? SelectedValues(found->second) : found->second;
    return reply;
}

// One word per selected table, in the order selected; the selection ends at
// its first 0.
Bytes FakeDrive::SelectedValues(const Bytes& selection) const
{
    Bytes values;
    for (const uint8_t entry : selection) {
        if (entry == 0)
            break;
        const auto held = m_tables.find(entry);
        Bytes word = held == m_tables.end() ? Bytes() : held->second;
        // Brings each value to four bytes: a shorter one is filled with zeros, a longer one is
        // cut, and a table that is not held reads as 0. A selection of 5, 9, 0 with table 9 absent
        // gives eight bytes, the last four zero.
        word.resize(4, 0);
        values.insert(values.end(), word.begin(), word.end());
    }
    return values;
}

uint8_t FakeDrive::ScopeSelectionRefusal(const Bytes& payload) const
{
    if (!m_strict)
        return 0;
    if (payload.size() != kScopeSelectionBytes)
        return kDeviceWrongWriteSize;
    // Entries after the first zero are not checked, since SelectedValues does not read them
    // either.
    for (const uint8_t entry : payload) {
        if (entry == 0)
            break;
        if (m_tables.count(entry) == 0)
            return kDeviceAddressNotAccessible;
    }
    return 0;
}

const Bytes* FakeDrive::FindRecord(uint16_t table, const Bytes& selector) const
{
    const auto filed = m_tableRecords.find(table);
    if (filed == m_tableRecords.end() || selector.empty())
        return nullptr;
    // An index needs two selector bytes. With one byte, its value is used as the key even in a
    // table filed by index, which reaches indexes 0 to 255.
    const bool byIndex = filed->second.byIndex && selector.size() >= 2;
    const auto record = filed->second.records.find(byIndex ? RecordIndex(selector) : selector[0]);
    return record == filed->second.records.end() ? nullptr : &record->second;
}

// A table of records keeps the written record under its selector, so that a
// later read of it answers what was written; records filed by index keep the
// record alone, without the writer's access byte.
void FakeDrive::StoreWrittenRecord(uint16_t table, const Bytes& payload)
{
    const auto filed = m_tableRecords.find(table);
    if (filed == m_tableRecords.end() || payload.empty())
        return;
    RecordTable& records = filed->second;
    if (!records.byIndex) {
        // Replaces a record that exists but does not create one; a write with an unknown selector
        // ends up in the table's contents alone.
        if (records.records.count(payload[0]) != 0)
            records.records[payload[0]] = payload;
        return;
    }
    const auto stored = records.records.find(RecordIndex(payload));
    if (payload.size() >= kRecordSize && stored != records.records.end())
        stored->second.assign(payload.begin(), payload.begin() + static_cast<long>(kRecordSize));
}

// Returns 0 to accept the write and a device error code otherwise. A code set by
// SetTableWriteError comes before all other rules. An ordinary table is checked in strict mode
// alone, where it must exist and keep its size.
uint8_t FakeDrive::WriteRefusal(uint16_t table, const Bytes& payload) const
{
    if (const auto refused = m_tableWriteErrors.find(table); refused != m_tableWriteErrors.end())
        return refused->second;
    if (IsRecordTable(table))
        return RecordWriteRefusal(table, payload);
    if (table == kCommandTable)
        return payload.size() == 1 ? CommandRefusal(payload[0]) : (m_strict ? kDeviceWrongWriteSize : 0);
    if (table == m_scopeSelectionTable)
        return ScopeSelectionRefusal(payload);
    if (!m_strict)
        return 0;
    const auto held = m_tables.find(table);
    if (held == m_tables.end())
        return kDeviceAddressNotAccessible;
    return held->second.size() == payload.size() ? 0 : kDeviceWrongWriteSize;
}

uint8_t FakeDrive::RecordWriteRefusal(uint16_t table, const Bytes& payload) const
{
    const size_t writeSize = table == kParameterTable ? kParameterWriteSize : kRecordSize;
    if (payload.size() != writeSize)
        return m_strict ? kDeviceWrongWriteSize : 0;
    const uint16_t index = RecordIndex(payload);
    // Write protection holds whether or not the drive is strict; the comparison with the stored
    // limits below needs strict mode.
    if (m_writeProtected.count({table, index}) != 0)
        return kDeviceWriteProtected;
    if (!m_strict)
        return 0;
    const Bytes* stored = FindRecord(table, {static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8)});
    if (stored == nullptr || stored->size() < kRecordSize)
        return MissingRecordCode(table);
    return WithinStoredLimits(table, *stored, payload) ? 0 : kDeviceInvalidRequest;
}

uint8_t FakeDrive::MissingRecordCode(uint16_t table) const
{
    const auto missing = m_missingRecordErrors.find(table);
    return missing != m_missingRecordErrors.end() && missing->second != 0 ? missing->second
                                                                          : kDeviceAddressNotAccessible;
}

// The drive enters its boot loader only through a restart; a start of the
// update anywhere else would leave a drive that runs its firmware claiming to
// wait for one.
uint8_t FakeDrive::CommandRefusal(uint8_t command) const
{
    return m_strict && command == kCommandStartUpdate && !m_bootMode ? kDeviceCannotChangeMode : 0;
}

// The data holds the address, high byte first, then one byte of kind and count, then the bytes to
// write. Command 5 with 12 34 83 addresses 0x1234 in kind 0x80 with a count of 3 + 1 = 4, so the
// data must be 2 + 1 + 4 = 7 bytes long.
Frame FakeDrive::AnswerPage(const Frame& request)
{
    Frame reply {static_cast<uint8_t>(request.header | 0x80), request.address, {}};
    const uint8_t command = request.Command();
    const Bytes& data = request.data;
    const size_t addressBytes = static_cast<size_t>((command >> 2) & 3) + 1;
    if (data.size() < addressBytes + 1)
        return DeviceErrorReply(request, kDeviceInvalidRequest);
    if (m_loginRequired && !m_loggedIn)
        return DeviceErrorReply(request, kDeviceLoginRequired);
    uint32_t address = 0;
    for (size_t i = 0; i < addressBytes; ++i)
        address = address << 8 | data[i];
    const uint8_t kind = data[addressBytes] & 0xC0;
    const size_t count = static_cast<size_t>(data[addressBytes] & 0x3F) + 1;
    if ((command & 1) == 0) {
        reply.data = ReadMemory(kind, address, count);
        return reply;
    }
    if (data.size() != addressBytes + 1 + count)
        return DeviceErrorReply(request, kDeviceWrongWriteSize);
    // In boot mode the flash stays shut until the start command. While the firmware runs, this
    // check does not apply.
    if (m_bootMode && kind == kFlashPageKind && !m_flashOpen)
        return DeviceErrorReply(request, kDeviceAddressNotAccessible);
    if (m_readOnlyPageKinds.count(kind) == 0)
        WriteMemory(kind, address, Bytes(data.begin() + static_cast<long>(addressBytes + 1), data.end()));
    return reply;
}

Bytes FakeDrive::ReadMemory(uint8_t kind, uint32_t address, size_t count) const
{
    Bytes bytes;
    bytes.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t at = address + static_cast<uint32_t>(i);
        // The block is looked up for every byte, because a range may cross from one block into the
        // next; subtracting the remainder gives the block's first address. Memory without a block
        // reads as 0.
        const auto found = m_memory.find(MemoryKey(kind, at - at % kMemoryBlockBytes));
        bytes.push_back(found == m_memory.end() ? 0 : found->second->bytes[at % kMemoryBlockBytes]);
    }
    return bytes;
}

std::map<uint32_t, uint8_t> FakeDrive::WrittenMemory(uint8_t kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::map<uint32_t, uint8_t> bytes;
    // Starts at the kind's lowest key and stops at the first key of another kind. The written
    // marks tell a byte that was written as 0 from one that was not touched, which ReadMemory
    // cannot show.
    for (auto at = m_memory.lower_bound(MemoryKey(kind, 0)); at != m_memory.end() && (at->first >> 32) == kind; ++at)
        for (uint32_t i = 0; i < kMemoryBlockBytes; ++i)
            if (at->second->written[i])
                bytes.emplace(static_cast<uint32_t>(at->first) + i, at->second->bytes[i]);
    return bytes;
}

void FakeDrive::WriteMemory(uint8_t kind, uint32_t address, const Bytes& bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint32_t at = address + static_cast<uint32_t>(i);
        std::unique_ptr<MemoryBlock>& block = m_memory[MemoryKey(kind, at - at % kMemoryBlockBytes)];
        if (!block)
            block = std::make_unique<MemoryBlock>();
        block->bytes[at % kMemoryBlockBytes] = bytes[i];
        block->written[at % kMemoryBlockBytes] = true;
    }
}

namespace {

bool OperationMatches(FaultMatch::Operation operation, RequestView::Kind kind)
{
    using Kind = RequestView::Kind;
    switch (operation) {
    case FaultMatch::Operation::Any: return true;
    case FaultMatch::Operation::Read: return kind == Kind::Read;
    // A write rule covers commands and logins too, as both travel as table writes.
    case FaultMatch::Operation::Write: return kind == Kind::Write || kind == Kind::Command || kind == Kind::Login;
    case FaultMatch::Operation::Page: return kind == Kind::PageRead || kind == Kind::PageWrite;
    }
    return false;
}

// A negative field leaves that property open, and whatever is set must hold together. The flash
// and boot mode flags narrow the match when true and ask nothing when false.
bool Selects(const FaultMatch& match, const Frame& request, const RequestView& view, bool heardInBootMode)
{
    return OperationMatches(match.operation, view.kind) && (match.table < 0 || match.table == view.table) &&
           (match.index < 0 || match.index == view.index) && (match.selector < 0 || match.selector == view.selector) &&
           (match.command < 0 || match.command == view.command) &&
           (!match.flash || IsFlashRequest(request)) && (!match.bootMode || heardInBootMode);
}

} // namespace

// Returns the first rule that fits and still has something to do. A count of 0 is used up, while a
// negative one is not counted down and so has no end. With skip 2 and count 1, the first two
// matching requests pass, the third gets the fault and later ones pass again.
FaultSetting FakeDrive::TakeFault(const Frame& request, const RequestView& view, bool heardInBootMode)
{
    for (FaultRule& rule : m_faultRules) {
        FaultSetting& fault = rule.fault;
        if (fault.kind == Fault::None || fault.count == 0 || !Selects(rule.match, request, view, heardInBootMode))
            continue;
        if (rule.skip > 0) {
            --rule.skip;
            // A rule that is still skipping does not end the search, so a wider rule behind it may
            // act on the same request.
            continue;
        }
        if (fault.count > 0)
            --fault.count;
        return fault;
    }
    return {};
}

void FakeDrive::DistortFrame(const FaultSetting& fault, Frame& reply) const
{
    switch (fault.kind) {
    case Fault::WrongAddress:
        if (!reply.address.empty())
            reply.address.back() ^= 0xFF;
        break;
    case Fault::WrongAddressLength: {
        // Moves on to the next address code, from 3 back to 0, and resizes the address to suit.
        // The frame therefore stays well formed, and nothing but the address length disagrees with
        // the request.
        const int code = (reply.AddressCode() + 1) & 3;
        reply.header = static_cast<uint8_t>((reply.header & 0x9F) | (code << 5));
        reply.address.resize(AddressSize(code), 0x5A);
        break;
    }
    case Fault::ReplyFlagClear: reply.header &= 0x7F; break;
    default: break;
    }
}

Bytes FakeDrive::DistortedWire(Fault fault, const Frame& reply) const
{
    Bytes raw = RawFrame(reply);
    // The checksum is the last raw byte. It is changed before the wire form is made, so the frame
    // still unpacks properly and fails at the sum alone.
    if (fault == Fault::BadChecksum)
        raw.back() = static_cast<uint8_t>(raw.back() + 1);
    if (fault == Fault::ShortFrame) {
        // Header and all but the last address byte, with a checksum that adds up.
        // A reply without address announces one address byte and ends before it,
        // so that the frame still ends inside its address.
        raw.resize(reply.address.size());
        if (reply.address.empty())
            raw.push_back(static_cast<uint8_t>((reply.header & 0x9F) | (1 << 5)));
        unsigned sum = 0;
        for (uint8_t byte : raw)
            sum += byte;
        // Makes all bytes add up to a multiple of 256: a sum of 0x1A3 needs 0x100 - 0xA3 = 0x5D.
        raw.push_back(static_cast<uint8_t>(0x100 - (sum & 0xFF)));
    }
    Bytes wire = WireForm(raw);
    if (fault == Fault::DroppedBytes)
        wire.erase(wire.begin() + static_cast<long>(wire.size() / 2));
    Bytes before;
    // The filler holds no zero, so a receiver that cuts at zeros has to take in all 300 bytes
    // before it can find the end of a frame.
    if (fault == Fault::OversizeFrame)
        before.assign(kOversizeBytes, 0x55);
    // The zeros on both sides make the stray byte a frame of its own, which leaves the reply after
    // it whole.
    if (fault == Fault::LeadingNoise)
        before = {0x00, 0x13, 0x00};
    if (fault == Fault::CoalescedReply)
        before = wire;
    before.insert(before.end(), wire.begin(), wire.end());
    return before;
}

void FakeDrive::Schedule(const FaultSetting& setting, Frame reply, int64_t firstByteUs, size_t requestWireBytes)
{
    const Fault fault = setting.kind;
    if (fault == Fault::NoReply)
        return;
    if (fault == Fault::Silence) {
        // The request that sets off the silence goes unanswered too. The value is in milliseconds,
        // and HandleFrame drops requests until the time has passed.
        m_silentUntilUs = Now() + int64_t {setting.value} * 1000;
        return;
    }
    DistortFrame(setting, reply);
    const Bytes bytes = DistortedWire(fault, reply);
    if (fault == Fault::Held) {
        m_held.push_back(bytes);
        m_changed.notify_all();
        return;
    }

    // With pacing the last byte leaves when a line at that rate would have carried
    // the whole request and reply; replies never overtake each other.
    int64_t dueUs = Now();
    // A byte takes ten bit times on the line: a start bit, eight data bits and a stop bit. At
    // 115200 baud that is 86 us, rounded down.
    const int64_t byteUs = m_baudRate > 0 ? 10 * 1000000 / m_baudRate : 0;
    // Raises the thread that runs this, once. That is the worker except in process, where it would
    // be the caller's own thread and must be left alone.
    if (byteUs > 0 && !m_punctual && !m_inProcess) {
        RunPunctually();
        m_punctual = true;
    }
    // At 9600 baud a request of 10 bytes and a reply of 14 put the end 24 * 10 * 1000000 / 9600 =
    // 25000 us after the request's first byte, plus the turnaround. Multiplying first avoids
    // adding up the rounding of byteUs over all bytes.
    if (m_baudRate > 0)
        dueUs = firstByteUs + static_cast<int64_t>(requestWireBytes + bytes.size()) * 10 * 1000000 / m_baudRate
                + m_turnaroundUs;
    if (fault == Fault::LateReply)
        dueUs += int64_t {setting.value} * 1000;
    // A reply that was delayed moves the ones after it back, so that they do not become due before
    // it.
    dueUs = std::max(dueUs, m_lastDueUs);
    m_lastDueUs = dueUs;

    if (fault == Fault::PeerClose) {
        m_outgoing.push_back({dueUs, {}, true, false});
        return;
    }
    if (fault == Fault::SplitReply) {
        const auto half = bytes.begin() + static_cast<long>(bytes.size() / 2);
        m_outgoing.push_back({dueUs, Bytes(bytes.begin(), half), false, false});
        // The second half alone counts as a reply, so WaitForReplies sees one reply and returns
        // when the whole of it is out.
        m_outgoing.push_back({dueUs + int64_t {setting.value} * 1000, Bytes(half, bytes.end()), false, true});
        return;
    }
    if (byteUs > 0 && m_master >= 0 && bytes.size() > kPacedTailBytes) {
        // A serial line delivers a reply while it is being sent: all but its tail
        // arrive first, the tail when the last bit is through.
        const auto tail = bytes.end() - static_cast<long>(kPacedTailBytes);
        // At 115200 baud the first part leaves 4 * 86 = 344 us before the tail. The tail alone
        // carries the request's time, which gives one timing per reply, measured at its end.
        m_outgoing.push_back({dueUs - static_cast<int64_t>(kPacedTailBytes) * byteUs, Bytes(bytes.begin(), tail), false, false});
        m_outgoing.push_back({dueUs, Bytes(tail, bytes.end()), false, true, firstByteUs});
        return;
    }
    // Without pacing the request time is 0, which tells NoteSent to record no timing.
    m_outgoing.push_back({dueUs, bytes, false, true, m_baudRate > 0 ? firstByteUs : 0});
}

// Takes the due entries out under the lock and writes them without it, because WriteAll may wait
// up to a second and would otherwise block every other call on the drive meanwhile.
void FakeDrive::SendDue()
{
    std::vector<Outgoing> due;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int64_t now = Now();
        for (auto it = m_outgoing.begin(); it != m_outgoing.end();) {
            if (it->dueUs <= now) {
                due.push_back(std::move(*it));
                it = m_outgoing.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const Outgoing& out : due) {
        if (out.closeAfter) {
            CloseConnection();
            continue;
        }
        const int fd = ConnectionFd();
        if (fd >= 0)
            WriteAll(fd, out.bytes, m_client >= 0);
        const int64_t sentUs = Now();
        std::lock_guard<std::mutex> lock(m_mutex);
        NoteSent(out, sentUs);
    }
}

// The caller holds the lock. An entry without a request time adds no timing, and one not marked as
// a reply adds its bytes but wakes no waiter.
void FakeDrive::NoteSent(const Outgoing& out, int64_t sentUs)
{
    m_bytesSent += out.bytes.size();
    if (out.requestReadUs != 0)
        m_replyTimings.push_back({out.requestReadUs, out.dueUs, sentUs});
    if (out.countsAsReply) {
        ++m_repliesSent;
        m_changed.notify_all();
    }
}

void FakeDrive::CloseConnection()
{
    // A reference, so that the member itself becomes -1 below. For TCP this makes Run watch the
    // listener again and take the next client; for a pseudo-terminal the master is gone and the
    // host sees a hang-up.
    int& fd = m_client >= 0 ? m_client : m_master;
    if (fd >= 0)
        close(fd);
    fd = -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Half a request and unsent replies belong to the lost connection and must not reach the next
    // one.
    m_pending.clear();
    m_outgoing.clear();
    m_loggedIn = false;
}

} // namespace fakedrive
