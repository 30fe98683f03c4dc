/*
 * Collects scaled, time-stamped records in a ring and moves them in order into a linear store that
 * is read by absolute index. A sample is scaled under the input lock and appended to the ring;
 * Update then makes room in the store if asked and copies the pending records under the store lock
 * alone, so the writer never waits for a copy. Because the writer may overtake that copy, it
 * announces each record in a claim counter before touching it, and the copier checks that counter
 * afterwards and removes what may be torn. Absolute index means records dropped from the store's
 * front plus position in the store. Where both locks are needed, the store lock is taken first.
 */
#include "core/lmscoperawdata.h"

#include "core/lmparse.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace lm {

namespace {

constexpr uint64_t kUnsetTime = ~uint64_t(0); // -1
constexpr uint64_t kQuietNaN = 0x7FF8000000000000ull;

using recordwords::BitsDouble;
using recordwords::DoubleBits;
using recordwords::LoadWord;
using recordwords::StoreWord;

} // namespace

// ---------------------------------------------------------------- buffer

ScopeSampleBuffer::ScopeSampleBuffer(uint32_t capacity, uint32_t channels, bool ring)
{
    Create(capacity, channels, ring);
}

// The old storage is gone even when this fails. m_capacity is set only once the allocation has
// succeeded, so the rest of the class can rely on storage implying a capacity above 0, which the
// modulo in GetRecord needs.
bool ScopeSampleBuffer::Create(uint32_t capacity, uint32_t channels, bool ring)
{
    Free();
    m_ring = ring;
    if (capacity == 0)
        return true;
    const size_t recordWords = size_t(channels) + 1;
    // Dividing instead of multiplying keeps the test itself from overflowing: it fails exactly
    // when recordWords * capacity * 8 bytes would not fit in size_t.
    if (recordWords > std::numeric_limits<size_t>::max() / sizeof(uint64_t) / capacity)
        return false;
    m_data.reset(new (std::nothrow) uint64_t[recordWords * capacity]);
    if (!m_data)
        return false;
    m_capacity = capacity;
    m_channels = channels;
    Fill();
    return true;
}

// m_channels and m_ring keep their values, so that SetCapacity can allocate again with the same
// layout.
void ScopeSampleBuffer::Free()
{
    m_data.reset();
    m_capacity = 0;
    SetWritten(0);
    m_dropped = 0;
    m_offset = 0;
}

void ScopeSampleBuffer::Reset()
{
    SetWritten(0);
    m_dropped = 0;
    m_offset = 0;
    Fill();
}

void ScopeSampleBuffer::Fill()
{
    if (!m_data)
        return;
    uint64_t* word = m_data.get();
    for (uint32_t record = 0; record < m_capacity; ++record) {
        StoreWord(word++, kUnsetTime);
        for (uint32_t slot = 0; slot < m_channels; ++slot)
            StoreWord(word++, kQuietNaN);
    }
}

// The minimum is taken in 64 bits before narrowing, because a ring's written count keeps growing
// past its capacity.
uint32_t ScopeSampleBuffer::GetNoOfSamples() const
{
    return static_cast<uint32_t>(std::min<Index>(m_capacity, GetWritten()));
}

uint32_t ScopeSampleBuffer::GetFreeSpace() const
{
    // A ring always accepts a record by overwriting its oldest, so its whole capacity counts as
    // free.
    if (m_ring)
        return m_capacity;
    return m_capacity - GetNoOfSamples();
}

// In a ring of capacity 4 with 10 records written, indices 6 to 9 are still held and the result is
// 6. A linear store never has more written than its capacity, so its first index is 0; its dropped
// records are counted separately.
ScopeSampleBuffer::Index ScopeSampleBuffer::GetFirstIndex() const
{
    const Index written = GetWritten();
    if (written == 0 || !m_data)
        return kNoIndex;
    return written > m_capacity ? written - m_capacity : 0;
}

ScopeSampleBuffer::Index ScopeSampleBuffer::GetLastIndex() const
{
    const Index written = GetWritten();
    return written == 0 ? kNoIndex : written - 1;
}

// The test for kNoIndex has to stay: for an empty buffer GetLastIndex returns kNoIndex too, the
// largest index, and would pass as an upper bound.
bool ScopeSampleBuffer::IsHeld(Index i) const
{
    const Index first = GetFirstIndex();
    return first != kNoIndex && first <= i && i <= GetLastIndex();
}

// Does not check that record i is held; AppendRecord uses it to reach the position it is about to
// write. m_offset turns a sequence index of a linear store into its storage position and stays 0
// in a ring.
uint64_t* ScopeSampleBuffer::GetRecord(Index i)
{
    return m_data ? m_data.get() + ((i + m_offset) % m_capacity) * RecordWords() : nullptr;
}

const uint64_t* ScopeSampleBuffer::GetRecord(Index i) const
{
    return m_data ? m_data.get() + ((i + m_offset) % m_capacity) * RecordWords() : nullptr;
}

const uint64_t* ScopeSampleBuffer::GetHeldRecord(Index i) const
{
    return IsHeld(i) ? GetRecord(i) : nullptr;
}

// Gives -1 for a record that is not held, which is also the stamp of a record that is unset or
// being written.
int64_t ScopeSampleBuffer::GetTime(Index i) const
{
    const uint64_t* record = GetHeldRecord(i);
    return record ? static_cast<int64_t>(LoadWord(record)) : -1;
}

int64_t ScopeSampleBuffer::GetFirstTime() const
{
    const Index first = GetFirstIndex();
    return first == kNoIndex ? -1 : GetTime(first);
}

int64_t ScopeSampleBuffer::GetLastTime() const
{
    return IsEmpty() ? -1 : GetTime(GetLastIndex());
}

double ScopeSampleBuffer::GetValue(Index i, uint32_t slot, double defaultValue) const
{
    const uint64_t* record = GetHeldRecord(i);
    if (!record || slot >= m_channels)
        return defaultValue;
    // Word 0 of a record is its time stamp, so the value of slot 0 is in word 1.
    return BitsDouble(LoadWord(record + 1 + slot));
}

bool ScopeSampleBuffer::Append(const double* values, uint32_t count)
{
    return AppendRecord(values, count, 0, true);
}

bool ScopeSampleBuffer::AppendAt(const double* values, uint32_t count, int64_t time)
{
    return AppendRecord(values, count, time, false);
}

// Writes in a fixed order: claim, unset stamp, values, real stamp, written count. The count is
// stored last with release ordering, so a reader that sees it also sees the whole record. The time
// argument is used only when stampNow is false.
bool ScopeSampleBuffer::AppendRecord(const double* values, uint32_t count, int64_t time, bool stampNow)
{
    // A ring is never full, so for a ring without storage it is the m_data test that prevents a
    // modulo by a capacity of 0.
    if (IsFull() || !m_data)
        return false;
    const Index written = m_written.load(std::memory_order_relaxed);
    // A reader that sees any word of this record also sees the claim that
    // says the record's position is being reused.
    m_claimed.store(written + 1, std::memory_order_relaxed);
    // Pairs with the acquire fence in TransferInput. Without it the record's words could become
    // visible before the claim, and a torn copy would go unnoticed.
    std::atomic_thread_fence(std::memory_order_release);
    uint64_t* record = GetRecord(written);
    StoreWord(record, kUnsetTime);
    const uint32_t n = std::min(count, m_channels);
    for (uint32_t slot = 0; slot < n; ++slot)
        StoreWord(record + 1 + slot, DoubleBits(values[slot]));
    const int64_t stamp = stampNow ? static_cast<int64_t>(GetCurrentFileTime()) : time;
    StoreWord(record, static_cast<uint64_t>(stamp));
    SetWritten(written + 1);
    return true;
}

// Sets both counters to the same value, meaning that no record is in progress. The claim moves
// ahead only inside AppendRecord.
void ScopeSampleBuffer::SetWritten(Index n)
{
    m_claimed.store(n, std::memory_order_relaxed);
    m_written.store(n, std::memory_order_release);
}

// Sequence indices start again at 0 for the oldest remaining record, while m_dropped grows by the
// same amount, so absolute indices stay valid. If n exceeds what is held, only the records that
// existed are counted as dropped.
void ScopeSampleBuffer::DropFront(Index n)
{
    if (m_ring)
        return;
    const Index written = GetWritten();
    if (n < written) {
        // The records stay where they are: a full store in roll mode drops a
        // few old records on every tick, and moving all the others each time
        // would cost as much as the whole store.
        if (m_capacity != 0)
            m_offset = (m_offset + n) % m_capacity;
        m_dropped += n;
        SetWritten(written - n);
    } else {
        m_dropped += written;
        SetWritten(0);
        m_offset = 0;
    }
}

void ScopeSampleBuffer::MakeRoom(Index n)
{
    const uint32_t free = GetFreeSpace();
    if (free < n)
        DropFront(n - free);
}

// The cap at capacity matters for a ring whose reader has fallen behind: older records are already
// overwritten and cannot be fetched.
ScopeSampleBuffer::Index ScopeSampleBuffer::CountFrom(Index i) const
{
    const Index written = GetWritten();
    return i >= written ? 0 : std::min<Index>(written - i, m_capacity);
}

bool ScopeSampleBuffer::GetBlock(Index i, ScopeSampleBlock& block) const
{
    block.lost = 0;
    const Index written = GetWritten();
    if (i >= written || !m_data) {
        block.records = nullptr;
        block.index = i;
        block.count = 0;
        return false;
    }
    // Computed from the count read above rather than through GetFirstIndex, because the writer may
    // advance between two reads and the block must rest on a single count.
    const Index first = written > m_capacity ? written - m_capacity : 0;
    if (i < first) {
        block.lost = first - i;
        i = first;
    }
    // Equal positions mean a full lap is waiting, since i >= written was ruled out above. With
    // capacity 8, written 13 and i = 3, two records are lost and i becomes 5; both positions are
    // 5, so the block holds the 3 records up to the end of storage. The next call, from 8, yields
    // the other 5.
    const Index position = (i + m_offset) % m_capacity;
    const Index writePosition = (written + m_offset) % m_capacity;
    block.records = GetRecord(i);
    block.index = i;
    block.count = static_cast<uint32_t>(writePosition > position ? writePosition - position : m_capacity - position);
    return block.count != 0;
}

// The source is stepped with this buffer's record size, so both buffers must have the same number
// of channels. The result continues from block.index, not from position, so records the ring has
// already lost are skipped.
ScopeSampleBuffer::Index ScopeSampleBuffer::AppendBlock(Index position, const ScopeSampleBlock& block)
{
    if (m_ring || !m_data || !block.records || block.count == 0)
        return position;
    const uint32_t n = std::min(GetFreeSpace(), block.count);
    const Index written = GetWritten();
    const size_t recordWords = RecordWords();
    // The storage position steps on and wraps once: no division per record.
    Index slot = m_capacity != 0 ? (written + m_offset) % m_capacity : 0;
    for (uint32_t r = 0; r < n; ++r, ++slot) {
        if (slot == m_capacity)
            slot = 0;
        uint64_t* target = m_data.get() + slot * recordWords;
        const uint64_t* source = block.records + r * recordWords;
        for (size_t w = 0; w < recordWords; ++w)
            target[w] = LoadWord(source + w);
    }
    SetWritten(written + n);
    return block.index + n;
}

// A count above the capacity leaves the buffer empty instead of being cut.
bool ScopeSampleBuffer::SetNoOfSamples(uint32_t n)
{
    // The records were filled through GetData, from its start.
    m_dropped = 0;
    m_offset = 0;
    if (n > m_capacity) {
        SetWritten(0);
        return false;
    }
    SetWritten(n);
    return true;
}

// Closes the gap by moving later records down one at a time through GetRecord, because the run may
// wrap at the end of storage. m_dropped stays as it is, so the records that follow take over the
// indices of those removed.
void ScopeSampleBuffer::RemoveRecords(Index first, Index n)
{
    const Index written = GetWritten();
    if (m_ring || !m_data || first >= written || n == 0)
        return;
    // Limiting n also keeps i + n in the loop below from overflowing.
    n = std::min(n, written - first);
    const size_t recordBytes = RecordWords() * sizeof(uint64_t);
    for (Index i = first; i + n < written; ++i)
        std::memmove(GetRecord(i), GetRecord(i + n), recordBytes);
    SetWritten(written - n);
}

// ---------------------------------------------------------------- raw data

ScopeRawData::ScopeRawData(uint32_t maxNoOfSamples, uint32_t noOfChannels, bool withInput)
{
    Create(maxNoOfSamples, noOfChannels, withInput);
}

ScopeRawData::~ScopeRawData()
{
    Free();
}

// Holds both locks, since the writer and the readers depend on the buffers and the tables
// together. The ids, scales and offsets set before are lost and have to be set again.
void ScopeRawData::Create(uint32_t maxNoOfSamples, uint32_t noOfChannels, bool withInput)
{
    std::lock_guard<std::recursive_mutex> storeLock(m_storeLock);
    std::lock_guard<std::mutex> inputLock(m_inputLock);
    m_input.Reset();
    m_store.Reset();
    m_transferPosition = 0;
    FreeTables();
    m_noOfChannels = noOfChannels;
    if (maxNoOfSamples == 0 || noOfChannels == 0)
        return;
    if (withInput)
        m_input.Create(maxNoOfSamples, noOfChannels, true);
    m_store.Create(maxNoOfSamples, noOfChannels, false);
    // Each channel starts switched off, because its id equals the invalid id; factor 1 and offset
    // 0 leave values unchanged.
    m_channelIds.assign(noOfChannels, m_invalidId);
    m_slots.assign(noOfChannels, 0);
    m_scales.assign(noOfChannels, 1.0);
    m_offsets.assign(noOfChannels, 0.0);
}

void ScopeRawData::Clear()
{
    std::lock_guard<std::recursive_mutex> storeLock(m_storeLock);
    std::lock_guard<std::mutex> inputLock(m_inputLock);
    m_input.Reset();
    m_store.Reset();
    // The transfer position has to follow the ring's count back to its start, or new records would
    // lie before it and not be transferred.
    m_transferPosition = m_input.GetWritten();
}

void ScopeRawData::Free()
{
    std::lock_guard<std::recursive_mutex> storeLock(m_storeLock);
    std::lock_guard<std::mutex> inputLock(m_inputLock);
    // Let the storage go rather than mark every record empty first: a
    // document's store is tens of megabytes.
    m_input.Free();
    m_store.Free();
    m_transferPosition = 0;
    FreeTables();
}

// An empty id table is what HasTables tests. m_noOfChannels survives Free, so a range check
// against it alone would not protect the table accesses.
void ScopeRawData::FreeTables()
{
    m_channelIds = {};
    m_slots = {};
    m_scales = {};
    m_offsets = {};
}

bool ScopeRawData::AddSampleAt(std::vector<double>& values, int64_t time)
{
    return AddToInput(values, time, false);
}

bool ScopeRawData::AddSample(std::vector<double>& values)
{
    return AddToInput(values, 0, true);
}

// The caller's vector is changed even when the append fails, so passing the same vector again
// would scale it twice. Holding the lock across both steps keeps the table and the ring's storage
// from changing in between.
bool ScopeRawData::AddToInput(std::vector<double>& values, int64_t time, bool stampNow)
{
    std::lock_guard<std::mutex> inputLock(m_inputLock);
    ScaleLocked(values);
    const auto count = static_cast<uint32_t>(std::min<size_t>(values.size(), UINT32_MAX));
    return m_input.AppendRecord(values.data(), count, time, stampNow);
}

void ScopeRawData::ApplyScaling(std::vector<double>& values) const
{
    std::lock_guard<std::mutex> inputLock(m_inputLock);
    ScaleLocked(values);
}

// The drive sends one value per valid channel, packed: the k-th value belongs
// to the k-th valid channel (its slot) and takes that channel's factor and
// offset. A channel switched off keeps a factor that no value may take.
void ScopeRawData::ScaleLocked(std::vector<double>& values) const
{
    if (!HasTables())
        return;
    for (size_t channel = 0; channel < m_noOfChannels; ++channel) {
        if (m_channelIds[channel] == m_invalidId)
            continue;
        const auto slot = static_cast<size_t>(m_slots[channel]);
        if (slot < values.size())
            values[slot] = m_scales[channel] * values[slot] + m_offsets[channel];
    }
}

// Does not take the input lock; the claim check after each copy takes its place. Update calls this
// while already holding the store lock, which is why that lock is recursive.
void ScopeRawData::TransferInput()
{
    std::lock_guard<std::recursive_mutex> storeLock(m_storeLock);
    // The first block runs to the write position or the end of the ring's
    // storage, the second takes the part after the wrap.
    for (int pass = 0; pass < 2; ++pass) {
        ScopeSampleBlock block;
        if (!m_input.GetBlock(m_transferPosition, block))
            return;
        const Index before = m_store.GetWritten();
        const Index next = m_store.AppendBlock(m_transferPosition, block);
        // Measured from the store itself, because it may have had room for only part of the block.
        const Index copied = m_store.GetWritten() - before;
        // Keeps the word loads of the copy ahead of the load of the claim counter. If the counter
        // were read earlier, an overwrite during the copy could be missed.
        std::atomic_thread_fence(std::memory_order_acquire);
        DropTornRecords(block, copied, m_input.m_claimed.load(std::memory_order_relaxed));
        m_transferPosition = next;
    }
}

// Overwriting proceeds from the oldest record, so the torn ones are at the start of the copy. With
// capacity 8 and a claim count of 15, record 14 is being written over record 6 and safeFrom is 7;
// of 3 records copied from index 5, the first 2 are removed.
void ScopeRawData::DropTornRecords(const ScopeSampleBlock& block, Index copied, Index claimedAfterCopy)
{
    // Once the writer has claimed record c, the record c - capacity at the same
    // position may have changed under the copy.
    const Index capacity = m_input.GetCapacity();
    const Index safeFrom = claimedAfterCopy > capacity ? claimedAfterCopy - capacity : 0;
    if (copied == 0 || block.index >= safeFrom)
        return;
    const Index torn = std::min(copied, safeFrom - block.index);
    m_store.RemoveRecords(m_store.GetWritten() - copied, torn);
}

void ScopeRawData::Update(bool discardOldest)
{
    std::lock_guard<std::recursive_mutex> storeLock(m_storeLock);
    // The writer may add records after this count. Those that no longer fit stay in the ring, and
    // m_transferPosition lets the next call pick them up.
    const Index n = m_input.CountFrom(m_transferPosition);
    if (n == 0)
        return;
    if (discardOldest)
        m_store.MakeRoom(n);
    if (!m_store.IsFull())
        TransferInput();
}

// An index below the dropped count refers to records already gone; the test also keeps the
// unsigned subtraction from wrapping. An index past the newest record empties the store.
void ScopeRawData::DiscardSamplesBefore(Index absoluteIndex)
{
    std::lock_guard<std::recursive_mutex> storeLock(m_storeLock);
    if (absoluteIndex >= m_store.GetDropped())
        m_store.DropFront(absoluteIndex - m_store.GetDropped());
}

uint32_t ScopeRawData::GetMaxNoOfSamples() const
{
    std::lock_guard<std::recursive_mutex> storeLock(m_storeLock);
    return m_store.GetCapacity();
}

uint32_t ScopeRawData::GetNoOfSamples() const
{
    std::lock_guard<std::recursive_mutex> storeLock(m_storeLock);
    return m_store.GetNoOfSamples();
}

uint32_t ScopeRawData::GetNoOfChannels() const
{
    std::lock_guard<std::mutex> inputLock(m_inputLock);
    return m_noOfChannels;
}

// For an empty store kNoIndex wraps the sum to dropped - 1, or to kNoIndex itself if nothing was
// ever dropped. Last minus first plus 1 then gives 1, so emptiness has to be read from
// GetNoOfSamples.
ScopeRawData::Index ScopeRawData::GetFirstSampleIndex() const
{
    std::lock_guard<std::recursive_mutex> storeLock(m_storeLock);
    return m_store.GetDropped() + m_store.GetFirstIndex();
}

ScopeRawData::Index ScopeRawData::GetLastSampleIndex() const
{
    std::lock_guard<std::recursive_mutex> storeLock(m_storeLock);
    return m_store.GetDropped() + m_store.GetLastIndex();
}

int64_t ScopeRawData::GetFirstSampleTime() const
{
    std::lock_guard<std::recursive_mutex> storeLock(m_storeLock);
    return m_store.GetFirstTime();
}

int64_t ScopeRawData::GetSampleTime(Index absoluteIndex) const
{
    std::lock_guard<std::recursive_mutex> storeLock(m_storeLock);
    if (absoluteIndex < m_store.GetDropped())
        return -1;
    return m_store.GetTime(absoluteIndex - m_store.GetDropped());
}

double ScopeRawData::GetSampleValue(uint32_t channel, Index absoluteIndex, double defaultValue) const
{
    std::lock_guard<std::recursive_mutex> storeLock(m_storeLock);
    // The slot table belongs to the input lock, so a single value needs both locks.
    std::lock_guard<std::mutex> inputLock(m_inputLock);
    if (!HasTables() || channel >= m_noOfChannels || absoluteIndex < m_store.GetDropped())
        return defaultValue;
    return m_store.GetValue(absoluteIndex - m_store.GetDropped(), static_cast<uint32_t>(m_slots[channel]),
                            defaultValue);
}

// The pointers put into run are valid only while the caller keeps the locks. With 100 records
// dropped and 50 held, the store covers 100 to 149, and a request for 90 to 120 is clipped to 100
// to 120.
bool ScopeRawData::FindRecordRun(Index first, Index last, const std::vector<uint32_t>& channels,
                                 RecordRun& run) const
{
    const Index dropped = m_store.GetDropped();
    const Index held = m_store.GetFirstIndex();
    if (held == ScopeSampleBuffer::kNoIndex)
        return false;
    run.first = std::max(first, dropped + held);
    run.last = std::min(last, dropped + m_store.GetLastIndex());
    if (run.first > run.last)
        return false;
    run.words.clear();
    for (uint32_t channel : channels) {
        const bool hasSlot = HasTables() && channel < m_noOfChannels &&
                             static_cast<uint32_t>(m_slots[channel]) < m_store.GetChannels();
        // The 1 skips the time stamp, which leaves word 0 free to mean that the channel gets the
        // default value.
        run.words.push_back(hasSlot ? size_t(m_slots[channel]) + 1 : 0);
    }
    run.recordWords = m_store.RecordWords();
    run.storageBegin = m_store.GetData();
    // One past the last record in storage: VisitRecords goes back to storageBegin when it gets
    // here, since the run may wrap.
    run.storageEnd = run.storageBegin + size_t(m_store.GetCapacity()) * run.recordWords;
    run.record = m_store.GetRecord(run.first - dropped);
    return true;
}

void ScopeRawData::SetChannelId(uint32_t channel, int32_t id)
{
    std::lock_guard<std::mutex> inputLock(m_inputLock);
    if (!HasTables() || channel >= m_noOfChannels)
        return;
    m_channelIds[channel] = id;
    RenumberSlots();
}

int32_t ScopeRawData::GetChannelId(uint32_t channel) const
{
    std::lock_guard<std::mutex> inputLock(m_inputLock);
    if (!HasTables() || channel >= m_noOfChannels)
        return m_invalidId;
    return m_channelIds[channel];
}

// Switches every channel off, because all ids are overwritten with the new invalid id. Call it
// before SetChannelId, not after.
void ScopeRawData::SetInvalidId(int32_t id)
{
    std::lock_guard<std::mutex> inputLock(m_inputLock);
    m_invalidId = id;
    std::fill(m_channelIds.begin(), m_channelIds.end(), id);
    RenumberSlots();
}

int32_t ScopeRawData::GetInvalidId() const
{
    std::lock_guard<std::mutex> inputLock(m_inputLock);
    return m_invalidId;
}

// Valid channels get consecutive positions in channel order; the others share the last position.
// While samples carry only one value per valid channel, that position receives none and keeps the
// NaN from Fill. Stored records are not rearranged, so after an id change they are read through
// the new slots.
void ScopeRawData::RenumberSlots()
{
    int32_t next = 0;
    for (size_t channel = 0; channel < m_channelIds.size(); ++channel) {
        if (m_channelIds[channel] == m_invalidId)
            m_slots[channel] = static_cast<int32_t>(m_noOfChannels) - 1;
        else
            m_slots[channel] = next++;
    }
}

bool ScopeRawData::IsChannelValid(uint32_t channel) const
{
    std::lock_guard<std::mutex> inputLock(m_inputLock);
    return HasTables() && channel < m_noOfChannels && m_channelIds[channel] != m_invalidId;
}

uint32_t ScopeRawData::GetNoOfValidChannels() const
{
    std::lock_guard<std::mutex> inputLock(m_inputLock);
    return static_cast<uint32_t>(
        std::count_if(m_channelIds.begin(), m_channelIds.end(), [this](int32_t id) { return id != m_invalidId; }));
}

// n counts valid channels only, as the decrement is reached only for a valid id. With ids 7,
// invalid, 9, n = 1 gives 9; an n beyond the valid channels gives the invalid id.
int32_t ScopeRawData::GetValidChannelId(uint32_t n) const
{
    std::lock_guard<std::mutex> inputLock(m_inputLock);
    for (int32_t id : m_channelIds) {
        if (id != m_invalidId && n-- == 0)
            return id;
    }
    return m_invalidId;
}

// A result of -1 means no table or a channel out of range. A channel that is switched off still
// has a position, so use IsChannelValid to recognise it.
int32_t ScopeRawData::GetSlot(uint32_t channel) const
{
    std::lock_guard<std::mutex> inputLock(m_inputLock);
    return HasTables() && channel < m_noOfChannels ? m_slots[channel] : -1;
}

// Affects only samples added from now on, since values are scaled before they enter the ring. The
// same holds for SetOffset.
void ScopeRawData::SetScale(uint32_t index, double value)
{
    std::lock_guard<std::mutex> inputLock(m_inputLock);
    if (HasTables() && index < m_noOfChannels)
        m_scales[index] = value;
}

void ScopeRawData::SetOffset(uint32_t index, double value)
{
    std::lock_guard<std::mutex> inputLock(m_inputLock);
    if (HasTables() && index < m_noOfChannels)
        m_offsets[index] = value;
}

double ScopeRawData::GetScale(uint32_t index, double defaultValue) const
{
    std::lock_guard<std::mutex> inputLock(m_inputLock);
    return HasTables() && index < m_noOfChannels ? m_scales[index] : defaultValue;
}

double ScopeRawData::GetOffset(uint32_t index, double defaultValue) const
{
    std::lock_guard<std::mutex> inputLock(m_inputLock);
    return HasTables() && index < m_noOfChannels ? m_offsets[index] : defaultValue;
}

namespace {

// The drive's scope records are read and written whole, under the input lock.
template <size_t N> void CopyLocked(std::mutex& lock, const uint32_t (&from)[N], uint32_t (&to)[N])
{
    std::lock_guard<std::mutex> inputLock(lock);
    std::copy(from, from + N, to);
}

} // namespace

// Create, Clear and Free leave these three records untouched, so they last until they are set
// again.
void ScopeRawData::SetScopeSettings(const uint32_t (&words)[9]) { CopyLocked(m_inputLock, words, m_scopeSettings); }
void ScopeRawData::GetScopeSettings(uint32_t (&words)[9]) const { CopyLocked(m_inputLock, m_scopeSettings, words); }
void ScopeRawData::SetScopeStatus(const uint32_t (&words)[3]) { CopyLocked(m_inputLock, words, m_scopeStatus); }
void ScopeRawData::GetScopeStatus(uint32_t (&words)[3]) const { CopyLocked(m_inputLock, m_scopeStatus, words); }
void ScopeRawData::SetScopeInfo(const uint32_t (&words)[16]) { CopyLocked(m_inputLock, words, m_scopeInfo); }
void ScopeRawData::GetScopeInfo(uint32_t (&words)[16]) const { CopyLocked(m_inputLock, m_scopeInfo, words); }

} // namespace lm
