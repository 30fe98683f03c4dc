/*
 * Turns a 32-bit request key into one read from the drive and posts the answer as an event. The
 * upper 16 bits of the key choose the kind of read and the lower 16 bits are its index, so 0xB0003
 * is type 11, index 3. DoExecute prepares the block, lets Read fill it through the small helpers,
 * then stores the result and posts the reply, whether or not the read worked. The block starts
 * with only its first data word cleared, so the receiver has to look at the result before using
 * the bytes.
 */
#include "src/comm/dravonreadvaluecommand.h"

#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/zspprofinetname.h"
#include "src/comm/zsptableops.h"

#include <algorithm>
#include <cstring>

namespace {

using ZSP::ValueBlock;

constexpr uint32_t kStatusTableKey = 0x10002;
constexpr uint16_t kStatusTable = 88;
constexpr size_t kStatusWordCount = 16;
// Entries of an error-history record that only the newer boards fill.
constexpr size_t kExtendedStatusFirst = 12;

// The size check runs at compile time, so a record that outgrows the block stops the build instead
// of overrunning the event.
template <size_t N>
void Place(ValueBlock& block, const uint8_t (&record)[N])
{
    static_assert(N <= ValueBlock::kDataSize, "record larger than the data area");
    std::memcpy(block.Data(), record, N);
}

// Words are stored little-endian whatever the host: index 15 lands on bytes 60 to 63. The index is
// not checked against the block size.
void PlaceWord(ValueBlock& block, size_t index, uint32_t value)
{
    ZSP::SetLE32(block.Data() + index * 4, value);
}

// Reads a record that comes in a short and a long form; the format tells which.
template <size_t N, typename Read>
int ReadVersioned(Read read, ValueBlock& block)
{
    // The read goes into a local record first, so a failed transfer leaves the block's data and
    // its format 0 as they were.
    uint8_t record[N];
    int version = 0;
    const int result = read(record, version);
    if (result == 0) {
        Place(block, record);
        block.SetFormat(static_cast<uint16_t>(version));
    }
    return result;
}

template <size_t N, typename Read>
int ReadPlain(Read read, ValueBlock& block)
{
    uint8_t record[N];
    const int result = read(record);
    if (result == 0)
        Place(block, record);
    return result;
}

int ReadErrorHistoryEntry(ZSP::Connection& connection, unsigned index, ValueBlock& block)
{
    ZSP::StatusRecord record;
    const int result = ZSP::ReadStatusRecord(connection, static_cast<uint8_t>(index & 0xFF), record);
    // The record is copied before the result is looked at, so a failed read hands its record on
    // together with the error code.
    Place(block, record);
    if (result != 0)
        return result;
    // On boards other than GD and GDS, words 12 to 14 are zeroed and word 15 is set to 1, which
    // replaces whatever the record held there.
    const uint8_t board = connection.GetApplBoardType();
    if (board != static_cast<uint8_t>(ZSP::ApplBoardType::GD) && board != static_cast<uint8_t>(ZSP::ApplBoardType::GDS)) {
        for (size_t i = kExtendedStatusFirst; i < kStatusWordCount - 1; ++i)
            PlaceWord(block, i, 0);
        PlaceWord(block, kStatusWordCount - 1, 1);
    }
    return 0;
}

int ReadMMIEntry(ZSP::Connection& connection, unsigned index, ValueBlock& block)
{
    ZSP::MMIRecord record;
    int result = ZSP::ReadMMIRecordChecked(connection, index, record);
    // A failed transfer leaves no entry; the library's "no such record" is an index out of range.
    if (result != 0 && result != ZSP::kResultMMIIndexReserved && result != ZSP::kResultMMIIndexOutOfRange)
        record.Clear();
    // The translation follows the test above, which therefore sees the library's own code; the
    // out-of-range code would keep the record.
    if (result == 1)
        result = ZSP::kResultMMIIndexOutOfRange;
    std::memcpy(block.Data(), record.Bytes(), ZSP::MMIRecord::kSize);
    return result;
}

} // namespace

DravonReadValueCommand::DravonReadValueCommand(uint32_t key, wxEvtHandler* replyHandler)
    : DravonCommandProcessor(replyHandler), m_key(key)
{
}

DravonReadValueCommand::~DravonReadValueCommand() = default;

int DravonReadValueCommand::DoExecute(DravonComThread* thread)
{
    // A null thread ends the command before an event exists, so no reply is posted; past this
    // check one reply is posted for success and failure alike.
    if (thread == nullptr)
        return kResultNoThread;
    thread->SelectTarget(0);
    DravonValueWxEvent event;
    ZSP::ValueBlock& block = event.GetValueBlock();
    // The full key is the default id. Read may replace it with the group's id, so this has to come
    // first.
    block.SetId(m_key);
    const int result = Read(*thread, block);
    block.SetResult(result);
    PostReply(thread, event);
    return result;
}

int DravonReadValueCommand::Read(DravonComThread& thread, ZSP::ValueBlock& block) const
{
    ZSP::Connection& c = thread.GetConnection();
    const unsigned type = m_key >> 16;
    const unsigned index = m_key & 0xFFFF;
    const auto table = static_cast<uint16_t>(index);
    // The group reads answer for the whole group, whatever index was asked.
    const auto answerForGroup = [&] { block.SetId(m_key & 0xFFFF0000u); };
    switch (type) {
    case 1:
        // Other type 1 keys touch no table and report success with the first data word at zero.
        if (m_key != kStatusTableKey)
            return 0;
        return ReadPlain<4>([&](ZSP::FourBytes& b) { return ZSP::ReadTableDword(c, kStatusTable, b); }, block);
    case 2: {
        ZSP::ParameterRecord record;
        const int result = ZSP::ReadParameterRecord(c, index, record);
        std::memcpy(block.Data(), record.Bytes(), ZSP::ParameterRecord::kSize);
        return result;
    }
    case 3:
        // A request for 0x30007 is answered with the id 0x30000. The id changes before the
        // transfer, so it holds for a failed read too.
        answerForGroup();
        return ReadVersioned<ZSP::kTable66RecordSize>(
            [&](ZSP::Table66Record& r, int& v) { return ZSP::ReadTable66Record(c, r, v); }, block);
    case 4:
        answerForGroup();
        return ReadVersioned<ZSP::kTable85RecordSize>(
            [&](ZSP::Table85Record& r, int& v) { return ZSP::ReadTable85Record(c, r, v); }, block);
    case 5:
        answerForGroup();
        return ReadPlain<ZSP::kBoardIdentificationSize>(
            [&](ZSP::BoardIdentification& r) { return ZSP::ReadBoardIdentification(c, r); }, block);
    case 6: {
        // The value travels as the bytes of a double in host order, unlike the little-endian words
        // that PlaceWord writes.
        double value = 0;
        const int result = ZSP::ReadTableFloat(c, table, value);
        if (result == 0)
            std::memcpy(block.Data(), &value, sizeof value);
        return result;
    }
    case 7:
        return ReadPlain<4>([&](ZSP::FourBytes& b) { return ZSP::ReadTableDword(c, table, b); }, block);
    case 8: {
        answerForGroup();
        uint32_t flags = 0;
        const bool newLayout = ZSP::HasNewStatusFlagLayout(thread.GetFirmwareVersion(), c.GetApplBoardType());
        const int result = ZSP::ReadStatusFlags(c, flags, newLayout);
        if (result == 0)
            PlaceWord(block, 0, flags);
        return result;
    }
    case 9:
        answerForGroup();
        return ReadVersioned<ZSP::kTable115RecordSize>(
            [&](ZSP::Table115Record& r, int& v) { return ZSP::ReadTable115Record(c, r, v); }, block);
    case 10:
        answerForGroup();
        return ReadPlain<ZSP::kTable84RecordSize>(
            [&](ZSP::Table84Record& r) { return ZSP::ReadTable84Record(c, r); }, block);
    case 11:
        return ReadErrorHistoryEntry(c, index, block);
    case 12: {
        answerForGroup();
        const int result =
            ReadPlain<ZSP::kVersionRecordSize>([&](ZSP::VersionRecord& r) { return ZSP::ReadVersionRecord(c, r); }, block);
        if (result == 0)
            block.SetFormat(1);
        return result;
    }
    case 14:
        return ReadMMIEntry(c, index, block);
    case 19: {
        ZSP::InfoWords words;
        const int result = ZSP::ReadInfoWords(c, words);
        if (result == 0)
            for (size_t i = 0; i < ZSP::kInfoWordCount; ++i)
                ZSP::SetLE16(block.Data() + i * 2, words[i]);
        return result;
    }
    case 20: {
        uint32_t value = 0;
        const int result = ZSP::ReadTableByte(c, table, value);
        if (result == 0)
            PlaceWord(block, 0, value);
        return result;
    }
    case 21:
        answerForGroup();
        return ReadPlain<4>([&](ZSP::FourBytes& b) { return ZSP::ReadTable188(c, b); }, block);
    case 22: {
        ZSP::ProfinetName name;
        const int result = ZSP::ReadProfinetName(c, name);
        if (result == 0)
            std::memcpy(block.Data(), name, sizeof name);
        return result;
    }
    case 24:
        return ReadPlain<ZSP::kLookupTableHeaderSize>(
            [&](ZSP::LookupTableHeader& h) { return ZSP::ReadLookupTableHeader(c, h); }, block);
    case 25: {
        // The part is read straight into the event without a local copy, which relies on its size
        // being exactly that of the data area.
        static_assert(ZSP::kLookupTableDataSize == ZSP::ValueBlock::kDataSize, "the lookup table fills the data area");
        auto& data = *reinterpret_cast<ZSP::LookupTableData*>(block.Data());
        return ZSP::ReadLookupTablePart(c, static_cast<int>(index), data);
    }
    default:
        return kResultUnknownType;
    }
}
