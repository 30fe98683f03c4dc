/*
 * Opens, identifies and closes the link to a drive, and carries its table and page transfers
 * through a wrapper object. Connecting chooses the wrapper, sets the port, goes online, logs in
 * and then reads the identification records, the later of which depend on the board type and
 * version read first. Reads and writes of tables and pages pass through one template, which makes
 * sure of the link and the bus address, runs the call and closes the link when the result says it
 * is gone. The identification is stored and copied out under one lock. Every link made gets a new
 * number, and what is noted about held control and the run word counts only for the link and
 * target it was noted on.
 */
#include "src/comm/zspconnection.h"

#include "common.wx/lmxclock.h"

#include "src/comm/zsprmsimulation.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

namespace ZSP {

const char* const Connection::kPassphrase = "PLOVIK";

namespace {

constexpr uint16_t kTableCommand = 3;
constexpr uint16_t kTableBoardIdentification = 2;
constexpr uint16_t kTableVersion = 89;
constexpr uint16_t kTableMMI = 90;
constexpr uint16_t kTable179 = 179;
constexpr uint16_t kTableFeatures01 = 199;
constexpr uint16_t kTableFeatures23 = 200;
constexpr unsigned kDeviceTextRecord = 31;
constexpr uint8_t kCommandReboot = 0x80;
constexpr uint8_t kFlashPageKind = 0x80;
constexpr size_t kFeatureBytesPerSet = FeatureSet::kBits / 8;

// Bits count from the lowest of each byte: bit 3 of the second byte is feature 8 * 1 + 3 = 11.
// Bytes past the reply's length count as 0, so a short reply leaves the remaining features off
// instead of taking what the buffer happens to hold.
void FillFeatureSet(FeatureSet& set, const TransferBuffer& buffer, size_t firstByte)
{
    for (size_t i = 0; i < kFeatureBytesPerSet; ++i) {
        const size_t at = firstByte + i;
        const uint8_t byte = at < buffer.GetLength() ? buffer.Data()[at] : 0;
        for (unsigned bit = 0; bit < 8; ++bit)
            set.Set(static_cast<unsigned>(8 * i) + bit, (byte >> bit) & 1);
    }
}

void SetAllFeatures(FeatureSet& set)
{
    for (unsigned bit = 0; bit < FeatureSet::kBits; ++bit)
        set.Set(bit, true);
}

// The makers tests set, by COM port number; connections are made on any thread.
struct PortWrapperMakers {
    // Held for each access to byPort, also while a maker runs.
    std::mutex mutex;
    std::map<int, Connection::WrapperMaker> byPort;
};

PortWrapperMakers& TheMakers()
{
    static auto* makers = new PortWrapperMakers; // never destroyed: a connection may close at exit
    return *makers;
}

// The wrapper a test set for the port; none for every port of the program.
std::unique_ptr<ZSP_RM> MakeTestWrapper(const DevicePort& port)
{
    // Makers are keyed by COM port number, so only a real serial port can have one.
    if (port.IsSimulator() || port.GetInterfaceType() != DevicePort::Serial)
        return nullptr;
    PortWrapperMakers& makers = TheMakers();
    // The maker is called with the mutex held, so it must not call SetPortWrapperMaker, which
    // would lock the same mutex again.
    const std::lock_guard<std::mutex> lock(makers.mutex);
    const auto found = makers.byPort.find(port.GetComPortNumber());
    return found != makers.byPort.end() ? found->second() : nullptr;
}

} // namespace

Connection::Connection()
    : m_sleep([](int ms) { lmx::SleepMs(ms); })
{
}

// The wrapper is still alive here, so a standing link goes offline before the wrapper is destroyed
// with the other members.
Connection::~Connection()
{
    Close();
}

// The simulator comes first, then a maker set for the port, then the real library. A maker that
// returns null falls through to the real one.
std::unique_ptr<ZSP_RM> Connection::CreateWrapper()
{
    if (m_port.IsSimulator())
        return std::make_unique<ZSP_RM_Simulation>();
    if (std::unique_ptr<ZSP_RM> made = MakeTestWrapper(m_port))
        return made;
    return std::make_unique<ZSP_RM>();
}

// An empty maker removes the entry. A change takes effect when a wrapper is next created; a
// connection that already has one is not touched.
void Connection::SetPortWrapperMaker(int comPort, WrapperMaker maker)
{
    PortWrapperMakers& makers = TheMakers();
    const std::lock_guard<std::mutex> lock(makers.mutex);
    if (maker)
        makers.byPort[comPort] = std::move(maker);
    else
        makers.byPort.erase(comPort);
}

// Tells whether a further library copy is free to take, not whether some connection already uses
// one.
bool Connection::IsLibraryLoaded()
{
    return ZSP_RM::GetFreeCopyCount() > 0;
}

// A wrapper is replaced only on a change between simulator and real port; going from one real port
// to another keeps it. Open calls this while no link stands, so no online wrapper is dropped.
void Connection::ChooseWrapper()
{
    const bool simulated = m_port.IsSimulator();
    if (m_wrapper && m_wrapperIsSimulated == simulated)
        return;
    // The old wrapper hands its library copy back before the new one takes one.
    m_wrapper.reset();
    m_wrapper = CreateWrapper();
    m_wrapperIsSimulated = simulated;
}

// Does nothing on a standing link. Otherwise the port is set first, then the bus address is
// cleared, and only then does the library go online; the result of the last step reached decides
// whether the link counts as made.
int Connection::Open()
{
    if (m_connected)
        return 0;
    ChooseWrapper();
    int result;
    if (m_port.GetInterfaceType() == DevicePort::Tcp && !m_port.IsSimulator())
        result = m_wrapper->SetTCPPort(kTcpPort, m_port.GetIpAddress().ToStdString().c_str());
    else if (!m_port.IsSimulator() && m_port.GetComPortNumber() <= 0)
        // A port whose number cannot be carried is never opened as another one.
        result = CommResult::kCannotOpenPort;
    else
        result = m_wrapper->SetCOMPort(m_port.GetComPortNumber(), m_port.GetBaudRate(kDefaultBaudRate));
    if (result == 0) {
        // m_connected is still false here, so a failure of the reset neither marks a state change
        // nor closes anything; the result of Online decides.
        ResetBusAddress();
        result = m_wrapper->Online();
    }
    m_connected = result == 0;
    // A fresh number for each link makes notes from the previous one stale without clearing them:
    // what was noted on link 4 no longer matches once link 5 stands.
    if (m_connected)
        m_presentLink = ++m_linksMade;
    return result;
}

// Any failure after the port was opened, such as a refused login, closes the link again, so a
// non-zero result leaves none standing.
int Connection::Connect()
{
    // A link that goes while connecting fails the connect; it never connects anew.
    const ConnectingScope connecting(*this);
    const int result = ConnectAndIdentify();
    if (result != 0)
        Close();
    return result;
}

// The order matters: the board type and the version decide whether table 179 is read, and the
// board type also sets the address slots that the following transfers use.
int Connection::ConnectAndIdentify()
{
    int result = Open();
    if (result != 0)
        return result;
    if (m_port.IsBluetooth())
        m_sleep(kBluetoothSettleMs);
    result = Login();
    if (result != 0)
        return result;
    // Without identification the connect ends after the login; the stored records and the address
    // slots stay as they are.
    if (m_port.IsSimulator() || !m_readIdentification)
        return 0;

    // These three records are required: the first failure skips the rest and fails the connect.
    result = ReadBoardIdentification();
    if (result == 0)
        result = ReadVersionRecord();
    if (result == 0)
        result = ReadTable179Value();
    if (result != 0)
        return result;
    // A drive that does not know the device text or its features still
    // connects; one that stopped answering does not.
    result = ReadDeviceText();
    if (CommResult::LinkIsGone(result))
        return result;
    // Other board types are not asked for features, and their stored feature sets stay unchanged.
    const uint8_t boardType = GetApplBoardType();
    if (boardType == 2 || boardType == 3) {
        result = ReadFeatureSets();
        if (CommResult::LinkIsGone(result))
            return result;
    }
    return 0;
}

// May be called repeatedly: the library goes offline only if a link stands, and the wrapper is
// kept for the next open. Link number 0 means no link, which makes HoldsNoControl and
// RunWordShownStopped answer false from here on.
int Connection::Close()
{
    if (m_connected) {
        m_wrapper->Offline();
        m_connected = false;
    }
    m_presentLink = 0;
    return 0;
}

// Returns a copy made under the lock, so the caller can use it while the thread stores a newer
// record.
Connection::BoardIdentificationRecord Connection::GetBoardIdentification() const
{
    std::lock_guard<std::mutex> lock(m_identificationLock);
    return m_identification.board;
}

uint8_t Connection::GetApplBoardType() const
{
    std::lock_guard<std::mutex> lock(m_identificationLock);
    return m_identification.board[28];
}

Connection::VersionRecordBytes Connection::GetVersionRecord() const
{
    std::lock_guard<std::mutex> lock(m_identificationLock);
    return m_identification.version;
}

int32_t Connection::GetFirmwareVersion() const
{
    std::lock_guard<std::mutex> lock(m_identificationLock);
    return GetVersionNumber(GetLE16(m_identification.version.data()));
}

uint32_t Connection::GetTable179Value() const
{
    std::lock_guard<std::mutex> lock(m_identificationLock);
    return m_identification.table179Value;
}

// Valid indices are 0 to 3. Any other throws std::out_of_range, a negative one too, since the cast
// turns it into a huge number.
FeatureSet Connection::GetFeatureSet(int index) const
{
    std::lock_guard<std::mutex> lock(m_identificationLock);
    return m_identification.featureSets.at(static_cast<size_t>(index));
}

// The stored text is zero-filled before it is written; the string ends at its first zero byte.
std::string Connection::GetDeviceText() const
{
    std::lock_guard<std::mutex> lock(m_identificationLock);
    return m_identification.deviceText.data();
}

// Calls the wrapper directly, not through Transfer, so the link must be open already, and a
// failure closes it only through Connect. The zero fill and the copy limit one below the size keep
// the text terminated.
int Connection::Login()
{
    m_loginBuffer.fill(0);
    std::strncpy(m_loginBuffer.data(), kPassphrase, m_loginBuffer.size() - 1);
    return m_wrapper->Login(m_loginBuffer.data());
}

// A failed read returns before the copy, so the caller's record is left untouched.
int Connection::ReadRecord(uint16_t table, uint8_t* record, size_t size)
{
    TransferBuffer buffer;
    const int result = ReadTable(table, buffer);
    return result != 0 ? result : buffer.CopyTo(record, size);
}

int Connection::ReadBoardIdentification()
{
    // Read whole and then stored, so that a reader never sees half a record; a
    // failed read writes nothing and leaves the stored record as it was.
    BoardIdentificationRecord board{};
    const int result = ReadRecord(kTableBoardIdentification, board.data(), board.size());
    if (result != 0)
        return result;
    {
        // The lock covers only the store, not the transfer, so the getters never wait for the
        // drive.
        std::lock_guard<std::mutex> lock(m_identificationLock);
        m_identification.board = board;
    }
    // Target 0 now goes to address 1 and target 1 to address 2. No address is selected yet after
    // an open, so the next transfer switches to the target's own.
    if (board[28] == 2)
        m_addressSlots = {1, 2}; // one controller per target
    return 0;
}

int Connection::ReadVersionRecord()
{
    VersionRecordBytes version{};
    const int result = ReadRecord(kTableVersion, version.data(), version.size());
    if (result != 0)
        return result;
    std::lock_guard<std::mutex> lock(m_identificationLock);
    m_identification.version = version;
    return 0;
}

// Needs the board identification and the version record read before it. A first board with version
// 0x30004 is skipped as a success and the stored value stays; from 0x30005 on the table is read.
int Connection::ReadTable179Value()
{
    const bool firstBoard = ApplBoardFamily(GetApplBoardType()) == static_cast<uint32_t>(ApplBoardType::GA);
    if (firstBoard && GetFirmwareVersion() < 0x30005)
        return 0; // older first boards have no table 179
    uint8_t value = 0;
    const int result = ReadRecord(kTable179, &value, 1);
    if (result == 0) {
        std::lock_guard<std::mutex> lock(m_identificationLock);
        m_identification.table179Value = value;
    }
    return result;
}

int Connection::ReadDeviceText()
{
    MMIRecord record;
    const int result = ReadMMIRecord(kDeviceTextRecord, record);
    // An invalid record is no error: the result is then 0 and the text stored earlier stays.
    if (result != 0 || !record.IsValid())
        return result;
    std::array<char, 17> text{};
    record.CopyUserName(text.data());
    std::lock_guard<std::mutex> lock(m_identificationLock);
    m_identification.deviceText = text;
    return 0;
}

// One table carries two sets back to back: the first starts at byte 0, the second right behind it
// at kFeatureBytesPerSet.
int Connection::ReadFeatureTable(uint16_t table, FeatureSet& first, FeatureSet& second)
{
    TransferBuffer buffer;
    const int result = ReadTable(table, buffer);
    if (result != 0) {
        // A drive that cannot tell is taken to offer everything.
        SetAllFeatures(first);
        SetAllFeatures(second);
        return result;
    }
    FillFeatureSet(first, buffer, 0);
    FillFeatureSet(second, buffer, kFeatureBytesPerSet);
    return 0;
}

// If the first table fails, the second is not asked for and all four sets offer everything; if
// only the second fails, sets 0 and 1 keep what was read. The sets are stored in either case, and
// the result tells the caller whether the link went.
int Connection::ReadFeatureSets()
{
    std::array<FeatureSet, 4> sets;
    int result = ReadFeatureTable(kTableFeatures01, sets[0], sets[1]);
    if (result != 0) {
        SetAllFeatures(sets[2]);
        SetAllFeatures(sets[3]);
    } else {
        result = ReadFeatureTable(kTableFeatures23, sets[2], sets[3]);
    }
    std::lock_guard<std::mutex> lock(m_identificationLock);
    m_identification.featureSets = sets;
    return result;
}

// Passes an address count of 0 to the library and forgets the selection and both slots, so that
// transfers select no address until a board identification sets the slots.
int Connection::ResetBusAddress()
{
    const uint8_t none[4] = {};
    const int result = m_wrapper->SetBusAdr(0, none);
    m_selectedAddress = 0;
    m_addressSlots = {0, 0};
    ApplyResultPolicy(result);
    return result;
}

int Connection::SelectBusAddress(uint8_t address)
{
    // Only a closed link reconnects here, so that a reconnect made by the
    // transfer itself keeps its state-change mark.
    if (!m_connected) {
        const int result = EnsureConnected();
        if (result != 0)
            return result;
    }
    const uint8_t bytes[4] = {address, 0, 0, 0};
    int result = m_wrapper->SetBusAdr(1, bytes);
    m_selectedAddress = address;
    if (result == 0)
        result = m_wrapper->Online(); // the library closes its port when the address changes
    ApplyResultPolicy(result);
    return result;
}

// Switches only when needed. With slots 1 and 2 and address 1 selected, a transfer for target 0
// costs nothing, while one for target 1 selects address 2 first. The index is not checked, so
// m_targetIndex must be 0 or 1.
int Connection::SelectTargetAddress()
{
    const uint8_t address = m_addressSlots[static_cast<size_t>(m_targetIndex)];
    return address == m_selectedAddress ? 0 : SelectBusAddress(address);
}

// Only results that mean a lost link close it; any other error leaves it standing for the next
// transfer. While Open is still running m_connected is false, so nothing happens then.
void Connection::ApplyResultPolicy(int result)
{
    if (m_connected && CommResult::LinkIsGone(result)) {
        MarkStateChange(false);
        Close();
    }
}

// The address is selected after the link is made, because opening resets the selection. If either
// step fails, the call does not run and that error is returned. A failed call is not repeated
// here; the next transfer starts again with the link.
template <typename Call>
int Connection::Transfer(Call call)
{
    int result = EnsureConnected();
    if (result != 0)
        return result;
    result = SelectTargetAddress();
    if (result != 0)
        return result;
    result = call();
    ApplyResultPolicy(result);
    return result;
}

int Connection::ReadTable(uint16_t table, TransferBuffer& buffer)
{
    return Transfer([&] {
        uint8_t length = 0;
        const int result = m_wrapper->RD_Table(table, &length, buffer.Data());
        // The length is taken over on success only; after a failure the buffer keeps the one it
        // had.
        if (result == 0)
            buffer.SetLength(length);
        return result;
    });
}

int Connection::WriteTable(uint16_t table, TransferBuffer& buffer)
{
    return Transfer([&] { return m_wrapper->WR_Table(table, buffer.GetLength(), buffer.Data()); });
}

// The buffer's length says how many bytes to read, so the caller must set it beforehand.
int Connection::ReadPage(uint8_t kind, uint32_t address, TransferBuffer& buffer)
{
    return Transfer([&] { return m_wrapper->RD_Page(kind, address, buffer.GetLength(), buffer.Data()); });
}

int Connection::WritePage(uint8_t kind, uint32_t address, TransferBuffer& buffer)
{
    return Transfer([&] { return m_wrapper->WR_Page(kind, address, buffer.GetLength(), buffer.Data()); });
}

// The buffer serves both ways: it carries the request in, and on success the reply's length
// replaces the request's.
int Connection::ReadTableRequest(uint16_t table, TransferBuffer& buffer)
{
    return Transfer([&] {
        uint8_t length = buffer.GetLength();
        const int result = m_wrapper->WR_RD_Table(table, 1, &length, buffer.Data());
        if (result == 0)
            buffer.SetLength(length);
        return result;
    });
}

int Connection::WriteTableReply(uint16_t table, TransferBuffer& buffer)
{
    return Transfer([&] {
        uint8_t length = buffer.GetLength();
        const int result = m_wrapper->WR_RD_Table(table, 0, &length, buffer.Data());
        if (result == 0)
            buffer.SetLength(length);
        return result;
    });
}

int Connection::WriteFlashRecord(uint32_t address, TransferBuffer& buffer, bool verify)
{
    // A page write can be repeated safely: one whose request or reply, or whose
    // read-back, went unanswered or came back garbled is made again (the
    // transfer makes the link again first where it went), so that one lost or
    // garbled reply does not leave the drive erased. A read-back that differs
    // is an answer, not a lost one.
    int result = CommResult::kNoReply;
    // Starts true so that the first attempt runs. If its reply is lost, a second follows; if that
    // one is answered with an error, the loop ends and the error is returned.
    bool outcomeUnknown = true;
    for (int attempt = 0; attempt < kFlashWriteAttempts && outcomeUnknown; ++attempt)
        result = WriteAndVerifyFlashRecord(address, buffer, verify, outcomeUnknown);
    return result;
}

int Connection::WriteFlashRecord(uint32_t address, const PageBytes& page, bool verify)
{
    TransferBuffer buffer = page.ToTransferBuffer();
    return WriteFlashRecord(address, buffer, verify);
}

// outcomeUnknown describes the last transfer made, so a lost read-back makes the caller repeat the
// write as well, not just the read.
int Connection::WriteAndVerifyFlashRecord(uint32_t address, TransferBuffer& buffer, bool verify,
                                          bool& outcomeUnknown)
{
    int result = WritePage(kFlashPageKind, address, buffer);
    outcomeUnknown = CommResult::OutcomeIsUnknown(result);
    if (result != 0 || !verify)
        return result;
    TransferBuffer readBack;
    // ReadPage asks for as many bytes as the buffer is long; without this the read-back would not
    // cover the bytes written.
    readBack.SetLength(buffer.GetLength());
    result = ReadPage(kFlashPageKind, address, readBack);
    outcomeUnknown = CommResult::OutcomeIsUnknown(result);
    if (result != 0)
        return result;
    return readBack.Equals(buffer) ? 0 : CommResult::kReadBackDiffers;
}

int Connection::SendCommandByte(uint8_t command)
{
    TransferBuffer buffer;
    buffer.Data()[0] = command;
    buffer.SetLength(1);
    const int result = WriteTable(kTableCommand, buffer);
    // Closing at once keeps later transfers from using a link that still counts as connected. A
    // reboot command that failed leaves the link alone.
    if (result == 0 && command == kCommandReboot)
        Close(); // the drive restarts
    return result;
}

int Connection::ReadMMIRecord(unsigned number, MMIRecord& record)
{
    TransferBuffer buffer;
    // The record number goes low byte first: 31 is sent as 0x1F, 0x00 and 300 as 0x2C, 0x01.
    buffer.Data()[0] = static_cast<uint8_t>(number);
    buffer.Data()[1] = static_cast<uint8_t>(number >> 8);
    buffer.Data()[2] = 5;
    buffer.SetLength(3);
    const int result = ReadTableRequest(kTableMMI, buffer);
    if (result != 0) {
        // Cleared so that a caller who ignores the result finds no data of an earlier record.
        // Result 1 gets a code of its own, since for this table it means the number is out of
        // range.
        record.Clear();
        return result == 1 ? kResultMMIIndexOutOfRange : result;
    }
    return buffer.CopyTo(record.Bytes(), RecordBase::kSize);
}

// Notes the link's number when nothing is held and 0 otherwise; without a link the number is 0
// too, so nothing is claimed then. Control taken anew also voids the releases collected so far.
void Connection::NoteHeldControl(bool holdsAnything)
{
    m_nothingHeldOnLink = holdsAnything ? 0 : m_presentLink.load();
    m_nothingHeldTarget = m_targetIndex;
    if (holdsAnything)
        m_releasedTables.clear();
}

// Collects releases until every table in the list has one. For a list of 5 and 6, noting 5 returns
// false and then 6 returns true; if the link was made anew or the target changed in between, the
// set is emptied first and 6 returns false. An empty list returns true.
bool Connection::NoteReleaseTaken(uint16_t table, std::initializer_list<uint16_t> tables)
{
    if (m_releasedOnLink != m_presentLink || m_releasedTarget != m_targetIndex) {
        m_releasedTables.clear();
        m_releasedOnLink = m_presentLink;
        m_releasedTarget = m_targetIndex;
    }
    m_releasedTables.insert(table);
    return std::all_of(tables.begin(), tables.end(),
                       [this](uint16_t each) { return m_releasedTables.count(each) != 0; });
}

// As with held control, 0 means not shown as stopped, and the target is noted along with the link.
void Connection::NoteRunWordStopped(bool stopped)
{
    m_stoppedOnLink = stopped ? m_presentLink.load() : 0;
    m_stoppedTarget = m_targetIndex;
}

// The check against 0 matters: without a link both numbers can be 0, and their equality would then
// pass for a stopped run word.
bool Connection::RunWordShownStopped() const
{
    return m_stoppedOnLink != 0 && m_stoppedOnLink == m_presentLink && m_stoppedTarget == m_targetIndex;
}

// True only for the link and target of the last note; after a reconnect or a change of target it
// is false until noted again.
bool Connection::HoldsNoControl() const
{
    return m_nothingHeldOnLink != 0 && m_nothingHeldOnLink == m_presentLink && m_nothingHeldTarget == m_targetIndex;
}

} // namespace ZSP
