/*
 * Runs request and reply exchanges with a drive over a serial port, a TCP socket or a substitute
 * ZspLine. Transact is the centre: it opens the port if automatic connect allows, drops stale
 * input, sends one frame and reads until a matching reply, an error or the deadline. Opening also
 * goes through Transact once when the drive's byte order must be found out. The open port, the
 * receive buffers and the peer-gone flag are shared members, and CloseTransport resets them
 * together. A transport must be set before Open can succeed.
 */
#include "zsp_rm/zsplink.h"

#include "zsp_rm/zspresult.h"
#include "zsp_rm/zspserialport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace {

// How long Open drops input that was waiting on a freshly opened serial port.
constexpr int64_t kOpenDrainLimitMs = 3000;
// Upper bound for establishing a TCP connection; the system's own limit is minutes.
constexpr int kConnectLimitMs = 3000;
// Upper bound for handing one frame to a serial line that does not take it at once.
constexpr int64_t kSerialWriteLimitMs = 1000;

// Microseconds of the monotonic clock, so that a time-out never ends early.
// (No std::chrono here: its templates would be instantiated in this library and
// exported beside its C functions.)
int64_t MonotonicUs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// A poll time-out that does not wake before the deadline (monotonic clock).
int MillisecondsUntil(int64_t deadlineUs)
{
    const int64_t left = deadlineUs - MonotonicUs();
    // Rounds up to whole milliseconds: 1500 us left gives 2. Rounding down would turn the last
    // fraction into a zero time-out and make the caller's loop spin.
    return left > 0 ? static_cast<int>((left + 999) / 1000) : 0;
}

bool WouldBlock(int error)
{
    // An interrupted call counts as "nothing yet", so a signal does not pass for a lost port.
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

} // namespace

ZspLink::ZspLink() = default;

ZspLink::~ZspLink()
{
    CloseTransport();
}

uint8_t ZspLink::SetSerial(int32_t comPort, int32_t baudRate, int32_t timeoutMs)
{
    SetAutoConnect(false);
    // Starts from a fresh settings object, and SetTransport replaces the stored one whole, so no
    // values of an earlier transport linger.
    ZspTransportSettings settings;
    settings.comPort = comPort;
    settings.baudRate = baudRate;
    settings.timeoutMs = timeoutMs;
    return SetTransport(kZspTransportSerial, settings);
}

uint8_t ZspLink::SetTcp(int32_t tcpPort, const char* ipAddress, int32_t timeoutMs)
{
    SetAutoConnect(false);
    ZspTransportSettings settings;
    // A text too long for an IPv4 address stays empty, so that connecting fails.
    if (ipAddress && strnlen(ipAddress, kZspMaxIpText + 1) <= kZspMaxIpText)
        std::strcpy(settings.ipAddress, ipAddress);
    settings.tcpPort = static_cast<uint16_t>(tcpPort);
    settings.timeoutMs = timeoutMs;
    return SetTransport(kZspTransportTcp, settings);
}

void ZspLink::SetLine(ZspLine* line)
{
    // Closes while m_line still points to the old line, because CloseTransport calls Close on it.
    // The link does not delete the line; one that is open must outlive the link or be replaced
    // first.
    CloseTransport();
    m_line = line;
}

// The line's clock while the serial transport goes over it; a socket's waits
// are the system's.
int64_t ZspLink::NowUs() const
{
    return m_line && m_transport == kZspTransportSerial ? m_line->NowUs() : MonotonicUs();
}

uint8_t ZspLink::SetTransport(int32_t type, const ZspTransportSettings& settings)
{
    CloseTransport();
    // An unknown type is stored too, while settings and time-out keep their old values; Open and
    // Close then return kZspNoTransport until a known type is set.
    m_transport = type;
    if (type != kZspTransportSerial && type != kZspTransportTcp)
        return kZspNoTransport;
    m_settings = settings;
    m_timeoutMs = settings.timeoutMs;
    return kZspOk;
}

uint8_t ZspLink::SetBusAddress(int32_t length, const uint8_t* address)
{
    m_addressLength = length;
    // Copies the full array whatever the length says, so the caller must supply all its bytes even
    // for a shorter address.
    std::memcpy(m_address, address, sizeof m_address);
    // The detected byte order belongs to the drive at the old address. Closing makes the next Open
    // detect it again; with a fixed format the port stays open.
    if (m_dataFormat == 0) {
        CloseTransport();
        m_byteOrderDetermined = false;
    }
    return kZspOk;
}

uint8_t ZspLink::SetDataFormat(int32_t format)
{
    m_dataFormat = format;
    if (format == 0) {
        // Only marks the order as unknown. Detection itself waits for the next Open, even when the
        // port is open now.
        m_byteOrderDetermined = false;
    } else if (format == 1 || format == 2) {
        m_byteOrder = format;
        m_byteOrderDetermined = true;
    } else {
        return kZspInvalidArgument;
    }
    return kZspOk;
}

uint8_t ZspLink::SetMonitor(uint8_t mask, MonitorCallback callback)
{
    // A mask with other bits is refused before anything is stored, so the previous monitor stays
    // in force.
    if (mask & ~(kMonitorReceived | kMonitorSending))
        return kZspInvalidArgument;
    m_monitorMask = mask;
    m_monitor = callback;
    return kZspOk;
}

uint8_t ZspLink::Open()
{
    uint8_t result = kZspNoTransport;
    if (m_transport == kZspTransportSerial)
        result = OpenSerial();
    else if (m_transport == kZspTransportTcp)
        result = OpenTcp();
    if (result != kZspOk)
        return result;
    // Detection does not affect the result: Open succeeds even when the drive stays silent, and
    // the order remains undetermined so that a later Open tries again.
    DetectByteOrder();
    return kZspOk;
}

uint8_t ZspLink::OpenSerial()
{
    CloseTransport();
    if (m_line) {
        m_lineOpen = m_line->Open(m_settings.comPort, m_settings.baudRate);
        if (!m_lineOpen)
            return kZspPortNotAvailable;
        m_open = true;
        // The limit keeps a line that never stops sending from holding up Open for good.
        DiscardInput(DeadlineAfterMs(kOpenDrainLimitMs));
        return kZspOk;
    }
    char device[PATH_MAX];
    if (ZspResolveComPort(m_settings.comPort, device, sizeof device))
        m_serial = ZspOpenSerialPort(device, m_settings.baudRate, 0, 0);
    // CloseTransport has set m_serial to -1, so a port number that resolves to no device ends here
    // as well as a failed open.
    if (m_serial < 0)
        return kZspPortNotAvailable;
    m_open = true;
    DiscardInput(DeadlineAfterMs(kOpenDrainLimitMs));
    return kZspOk;
}

uint8_t ZspLink::OpenTcp()
{
    CloseTransport();
    sockaddr_in peer {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(m_settings.tcpPort);
    // Accepts only a numeric IPv4 address; host names are not looked up.
    if (inet_pton(AF_INET, m_settings.ipAddress, &peer.sin_addr) != 1)
        return kZspPortNotAvailable;
    // Non-blocking, so connect returns at once with EINPROGRESS and the poll below bounds the
    // wait.
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_socket < 0)
        return kZspPortNotAvailable;
    bool connected = connect(m_socket, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0
                     || errno == EISCONN;
    if (!connected && errno == EINPROGRESS) {
        pollfd waiting {m_socket, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        // A writable socket only says that the attempt has ended; SO_ERROR tells whether it
        // succeeded.
        connected = poll(&waiting, 1, kConnectLimitMs) == 1
                    && getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0
                    && (error == 0 || error == EISCONN);
    }
    if (!connected) {
        CloseTransport();
        return kZspPortNotAvailable;
    }
    // Every frame is one small send that waits for its reply; do not hold it back.
    const int on = 1;
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    m_open = true;
    return kZspOk;
}

void ZspLink::DetectByteOrder()
{
    if (m_byteOrderDetermined || m_dataFormat != 0)
        return;
    // Automatic connect is off during the probe, because Transact would otherwise close the port
    // that Open has just opened. The old setting is put back whether or not the probe succeeds.
    const bool autoConnect = m_autoConnect;
    m_autoConnect = false;
    ZspRequest request;
    request.command = 2;
    request.length = 1;
    request.data[0] = 0;
    // The reply overwrites the request, so request.length is now the reply's length and must match
    // the identification exactly.
    if (Transact(request) == kZspOk && request.length == sizeof m_identification) {
        std::memcpy(m_identification, request.data, sizeof m_identification);
        m_byteOrderDetermined = true;
        // Bit 0 of the first byte decides: 03 gives order 2 (reversed), 02 gives order 1.
        m_byteOrder = (m_identification[0] & 1) ? 2 : 1;
    }
    m_autoConnect = autoConnect;
}

uint8_t ZspLink::Close()
{
    if (m_transport != kZspTransportSerial && m_transport != kZspTransportTcp)
        return kZspNoTransport;
    CloseTransport();
    return kZspOk;
}

// May be called repeatedly: each handle is closed only if held and then marked as closed, so a
// descriptor number the system has since reused is not closed by mistake.
void ZspLink::CloseTransport()
{
    if (m_serial >= 0)
        close(m_serial);
    if (m_socket >= 0)
        close(m_socket);
    if (m_lineOpen)
        m_line->Close();
    m_lineOpen = false;
    m_serial = -1;
    m_socket = -1;
    m_open = false;
    ResetReceiveState();
}

void ZspLink::ResetReceiveState()
{
    DropBufferedInput();
    m_peerGone = false;
}

// Drops both the partly assembled frame and bytes read ahead but not yet pushed; clearing only one
// would mix old bytes into the next frame. The peer-gone flag is left alone.
void ZspLink::DropBufferedInput()
{
    m_receiver.Reset();
    m_readPos = 0;
    m_readFill = 0;
}

int ZspLink::ActiveDescriptor() const
{
    return m_transport == kZspTransportSerial ? m_serial : m_socket;
}

void ZspLink::DiscardInput(int64_t untilUs)
{
    DropBufferedInput();
    const int fd = ActiveDescriptor();
    if (fd < 0 && !m_lineOpen)
        return;
    uint8_t scratch[kZspBufferSize];
    // Local on purpose of the read: a hang-up seen while discarding does not set m_peerGone.
    bool gone = false;
    // Reads at least once, even when the deadline has already passed, and stops as soon as a read
    // brings nothing or fails.
    do {
        const long got = m_transport == kZspTransportSerial
                             ? ReadSerial(scratch, sizeof scratch, gone)
                             : recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
        if (got <= 0)
            return;
    } while (NowUs() < untilUs);
}

uint8_t ZspLink::BuildMessage(const ZspRequest& request, ZspMessage& message) const
{
    if (request.command > kZspMaxCommand)
        return kZspInvalidCommand;
    // Command in bits 0-4, address-length code in bits 5-6: command 2 with a four-byte address
    // gives 0x62.
    message.header = static_cast<uint8_t>(request.command | (ZspAddressCode(m_addressLength) << 5));
    std::memcpy(message.address, m_address, sizeof m_address);
    message.length = request.length;
    std::memcpy(message.data, request.data, request.length);
    return kZspOk;
}

// The request doubles as the reply buffer: once a matching reply arrives, command, length and data
// are the drive's, also when the result is a device error.
uint8_t ZspLink::Transact(ZspRequest& request)
{
    if (!m_open) {
        if (!m_autoConnect)
            return kZspPortNotOpen;
        const uint8_t opened = Open();
        if (opened != kZspOk)
            return opened;
    }
    // Comes after the automatic Open, whose probe runs a Transact of its own, so the two transfers
    // follow each other instead of nesting. No return stands between here and EndTransfer.
    BeginTransfer();
    ZspMessage message;
    uint8_t result = BuildMessage(request, message);
    if (result == kZspOk) {
        // A late reply to an earlier request must never pass for this one's answer.
        DiscardInput(DeadlineAfterMs(m_timeoutMs));
        result = SendFrame(message);
        if (result == kZspOk) {
            result = AwaitReply(request);
            if (m_autoConnect)
                CloseTransport();
        }
    }
    EndTransfer();
    return result;
}

uint8_t ZspLink::AwaitReply(ZspRequest& request)
{
    const int64_t deadline = DeadlineAfterMs(m_timeoutMs);
    // The input was emptied before sending, so the first thing to do is wait.
    if (m_timeoutMs > 0)
        WaitReadable(deadline);
    ZspMessage frame;
    while (NowUs() < deadline) {
        const uint8_t received = ReceiveFrame(frame);
        if (received == kZspOk) {
            // Goes straight back to reading, since more frames may already sit in the read-ahead
            // buffer, where a wait on the descriptor would not notice them. The deadline is not
            // extended, so stray frames cannot prolong the exchange.
            if (!IsReplyToUs(frame))
                continue;
            request.command = frame.header & kZspCommandMask;
            request.length = frame.length;
            std::memcpy(request.data, frame.data, frame.length);
            return ZspReplyResult(frame);
        }
        // A damaged frame ends the exchange at once instead of waiting for another one.
        if (received != kZspNoReply)
            return received;
        // Nothing more can arrive on a line whose peer has gone.
        if (m_peerGone)
            return kZspNoReply;
        WaitReadable(deadline);
    }
    return kZspNoReply;
}

bool ZspLink::IsReplyToUs(const ZspMessage& frame)
{
    // Remembered before matching, so the last frame may be one that was rejected. A differing
    // address length is rejected without being counted.
    RememberLastFrame(frame);
    const ZspReplyMatch match = ZspMatchReply(frame, m_addressLength, m_address);
    if (match == ZspReplyMatch::NotReply)
        ++m_counters.notReplies;
    else if (match == ZspReplyMatch::AddressMismatch)
        ++m_counters.addressMismatches;
    return match == ZspReplyMatch::Accepted;
}

void ZspLink::WaitReadable(int64_t deadlineUs)
{
    if (m_lineOpen) {
        if (!m_line->WaitReadable(deadlineUs))
            m_peerGone = true;
        return;
    }
    // A time-out or an interrupted poll simply returns; the caller's loop checks the clock and
    // decides whether to go on.
    pollfd waiting {ActiveDescriptor(), POLLIN, 0};
    // A hang-up still lets the next read collect what arrived before it.
    if (poll(&waiting, 1, MillisecondsUntil(deadlineUs)) > 0
        && (waiting.revents & (POLLHUP | POLLERR | POLLNVAL)))
        m_peerGone = true;
}

void ZspLink::RememberLastFrame(const ZspMessage& frame)
{
    m_lastFrame.header = frame.header;
    std::memcpy(m_lastFrame.address, frame.address, sizeof frame.address);
    m_lastFrame.length = frame.length;
}

uint8_t ZspLink::SendFrame(ZspMessage& message)
{
    if (!m_open)
        return kZspPortNotOpen;
    if (m_monitor && (m_monitorMask & kMonitorSending))
        m_monitor(kMonitorSending, &message);
    // Checked after the monitor, which may change header and length.
    if (message.length > ZspMaxData(ZspAddressBytes((message.header >> 5) & 3)))
        return kZspTooManyDataBytes;
    uint8_t wire[kZspBufferSize];
    const size_t length = ZspEncodeFrame(message, wire);
    if (m_transport == kZspTransportSerial)
        return WriteSerial(wire, length);
    if (m_transport == kZspTransportTcp) {
        // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE that
        // could end the host process. A partial send counts as failed.
        const ssize_t sent = send(m_socket, wire, length, MSG_NOSIGNAL);
        return sent == static_cast<ssize_t>(length) ? kZspOk : kZspSendFailed;
    }
    return kZspNoTransport;
}

uint8_t ZspLink::WriteSerial(const uint8_t* bytes, size_t length)
{
    if (m_lineOpen) {
        if (m_line->Write(bytes, length))
            return kZspOk;
        CloseTransport();
        return kZspSendFailed;
    }
    // The limit is tested only when a write makes no progress, so a slow line that keeps taking
    // bytes is not cut off.
    const int64_t deadline = MonotonicUs() + kSerialWriteLimitMs * 1000;
    size_t written = 0;
    while (written < length) {
        const ssize_t done = write(m_serial, bytes + written, length - written);
        if (done > 0) {
            written += static_cast<size_t>(done);
            continue;
        }
        pollfd waiting {m_serial, POLLOUT, 0};
        // errno is tested first, before the clock and poll calls can change it.
        const bool mayRetry = done < 0 && WouldBlock(errno) && MonotonicUs() < deadline
                              && poll(&waiting, 1, MillisecondsUntil(deadline)) > 0
                              && (waiting.revents & POLLOUT);
        if (!mayRetry) {
            // Part of the frame may be out already, so the port is closed rather than left for a
            // next frame to follow the fragment.
            CloseTransport();
            return kZspSendFailed;
        }
    }
    return kZspOk;
}

uint8_t ZspLink::ReceiveFrame(ZspMessage& message)
{
    if (m_transport == kZspTransportSerial)
        return ReceiveSerial(message);
    if (m_transport == kZspTransportTcp)
        return ReceiveTcp(message);
    return kZspNoTransport;
}

uint8_t ZspLink::ReceiveSerial(ZspMessage& message)
{
    for (;;) {
        // One read may hold several frames or part of one. Bytes left after a complete frame stay
        // here for the next call, and an unfinished frame stays in m_receiver.
        if (m_readPos == m_readFill) {
            bool gone = false;
            const long got = ReadSerial(m_readAhead, sizeof m_readAhead, gone);
            if (got <= 0) {
                m_peerGone = m_peerGone || gone;
                return kZspNoReply;
            }
            m_readPos = 0;
            m_readFill = static_cast<size_t>(got);
        }
        const int result = m_receiver.Push(m_readAhead[m_readPos++], message, m_counters);
        if (result == ZspSerialReceiver::kPending)
            continue;
        if (result == kZspOk)
            Delivered(message);
        return static_cast<uint8_t>(result);
    }
}

long ZspLink::ReadSerial(uint8_t* buffer, size_t size, bool& gone)
{
    if (m_lineOpen) {
        const long got = m_line->Read(buffer, size);
        // For a substitute line, a negative count means the peer has gone and 0 means nothing has
        // arrived yet.
        gone = got < 0;
        return got;
    }
    const ssize_t got = m_serial < 0 ? -1 : read(m_serial, buffer, size);
    gone = got < 0 && !WouldBlock(errno);
    return got;
}

uint8_t ZspLink::ReceiveTcp(ZspMessage& message)
{
    uint8_t block[kZspBufferSize];
    const ssize_t got = m_socket < 0 ? -1 : recv(m_socket, block, sizeof block, MSG_DONTWAIT);
    if (got <= 0) {
        // A count of 0 is the peer's orderly close; an error other than "nothing yet" is treated
        // the same way.
        if (got == 0 || !WouldBlock(errno))
            m_peerGone = true;
        return kZspNoReply;
    }
    // Each received block is judged on its own; unlike the serial path, no bytes are carried over
    // to the next call.
    const uint8_t result = ZspCheckTcpBlock(block, static_cast<size_t>(got), message, m_counters);
    if (result == kZspOk)
        Delivered(message);
    return result;
}

void ZspLink::Delivered(ZspMessage& message)
{
    // Runs before the reply is matched, so the monitor also sees frames that are then rejected,
    // and a change it makes to the message affects the matching.
    if (m_monitor && (m_monitorMask & kMonitorReceived))
        m_monitor(kMonitorReceived, &message);
}
