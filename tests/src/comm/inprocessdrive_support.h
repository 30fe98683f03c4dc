// The fake drive reached in the same process: the program's connections to
// one COM port get a wrapper that runs the protocol library's own link code
// over a line that hands each request frame to the drive and takes the bytes
// the drive sent back, with every wait and time-out on the program's clock.
// The drive's tables, wire log and fault switches stay as over a
// pseudo-terminal; no thread and no real line are in between.
#pragma once

#include "src/comm/deviceport.h"
#include "src/comm/zsprm.h"
#include "zsp_rm/zsplink.h"

#include "tools/fakedrive/fakedrive.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace zsptest {

// The host's side of the in-process line to one drive on one COM port: what
// the drive sent and no one read yet, shared by every port the program opens
// on it, as the input of one serial device is. A wrapper keeps it as long as
// its connection lives, which may be longer than the drive: a communication
// thread that was let go may still wait for a reply when the test ends. The
// InProcessDrive that serves the drive cuts the line as it goes; from then on
// nothing reaches the drive, and the line reads as closed by the drive.
class InProcessPort {
public:
    InProcessPort(fakedrive::FakeDrive& drive, int comPort);
    InProcessPort(const InProcessPort&) = delete;
    InProcessPort& operator=(const InProcessPort&) = delete;

    int ComPort() const { return m_comPort; }

    // Whether the line is the port's and the drive serves it in the same
    // process with its end open.
    bool Open(int comPort);
    // Hands the bytes to the drive; false when the drive closed its end or is gone.
    bool Write(const fakedrive::Bytes& bytes, int baudRate);
    // What arrived, at most size bytes, without waiting; -1 once the drive
    // closed its end (or is gone) and everything before was read.
    long Read(uint8_t* buffer, size_t size);
    // Sleeps on the program's clock until something can be read or the
    // deadline; false when the drive closed its end or is gone.
    bool WaitReadable(int64_t deadlineUs);
    // The drive goes: nothing on the line reaches it from now on. Waits for
    // a call into the drive in progress.
    void CutOff();
    // While the hold lives, the line hangs: a write or a wait for a reply,
    // under way or begun, sleeps on the program's clock without end, as over
    // an adapter that stopped answering its driver.
    void Hang(const std::shared_ptr<void>& hold);
    // Whether a write or a wait for a reply sits in the hang now.
    bool HoldsACall() const { return m_callsHeld.load() > 0; }

private:
    // With m_mutex held: takes what reached the host by now; false when closed and nothing is left.
    bool Collect();
    // Sleeps on the program's clock while the line hangs.
    void WaitWhileHung();

    const int m_comPort;
    // Held while the drive is reached, so that CutOff never overlaps a call into it.
    std::mutex m_mutex;
    // Null once the drive is gone.
    fakedrive::FakeDrive* m_drive;
    bool m_closed = false;
    fakedrive::Bytes m_unread;
    std::weak_ptr<void> m_hang;
    std::atomic<int> m_callsHeld{0};
};

// The serial line of one wrapper: opens only the port's COM number.
class InProcessLine : public ZspLine {
public:
    explicit InProcessLine(InProcessPort& port) : m_port(port) {}
    bool Open(int32_t comPort, int32_t baudRate) override;
    void Close() override {}
    bool Write(const uint8_t* bytes, size_t length) override;
    long Read(uint8_t* buffer, size_t size) override { return m_port.Read(buffer, size); }
    bool WaitReadable(int64_t deadlineUs) override { return m_port.WaitReadable(deadlineUs); }
    int64_t NowUs() override;

private:
    InProcessPort& m_port;
    int32_t m_baudRate = 0;
};

// The protocol wrapper of one connection: the library's calls, made by the
// library's own link on the in-process line (serial ports; a TCP port goes
// to the network as the library's does). SetCOMPort gives up on a reply
// after defaultTimeoutMs, the library's own by default.
class InProcessWrapper : public ZSP::ZSP_RM {
public:
    explicit InProcessWrapper(std::shared_ptr<InProcessPort> port,
                              int32_t defaultTimeoutMs = kZspDefaultSerialTimeoutMs);

    uint8_t SetCOMPort(int comPort, int baudRate) override;
    uint8_t SetCOMPortEx(int comPort, int baudRate, int timeoutMs) override;
    uint8_t SetTCPPort(int tcpPort, const char* ipAddress) override;
    uint8_t SetTCPPortEx(int tcpPort, const char* ipAddress, int timeoutMs) override;
    uint8_t SetContrDataFormat(int format) override;
    uint8_t SetBusAdr(int length, const uint8_t* address) override;
    uint8_t Online() override;
    void Offline() override;
    uint8_t Login(const char* passphrase) override;
    uint8_t RD_Table(uint16_t table, uint8_t* length, uint8_t* data) override;
    uint8_t WR_Table(uint16_t table, uint8_t length, const uint8_t* data) override;
    uint8_t RD_Page(uint8_t kind, uint32_t address, uint8_t count, uint8_t* data) override;
    uint8_t WR_Page(uint8_t kind, uint32_t address, uint8_t count, const uint8_t* data) override;
    uint8_t WR_RD_Table(uint16_t table, uint8_t mode, uint8_t* length, uint8_t* data) override;

private:
    std::shared_ptr<InProcessPort> m_port;
    InProcessLine m_line;
    ZspLink m_link;
    int32_t m_defaultTimeoutMs;
};

// While it lives, the program's connections to COM<comPort> reach the drive
// in the same process (the drive is switched to in-process serving; it is
// not started on a pseudo-terminal). The drive outlives it; a line still open
// when it goes is cut off from the drive.
class InProcessDrive {
public:
    InProcessDrive(fakedrive::FakeDrive& drive, int comPort);
    ~InProcessDrive();
    InProcessDrive(const InProcessDrive&) = delete;
    InProcessDrive& operator=(const InProcessDrive&) = delete;

    // A wrapper on the drive's line, as a connection to the port gets one.
    std::unique_ptr<ZSP::ZSP_RM> MakeWrapper() const;
    // Hangs the line until the returned hold goes (see InProcessPort::Hang);
    // a hold kept past this object's end lets a thread wait past the drive's.
    std::shared_ptr<void> HangLine() const;
    // Whether a call on the line sits in its hang now.
    bool LineHoldsACall() const { return m_port->HoldsACall(); }

private:
    std::shared_ptr<InProcessPort> m_port;
};

// A wrapper on the drive an InProcessDrive serves on the port, giving up on a
// reply after the time-out; none for a port no such drive serves. For
// connections of tests that choose their own wrapper.
std::unique_ptr<ZSP::ZSP_RM> InProcessWrapperFor(const DevicePort& port, int32_t defaultTimeoutMs);

} // namespace zsptest
