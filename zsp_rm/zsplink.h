// The library's one connection to one drive: transport, request/reply transaction,
// frame counters, byte-order detection, and the transfers built on them.
#pragma once

#include "zsp_rm/zspframe.h"
#include "zsp_rm/zspreceiver.h"

#include <cstdint>

// Callers' receive buffers hold this many data bytes; a longer reply is refused.
constexpr int kZspMaxReplyData = 250;
constexpr int kZspPassphraseSize = 7;
constexpr int kZspMaxTypedText = 250;
// How long a reply is awaited when the caller names no time-out.
constexpr int32_t kZspDefaultSerialTimeoutMs = 1300;
constexpr int32_t kZspDefaultTcpTimeoutMs = 2000;

enum ZspTransport : int32_t { kZspTransportNone = 0, kZspTransportSerial = 1, kZspTransportTcp = 2 };

// A line the serial transport talks over in place of a serial port: a drive in
// the same process, for tests. The link's time-outs run on the line's clock.
class ZspLine {
public:
    virtual ~ZspLine() = default;
    // Opens COM<comPort> at the rate; false when there is no such port.
    virtual bool Open(int32_t comPort, int32_t baudRate) = 0;
    virtual void Close() = 0;
    // Puts the bytes on the line; false when they cannot be sent.
    virtual bool Write(const uint8_t* bytes, size_t length) = 0;
    // What arrived, at most size bytes, without waiting: the count, 0 when
    // nothing is there, -1 when the other end has gone.
    virtual long Read(uint8_t* buffer, size_t size) = 0;
    // Waits until something can be read or the clock reaches the deadline;
    // false when the other end has gone.
    virtual bool WaitReadable(int64_t deadlineUs) = 0;
    // Microseconds of the line's clock.
    virtual int64_t NowUs() = 0;
};

// Longest dotted-decimal IPv4 text.
constexpr int kZspMaxIpText = 15;

struct ZspTransportSettings {
    int32_t baudRate = 0;
    int32_t comPort = 0;
    char ipAddress[kZspMaxIpText + 1] = {}; // empty when the given text was too long
    uint16_t tcpPort = 0;
    int32_t timeoutMs = 0;
};

struct ZspStatistics {
    ZspFrameCounters counters;
    uint8_t identification4[4] = {};
    uint8_t identification2[2] = {};
    uint8_t identification1 = 0;
    int32_t byteOrder = 1;
    uint8_t lastHeader = 0;
    uint8_t lastAddress[4] = {};
    uint8_t lastLength = 0;
};

// The record of the legacy single-value request.
struct ZspSingleValueRecord {
    uint8_t function = 0;
    uint8_t addressLow = 0;
    uint8_t addressHigh = 0;
    uint8_t valueLow = 0;
    uint8_t valueHigh = 0;
    uint16_t status = 0;
};

class ZspLink {
public:
    using MonitorCallback = void (*)(int kind, ZspMessage* message);
    enum MonitorKind { kMonitorReceived = 1, kMonitorSending = 2 };

    ZspLink();
    ~ZspLink();
    ZspLink(const ZspLink&) = delete;
    ZspLink& operator=(const ZspLink&) = delete;

    // Connection set-up. SetSerial and SetTcp choose a transport as the
    // library's exported functions do: nothing opened, no automatic connect.
    uint8_t SetSerial(int32_t comPort, int32_t baudRate, int32_t timeoutMs);
    uint8_t SetTcp(int32_t tcpPort, const char* ipAddress, int32_t timeoutMs);
    // The serial transport goes over this line from now on (nullptr: the
    // serial port again); the line outlives the link's use of it.
    void SetLine(ZspLine* line);
    uint8_t SetTransport(int32_t type, const ZspTransportSettings& settings);
    uint8_t SetBusAddress(int32_t length, const uint8_t* address);
    uint8_t SetDataFormat(int32_t format);
    void SetAutoConnect(bool on) { m_autoConnect = on; }
    uint8_t SetMonitor(uint8_t mask, MonitorCallback callback);
    uint8_t Open();
    uint8_t Close();
    bool IsOpen() const { return m_open; }

    // One request/reply exchange; the reply replaces the request.
    uint8_t Transact(ZspRequest& request);
    uint8_t SendFrame(ZspMessage& message);
    uint8_t ReceiveFrame(ZspMessage& message);

    // Page and table transfers, the login.
    uint8_t Login(const char* passphrase);
    uint8_t ReadPage(uint8_t kind, uint32_t address, uint8_t count, uint8_t* data);
    uint8_t WritePage(uint8_t kind, uint32_t address, uint8_t count, const uint8_t* data);
    uint8_t ReadTable(uint16_t table, uint8_t* length, uint8_t* data);
    uint8_t WriteTable(uint16_t table, uint8_t length, const uint8_t* data);
    // A table write (read = false) or read that carries length bytes of data and
    // returns the reply's length and data in their place.
    uint8_t ExchangeTable(uint16_t table, bool read, uint8_t* length, uint8_t* data);
    uint8_t WriteTableReply(uint16_t table, uint8_t* length, uint8_t* data)
    {
        return ExchangeTable(table, false, length, data);
    }
    uint8_t ReadTableRequest(uint16_t table, uint8_t* length, uint8_t* data)
    {
        return ExchangeTable(table, true, length, data);
    }

    // Typed table transfers; values wider than a byte follow the drive's byte order.
    uint8_t ReadTyped(uint16_t table, uint8_t type, void* value);
    uint8_t WriteTyped(uint16_t table, uint8_t type, const void* value);

    // Further operations.
    void GetStatistics(ZspStatistics& statistics) const;
    bool WriteByte(uint8_t byte);
    uint8_t SendOnly(ZspRequest& request);
    void BeginTransfer() { ++m_busy; }
    void EndTransfer();
    void Listen();
    void SetTableOffset(uint16_t offset) { m_tableOffset = offset; }
    bool SingleValueRequest(uint16_t address, uint16_t& value, uint8_t function);
    const ZspSingleValueRecord& SingleValueRecord() const { return m_singleValue; }

    int32_t TimeoutMs() const { return m_timeoutMs; }
    bool AutoConnect() const { return m_autoConnect; }
    bool ByteOrderDetermined() const { return m_byteOrderDetermined; }

private:
    uint8_t OpenSerial();
    uint8_t OpenTcp();
    void DetectByteOrder();
    void CloseTransport();
    void ResetReceiveState();
    void DropBufferedInput();
    void DiscardInput(int64_t untilUs);
    uint8_t BuildMessage(const ZspRequest& request, ZspMessage& message) const;
    uint8_t AwaitReply(ZspRequest& request);
    bool IsReplyToUs(const ZspMessage& frame);
    void WaitReadable(int64_t deadlineUs);
    int64_t NowUs() const;
    int64_t DeadlineAfterMs(int64_t milliseconds) const { return NowUs() + milliseconds * 1000; }
    // One read of what arrived on the serial transport; gone: its other end left.
    long ReadSerial(uint8_t* buffer, size_t size, bool& gone);
    uint8_t WriteSerial(const uint8_t* bytes, size_t length);
    uint8_t ReceiveSerial(ZspMessage& message);
    uint8_t ReceiveTcp(ZspMessage& message);
    void Delivered(ZspMessage& message);
    void RememberLastFrame(const ZspMessage& frame);
    void TableRequest(uint16_t table, bool read, ZspRequest& request) const;
    uint8_t PageRequest(bool write, uint8_t kind, uint32_t address, uint8_t count,
                        ZspRequest& request) const;
    int ActiveDescriptor() const;
    int MaxRequestData() const;

    int m_serial = -1;
    ZspLine* m_line = nullptr;
    bool m_lineOpen = false;
    int m_socket = -1;
    int32_t m_addressLength = 0;
    uint8_t m_address[4] = {};
    int32_t m_timeoutMs = 100;
    bool m_open = false;
    bool m_autoConnect = true;
    int32_t m_busy = 0;
    bool m_byteOrderDetermined = false;
    int32_t m_dataFormat = 0;
    ZspFrameCounters m_counters;
    uint8_t m_identification[7] = {};
    int32_t m_byteOrder = 1;
    ZspMessage m_lastFrame;
    uint8_t m_monitorMask = 0;
    MonitorCallback m_monitor = nullptr;
    int32_t m_transport = kZspTransportNone;
    ZspTransportSettings m_settings;
    uint16_t m_tableOffset = 0;
    ZspSingleValueRecord m_singleValue;

    // Receive state shared by all transactions.
    ZspSerialReceiver m_receiver;
    uint8_t m_readAhead[kZspBufferSize] = {};
    size_t m_readPos = 0;
    size_t m_readFill = 0;
    bool m_peerGone = false;
};
