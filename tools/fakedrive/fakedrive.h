// A first-family drive on the other end of a pseudo-terminal, a loopback TCP
// connection or a line to a host in the same process: tables, parameter and
// panel records, memory pages, the login and its bus addresses, a log of every
// request byte and of every exchange decoded, fault switches and wire-time
// pacing.
#pragma once

#include "tools/fakedrive/fakeframe.h"
#include "tools/fakedrive/faults.h"
#include "tools/fakedrive/wirelog.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fakedrive {

// The pass phrase every drive of the family accepts.
extern const char* const kDrivePassphrase;

class FakeDrive {
public:
    FakeDrive();
    ~FakeDrive();
    FakeDrive(const FakeDrive&) = delete;
    FakeDrive& operator=(const FakeDrive&) = delete;

    // Serves a new pseudo-terminal; when comPort > 0 its slave is made reachable as
    // COM<comPort> through the user's "dravonpc/ports" alias folder.
    bool StartPty(int comPort);
    // The same with the alias in the given folder: the "dravonpc/ports" folder
    // of a program started with a configuration folder of its own.
    bool StartPty(int comPort, const std::string& aliasFolder);
    // Serves one connection at a time on 127.0.0.1 (port 0: any free port).
    bool StartTcp(uint16_t port = 0);
    void Stop();
    // Serves a host in the same process instead of a line: no thread, no
    // pseudo-terminal. The host hands each request's bytes to Receive and
    // takes what the drive sent with TakeArrived. Every time of the drive
    // (lateness, silences, pacing) runs on the given clock (microseconds).
    void StartInProcess(std::function<int64_t()> clockUs);
    // In the same process: the host put these bytes on the line at the rate it
    // set. False when the drive has closed its end (no request reaches it).
    bool Receive(const Bytes& bytes, int lineBaudRate);
    // In the same process: what the drive sent that has reached the host by
    // now, in order; closed: the drive closed its end (PeerClose), for good.
    Bytes TakeArrived(bool& closed);
    // When the next thing the drive sends reaches the host, on its clock;
    // kNothingToArrive when nothing is on its way.
    static constexpr int64_t kNothingToArrive = std::numeric_limits<int64_t>::max();
    int64_t NextArrivalUs() const;
    // In the same process and its end not closed.
    bool InProcessOpen() const;
    std::string SlavePath() const { return m_slavePath; }
    // The rate the host side has set (pseudo-terminal or in the same process); 0 when unknown.
    int LineBaudRate() const;
    uint16_t TcpPort() const { return m_tcpPort; }

    // The drive answers requests whose address-length code and bytes equal one of
    // these (an empty address: requests without address). Default: none.
    void AddBusAddress(const Bytes& address);
    void SetTable(uint16_t table, const Bytes& contents);
    Bytes Table(uint16_t table) const;
    // Reads of the table answer these in turn, the last one from then on, while
    // writes still land in Table(): a table like the scope's, where the drive
    // takes a selection and answers with samples. No replies: plain reads again.
    void SetTableReads(uint16_t table, const std::vector<Bytes>& replies);
    // The table through which the drive delivers the current values of tables
    // the program picks, as the online oscilloscope polls them: a write of
    // kScopeSelectionBytes bytes, each a table number (0 after the last one),
    // selects them; a read answers the first 32-bit word of each selected
    // table in that order (what the table holds, low byte first, padded with
    // zeros). A strict drive refuses a selection naming a table it does not
    // hold as "address not accessible". Until a selection is written reads
    // answer nothing; replies given by SetTableReads come first.
    static constexpr size_t kScopeSelectionBytes = 8;
    void SetScopeSelectionTable(uint16_t table);
    // Reads of the table that carry a selector byte answer the record of that
    // selector, as the drive's error history answers one slot per read; a
    // selector without a record reads the table's plain contents. A write
    // whose first byte names a record replaces that record too.
    void SetTableRecords(uint16_t table, const std::map<uint8_t, Bytes>& records);
    // A record of the parameter table (9) or the panel table (90), filed under
    // the index in bits 0-9 of its first word: reads whose request bytes name
    // that index (low byte, high byte) answer it, and a write of a record with
    // that index replaces it. Records given by SetTableRecords before are filed
    // under their own indexes from then on.
    void SetRecord(uint16_t table, const Bytes& record);
    // The record filed under the index; empty when there is none.
    Bytes Record(uint16_t table, uint16_t index) const;
    // A read with a selector that has no record is answered with this device
    // error code instead of the plain contents (0: plain contents again), as a
    // drive answers for a parameter it does not have; under SetStrict a write
    // of a record the drive does not have gets the same answer.
    void SetMissingRecordError(uint16_t table, uint8_t deviceCode);
    // Writes of the record with this index in the parameter or panel table are
    // answered "address is write protected" (device error 0x89) and change nothing.
    void SetWriteProtected(uint16_t table, uint16_t index, bool writeProtected);
    // A strict drive refuses what a real one refuses, with the device error a
    // real one answers, and carries none of it out:
    //   - a parameter write whose value or second-set value lies outside the
    //     limits of the record the drive holds, compared as floats without any
    //     tolerance (a record with the unit "ipv4" holds an address, no number),
    //     and a panel write whose value lies outside its entry's limits,
    //     compared as unsigned 32-bit words: "invalid request" (3);
    //   - a write of a parameter or panel record the drive does not have: the
    //     missing-record code (SetMissingRecordError), else "address not accessible";
    //   - a write to a table the drive does not hold: "address not accessible" (1);
    //     one of another length than the table holds, or a record write of
    //     another length than 61 (parameters) or 60 (panel): "wrong write data size" (0x88);
    //   - the start of an update (command 4) outside the boot loader, which the
    //     drive enters only through a restart (command 0x80): "can't change to
    //     requested mode" (8).
    // Off by default in-process, so that tests that write loosely keep working.
    void SetStrict(bool strict);
    // Writes of the table are answered with the device error code (0: taken again).
    void SetTableWriteError(uint16_t table, uint8_t code);
    // Every read of the table is answered with this device error code (0: none),
    // as a drive answers a read past the end of its operating-panel records.
    void SetTableReadError(uint16_t table, uint8_t deviceCode);
    void SetPage(uint8_t kind, uint32_t address, const Bytes& bytes);

    // The drive's own oscilloscope, on its settings table: a read answers the
    // three status words and then the nine settings words last written (32-bit
    // words, low byte first); a write takes the nine settings words.
    void SetInternalScope(uint16_t table, const std::vector<uint32_t>& status, const std::vector<uint32_t>& settings);
    void SetInternalScopeStatus(const std::vector<uint32_t>& status);
    std::vector<uint32_t> InternalScopeSettings() const;
    // Its sample memory: buffers of floats one after the other from the base
    // address, read as pages of this kind.
    static constexpr uint8_t kScopeMemoryPageKind = 64;
    void SetInternalScopeMemory(uint32_t base, const std::vector<std::vector<float>>& buffers);
    Bytes Page(uint8_t kind, uint32_t address, size_t count) const;
    // Every byte that pages of the kind hold because something wrote it, by address.
    std::map<uint32_t, uint8_t> WrittenMemory(uint8_t kind) const;
    // Writes to pages of this kind are acknowledged but change nothing, as on a
    // flash that does not take them.
    void SetPageKindReadOnly(uint8_t kind, bool readOnly);
    // The 7 bytes answered for a read of table 0; byte 0 bit 0 set: reversed byte order.
    void SetIdentification(const Bytes& identification);
    void SetPassphrase(const std::string& passphrase);
    void SetLoginRequired(bool required);
    bool LoggedIn() const;
    // The drive came up again after its power was off: the login is gone and
    // what the program set by remote control (the remote word, the set point,
    // the stimulations) is back at 0, while parameter records stay as stored.
    void PowerCycle();

    // Setting a fault (with any of the calls below) ends a silence that one began.
    // The fault of every request that no more specific fault selects.
    void SetFault(const FaultSetting& fault);
    // A fault of the requests the rule selects, once its skip of them were
    // answered; it replaces a rule that selects the same requests. Rules by
    // selector byte come first, then those that name a command, the flash
    // rule, the boot rule, rules by table, index or operation, and last SetFault's; among equals the first
    // one set. A DeviceError fault is a refusal: the drive carries nothing of
    // the request out; the other faults harm only the reply.
    void AddFault(const FaultRule& rule);
    // Takes every fault away.
    void ClearFaults();
    // A fault of the boot loader's flash requests (page kind 0x80, writes and
    // reads) alone, once skip of them were answered: a reply lost in the
    // middle of a firmware update, or (Silence) a link that goes there. It
    // comes before the fault of SetFault.
    void SetFlashFault(const FaultSetting& fault, int skip = 0);
    // A fault of the requests the boot loader hears (before flash and general
    // faults), once skip of them were answered: a boot loader that answers late
    // or not at first.
    void SetBootFault(const FaultSetting& fault, int skip = 0);
    // A fault of the reads of one record of a table of records, by its
    // selector byte, the first request byte (before every other fault): a
    // reply lost or garbled for that one record alone.
    void SetRecordReadFault(uint16_t table, uint8_t selector, const FaultSetting& fault);
    // Sends the replies a Held fault kept back, now.
    void ReleaseHeldReplies();
    size_t HeldReplies() const;
    // Whether no request is arriving and no reply waits to leave: the drive has
    // nothing under way (replies a Held fault keeps back do not count).
    bool Idle() const;
    // Replies leave when a real line would have carried request and reply at this
    // rate (10 bits per byte) plus the turnaround; 0 switches pacing off.
    void SetPacing(int baudRate, int turnaroundUs);

    // The boot loader that a firmware update talks to, on a drive that has one
    // (none by default: command 0x80 then only restarts the drive). Command 0x80
    // on the command table restarts the drive into it; from then on it answers
    // only on a line set to 115200 baud (pseudo-terminal only), takes flash (page
    // kind 0x80) writes only after command 4, and command 0 returns it to normal
    // mode. A drive put into boot mode answers only at 115200 from then on.
    static constexpr int kBootBaudRate = 115200;
    void SetBootLoader(bool present);
    // On: the drive sits in its boot loader waiting for an update, as one left
    // there by an update that did not end.
    void SetBootMode(bool on);
    bool InBootMode() const;
    // Off: a boot loader that never comes up: after the restart command the
    // drive answers nothing, at any rate, for good.
    void SetBootLoaderComesUp(bool comesUp);
    // A fault of the reply to one command of the command table (a one-byte
    // write of that byte), once skip of them were answered. The drive carries
    // the command out whatever happens to its reply, as a drive whose reply
    // alone is lost or garbled on the line; a DeviceError fault is its refusal,
    // and then it carries nothing out (a restart refused with 0x86 leaves it running).
    void SetCommandFault(uint8_t command, const FaultSetting& fault, int skip = 0);

    // What the drive is in, as far as its firmware goes.
    enum class FirmwareState {
        Running,        // runs its firmware: never sent to its boot loader, or back in normal mode
        Restarting,     // took the restart command and has not come up since
        BootLoader,     // in its boot loader, its firmware untouched: no start command since the restart
        AwaitingUpdate, // in its boot loader after the start command: it stays there until an update ends
    };
    FirmwareState GetFirmwareState() const;
    // How many restart commands the drive took.
    int Restarts() const;

    // Every byte received, in order.
    Bytes ReceivedBytes() const;
    std::vector<Frame> Requests() const;
    // Every request that arrived whole, decoded, with the drive's answer to it,
    // in order; and the same as the lines the log file gets.
    std::vector<LoggedExchange> DecodedExchanges() const;
    // The exchanges from the first'th on (none when there are no more).
    std::vector<LoggedExchange> DecodedExchangesSince(size_t first) const;
    // How many there are, without copying them.
    size_t ExchangeCount() const;
    std::vector<std::string> DecodedLog() const;
    // Writes each exchange's line to the file as well, flushed line by line so
    // that a tester can follow it; false when the file cannot be opened.
    bool SetLogFile(const std::string& path);
    // Forgets the received bytes, the requests, the decoded exchanges and the reply timings.
    void ClearLog();
    int RepliesSent() const;
    // Every byte the drive has put on the line.
    size_t BytesSent() const;
    // When one paced reply was due and when it left, beside the moment the first
    // byte of its request was read (steady clock, microseconds): where the time
    // of an exchange goes.
    struct ReplyTiming {
        int64_t requestReadUs;
        int64_t dueUs;
        int64_t sentUs;
    };
    // Every paced reply that left since the drive started or the log was cleared.
    std::vector<ReplyTiming> ReplyTimings() const;
    // Waits until at least count replies have left; false on time-out.
    bool WaitForReplies(int count, int timeoutMs) const;
    // Pseudo-terminal only: waits until what the drive sent is readable on the
    // host's side of the line; false on time-out.
    bool WaitUntilHostCanRead(int timeoutMs) const;
    // Waits until at least count request frames have arrived; false on time-out.
    bool WaitForRequests(size_t count, int timeoutMs) const;

private:
    struct Outgoing {
        int64_t dueUs;
        Bytes bytes;
        bool closeAfter;
        bool countsAsReply;
        int64_t requestReadUs = 0; // paced replies only; 0 for the others
    };

    int64_t Now() const;
    void Run();
    int64_t MicrosecondsToNextReply() const;
    void AcceptClient();
    void ReadInput(int fd);
    // The request frames the bytes complete (stuffed, first byte's time), the
    // bytes logged; with the state locked.
    std::vector<std::pair<Bytes, int64_t>> TakeFrames(const uint8_t* bytes, size_t count, int64_t now);
    void NoteSent(const Outgoing& out, int64_t sentUs);
    void HandleFrame(const Bytes& stuffed, int64_t firstByteUs);
    // Answers of the drive; they run with the state locked.
    Frame Answer(const Frame& request);
    Frame AnswerTable(const Frame& request);
    Frame AnswerPage(const Frame& request);
    Bytes ReadMemory(uint8_t kind, uint32_t address, size_t count) const;
    void WriteMemory(uint8_t kind, uint32_t address, const Bytes& bytes);
    Frame DeviceErrorReply(const Frame& request, uint8_t code) const;
    // The device error a write of the table is refused with; 0 when it is taken.
    uint8_t WriteRefusal(uint16_t table, const Bytes& payload) const;
    uint8_t RecordWriteRefusal(uint16_t table, const Bytes& payload) const;
    uint8_t CommandRefusal(uint8_t command) const;
    uint8_t ScopeSelectionRefusal(const Bytes& payload) const;
    Bytes SelectedValues(const Bytes& selection) const;
    uint8_t MissingRecordCode(uint16_t table) const;
    void StoreWrittenRecord(uint16_t table, const Bytes& payload);
    const Bytes* FindRecord(uint16_t table, const Bytes& selector) const;
    void Log(const RequestView& request, const std::string& reply);
    // Boot mode: whether a request on the line as it is set is heard at all.
    bool HearsLine() const;
    void TakeCommand(const Bytes& payload);
    bool AddressedToMe(const Frame& request) const;
    // The fault that applies to the request, counted as used.
    FaultSetting TakeFault(const Frame& request, const RequestView& view, bool heardInBootMode);
    void DistortFrame(const FaultSetting& fault, Frame& reply) const;
    Bytes DistortedWire(Fault fault, const Frame& reply) const;
    void Schedule(const FaultSetting& setting, Frame reply, int64_t firstByteUs, size_t requestWireBytes);
    void SendDue();
    void CloseConnection();
    int ConnectionFd() const;
    void Wake();

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::thread m_worker;
    std::atomic<bool> m_stop {false};
    int m_wake[2] = {-1, -1};
    int m_master = -1;
    int m_slaveKeeper = -1;
    int m_listener = -1;
    int m_client = -1;
    std::string m_slavePath;
    std::string m_aliasPath;
    uint16_t m_tcpPort = 0;
    // In the same process: the host's clock and its line's rate.
    std::function<int64_t()> m_clock;
    bool m_inProcess = false;
    bool m_inProcessClosed = false;
    int m_lineBaudRate = 0;

    std::vector<Bytes> m_busAddresses;
    std::map<uint16_t, Bytes> m_tables;
    std::map<uint16_t, std::deque<Bytes>> m_tableReads;
    // Records by their selector: a read's first request byte, or the record
    // index for tables filled by SetRecord.
    struct RecordTable {
        bool byIndex = false;
        std::map<uint16_t, Bytes> records;
    };
    std::map<uint16_t, RecordTable> m_tableRecords;
    std::set<std::pair<uint16_t, uint16_t>> m_writeProtected; // table, index
    bool m_strict = false;
    std::map<uint16_t, uint8_t> m_tableWriteErrors;
    std::map<uint16_t, uint8_t> m_tableReadErrors;
    std::map<uint16_t, uint8_t> m_missingRecordErrors;
    std::set<uint8_t> m_readOnlyPageKinds;
    int m_internalScopeTable = -1;
    int m_scopeSelectionTable = -1;
    Bytes m_internalScopeStatus;
    // The memory pages' bytes in blocks of kMemoryBlockBytes, keyed by kind
    // and block start, with the bytes written marked: an oscilloscope's
    // memory of tens of kilobytes is a few blocks, not a node per byte.
    static constexpr uint32_t kMemoryBlockBytes = 4096;
    struct MemoryBlock {
        uint8_t bytes[kMemoryBlockBytes] = {};
        bool written[kMemoryBlockBytes] = {};
    };
    std::map<uint64_t, std::unique_ptr<MemoryBlock>> m_memory;
    Bytes m_identification {0, 0, 0, 0, 0, 0, 0};
    std::string m_passphrase;
    bool m_loginRequired = true;
    bool m_loggedIn = false;
    std::vector<FaultRule> m_faultRules; // in the order they are asked
    int64_t m_silentUntilUs = 0;
    int m_baudRate = 0;
    int m_turnaroundUs = 0;
    bool m_punctual = false; // worker thread only: it asked for real-time scheduling
    bool m_hasBootLoader = false;
    bool m_bootMode = false;
    bool m_flashOpen = false; // boot mode: command 4 came
    bool m_updateStarted = false; // command 4 came and no return to normal mode since
    bool m_bootLoaderComesUp = true;
    bool m_restarting = false;
    int m_restarts = 0;
    std::vector<Bytes> m_held;

    Bytes m_pending;
    int64_t m_pendingFirstUs = 0;
    std::vector<Outgoing> m_outgoing;
    int64_t m_lastDueUs = 0;
    Bytes m_log;
    std::vector<Frame> m_requests;
    std::vector<LoggedExchange> m_exchanges;
    std::FILE* m_logFile = nullptr;
    int m_repliesSent = 0;
    size_t m_bytesSent = 0;
    std::vector<ReplyTiming> m_replyTimings;
};

} // namespace fakedrive
