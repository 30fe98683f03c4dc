// The raw samples of an oscilloscope recording: a communication thread writes
// time-stamped records into an input ring, the GUI thread moves them in order
// into a linear store and reads them from there.
//
// A record is (channels + 1) 8-byte words: the time stamp (signed, 100 ns since
// 1601-01-01 UTC; -1 while unset or being written), then one double per value
// position (quiet NaN while unset).
//
// Sequence indices and the counts of written and dropped records are 64-bit, so
// a long recording never wraps them around.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace lm {

namespace recordwords {
// Record words of a ring are read and written on two threads: single-copy
// atomic access keeps each word whole, the counter's ordering does the rest.
inline uint64_t LoadWord(const uint64_t* word) { return __atomic_load_n(word, __ATOMIC_RELAXED); }
inline void StoreWord(uint64_t* word, uint64_t value) { __atomic_store_n(word, value, __ATOMIC_RELAXED); }

inline uint64_t DoubleBits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double BitsDouble(uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
} // namespace recordwords

// A contiguous run of records inside a buffer.
struct ScopeSampleBlock {
    const uint64_t* records = nullptr;
    uint64_t index = 0; // sequence index of the first record
    uint32_t count = 0;
    uint64_t lost = 0;  // records overwritten before they could be read
};

// Records in one block of memory, either a ring that never fills (the oldest
// record is overwritten) or a linear store that is full at its capacity.
//
// A ring may have one writer (Append, AppendAt) and one reader (CountFrom,
// GetBlock) on different threads; everything else belongs to one thread.
class ScopeSampleBuffer {
public:
    using Index = uint64_t;
    static constexpr Index kNoIndex = ~Index(0);

    ScopeSampleBuffer() = default;
    ScopeSampleBuffer(uint32_t capacity, uint32_t channels, bool ring);
    ScopeSampleBuffer(const ScopeSampleBuffer&) = delete;
    ScopeSampleBuffer& operator=(const ScopeSampleBuffer&) = delete;

    // Allocates capacity records of channels values; false when that fails
    // (the buffer is then without storage). Capacity 0 only frees.
    bool Create(uint32_t capacity, uint32_t channels, bool ring);
    bool SetCapacity(uint32_t capacity) { return Create(capacity, m_channels, m_ring); }
    void Free();
    // Empties the buffer and marks every record unset.
    void Reset();
    void Fill();

    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetChannels() const { return m_channels; }
    bool IsRing() const { return m_ring; }
    Index GetWritten() const { return m_written.load(std::memory_order_acquire); }
    Index GetDropped() const { return m_dropped; }
    uint32_t GetNoOfSamples() const;
    bool IsEmpty() const { return GetWritten() == 0; }
    bool IsFull() const { return !m_ring && GetWritten() >= m_capacity; }
    uint32_t GetFreeSpace() const;

    Index GetFirstIndex() const;
    Index GetLastIndex() const;
    bool IsHeld(Index i) const;
    // The record at position i mod capacity; none without storage.
    uint64_t* GetRecord(Index i);
    const uint64_t* GetRecord(Index i) const;
    // The same, but none unless the record is held.
    const uint64_t* GetHeldRecord(Index i) const;
    int64_t GetTime(Index i) const;
    int64_t GetFirstTime() const;
    int64_t GetLastTime() const;
    double GetValue(Index i, uint32_t slot, double defaultValue) const;

    // Appends a record stamped with the current time; false when full or
    // without storage. Values beyond the channels are ignored; with fewer
    // values the record's last positions keep what they held.
    bool Append(const double* values, uint32_t count);
    bool AppendAt(const double* values, uint32_t count, int64_t time);

    // Linear store only: removes the n oldest records (counted in dropped).
    void DropFront(Index n);
    void MakeRoom(Index n);
    // Records from i to the newest, at most capacity.
    Index CountFrom(Index i) const;
    // The contiguous run from i (or from the oldest record still held, with the
    // skipped ones counted as lost) up to the newest record or the end of storage.
    bool GetBlock(Index i, ScopeSampleBlock& block) const;
    // Linear store only: copies as much of the block as fits; the source
    // position after the copied records (unchanged when nothing could be taken).
    Index AppendBlock(Index position, const ScopeSampleBlock& block);
    // Sets the number of records after they were filled through GetData.
    bool SetNoOfSamples(uint32_t n);

    // The records, (channels + 1) x capacity words, for reading files: a
    // linear store that dropped records from its front holds record i at
    // storage position (i + offset) mod capacity (GetRecord finds it).
    uint64_t* GetData() { return m_data.get(); }
    const uint64_t* GetData() const { return m_data.get(); }

private:
    friend class ScopeRawData;

    size_t RecordWords() const { return size_t(m_channels) + 1; }
    void SetWritten(Index n);
    bool AppendRecord(const double* values, uint32_t count, int64_t time, bool stampNow);
    // Removes n records starting at sequence index first of a linear store.
    void RemoveRecords(Index first, Index n);

    std::unique_ptr<uint64_t[]> m_data;
    uint32_t m_capacity = 0;
    uint32_t m_channels = 0;
    Index m_dropped = 0;
    // Linear store only: the storage position of its oldest record.
    Index m_offset = 0;
    std::atomic<Index> m_written{0};
    // Records the writer has begun: written, or written + 1 while one is filled.
    std::atomic<Index> m_claimed{0};
    bool m_ring = false;
};

// The input ring, the linear store, the channel table with scales and offsets,
// and three records of the device's own oscilloscope.
//
// The communication thread pushes samples into the ring without waiting for the
// GUI thread's transfer. Everything else is guarded: the store and the transfer
// by one lock, the ring's storage, the channel table and the device records by
// another, so that Clear and the table reads of the communication thread are safe
// beside the GUI thread's work.
class ScopeRawData {
public:
    using Index = ScopeSampleBuffer::Index;

    ScopeRawData(uint32_t maxNoOfSamples, uint32_t noOfChannels, bool withInput);
    virtual ~ScopeRawData();
    ScopeRawData(const ScopeRawData&) = delete;
    ScopeRawData& operator=(const ScopeRawData&) = delete;

    // Frees everything and allocates again; nothing is allocated when a size is 0.
    void Create(uint32_t maxNoOfSamples, uint32_t noOfChannels, bool withInput);
    // Empties the ring and the store.
    void Clear();
    // Lets the ring's and the store's storage and the channel table go.
    void Free();

    // Scale and offset the values in place (the k-th value with the k-th valid
    // channel's factor and offset), then add them to the ring; false when
    // there is no ring.
    virtual bool AddSampleAt(std::vector<double>& values, int64_t time);
    virtual void TransferInput();
    virtual bool AddSample(std::vector<double>& values);
    bool PushSample(std::vector<double>& values) { return AddSample(values); }
    bool PushSampleAt(std::vector<double>& values, int64_t time) { return AddSampleAt(values, time); }
    void ApplyScaling(std::vector<double>& values) const;

    // Moves what arrived into the store; with discardOldest the oldest stored
    // records make room first, else a full store takes nothing.
    void Update(bool discardOldest);
    void DiscardSamplesBefore(Index absoluteIndex);

    uint32_t GetMaxNoOfSamples() const;
    uint32_t GetNoOfSamples() const;
    uint32_t GetNoOfChannels() const;
    // Absolute indices keep counting when records are dropped from the front;
    // an empty store gives dropped - 1 for both.
    Index GetFirstSampleIndex() const;
    Index GetLastSampleIndex() const;
    int64_t GetFirstSampleTime() const;
    int64_t GetSampleTime(Index absoluteIndex) const;
    double GetSampleValue(uint32_t channel, Index absoluteIndex, double defaultValue) const;
    // Hands the stored records first..last (absolute indices, clipped to the
    // store) to visit(index, time, values) in order under one lock, values holding one
    // double per channel as GetSampleValue reads it: for reading many records
    // at once. visit returns false to stop after its record, and must neither
    // call this object nor wait long (the communication thread waits meanwhile).
    // Returns the index after the last record visited; last + 1 when none of the
    // range is stored.
    template <class Visit>
    Index VisitRecords(Index first, Index last, const std::vector<uint32_t>& channels, double defaultValue,
                       Visit&& visit) const
    {
        std::lock_guard<std::recursive_mutex> storeLock(m_storeLock);
        std::lock_guard<std::mutex> inputLock(m_inputLock);
        RecordRun run;
        if (!FindRecordRun(first, last, channels, run))
            return last + 1;
        // The diagram reads a few records at a time, many times a redraw:
        // the usual few channels' values need no allocation.
        double few[16];
        std::vector<double> many(run.words.size() > 16 ? run.words.size() : 0);
        double* const values = many.empty() ? few : many.data();
        const uint64_t* record = run.record;
        for (Index index = run.first; index <= run.last;) {
            for (size_t k = 0; k < run.words.size(); ++k)
                values[k] = run.words[k] == 0 ? defaultValue
                                              : recordwords::BitsDouble(recordwords::LoadWord(record + run.words[k]));
            const bool more = visit(index, static_cast<int64_t>(recordwords::LoadWord(record)),
                                    static_cast<const double*>(values));
            ++index;
            if (!more)
                return index;
            record += run.recordWords;
            if (record == run.storageEnd)
                record = run.storageBegin;
        }
        return run.last + 1;
    }

    void SetChannelId(uint32_t channel, int32_t id);
    int32_t GetChannelId(uint32_t channel) const;
    void SetInvalidId(int32_t id);
    int32_t GetInvalidId() const;
    bool IsChannelValid(uint32_t channel) const;
    uint32_t GetNoOfValidChannels() const;
    int32_t GetValidChannelId(uint32_t n) const;
    // The value position that a channel reads.
    int32_t GetSlot(uint32_t channel) const;

    void SetScale(uint32_t index, double value);
    void SetOffset(uint32_t index, double value);
    double GetScale(uint32_t index, double defaultValue) const;
    double GetOffset(uint32_t index, double defaultValue) const;

    void SetScopeSettings(const uint32_t (&words)[9]);
    void GetScopeSettings(uint32_t (&words)[9]) const;
    void SetScopeStatus(const uint32_t (&words)[3]);
    void GetScopeStatus(uint32_t (&words)[3]) const;
    void SetScopeInfo(const uint32_t (&words)[16]);
    void GetScopeInfo(uint32_t (&words)[16]) const;

    // The linear store, for the oscilloscope file that fills it directly; only
    // for a store without input ring.
    ScopeSampleBuffer& GetStore() { return m_store; }
    const ScopeSampleBuffer& GetStore() const { return m_store; }
    const ScopeSampleBuffer& GetInput() const { return m_input; }

private:
    // Where VisitRecords reads: the held part of first..last and each
    // channel's word in a record (0 for the default value).
    struct RecordRun {
        Index first = 0;
        Index last = 0;
        const uint64_t* record = nullptr;
        const uint64_t* storageBegin = nullptr;
        const uint64_t* storageEnd = nullptr;
        size_t recordWords = 0;
        std::vector<size_t> words;
    };
    // Called with both locks held; false when none of the range is stored.
    bool FindRecordRun(Index first, Index last, const std::vector<uint32_t>& channels, RecordRun& run) const;

    bool AddToInput(std::vector<double>& values, int64_t time, bool stampNow);
    // Called with the input lock held.
    void ScaleLocked(std::vector<double>& values) const;
    bool HasTables() const { return !m_channelIds.empty(); }
    void FreeTables();
    void RenumberSlots();
    // Removes the records of the last copy that the ring's writer may have
    // overwritten while they were copied; they count as lost.
    void DropTornRecords(const ScopeSampleBlock& block, Index copied, Index claimedAfterCopy);

    ScopeSampleBuffer m_input;
    ScopeSampleBuffer m_store;
    Index m_transferPosition = 0;
    uint32_t m_scopeStatus[3] = {};
    uint32_t m_scopeSettings[9] = {};
    uint32_t m_scopeInfo[16] = {};
    uint32_t m_noOfChannels = 0;
    std::vector<int32_t> m_channelIds;
    std::vector<int32_t> m_slots;
    int32_t m_invalidId = 0;
    std::vector<double> m_scales;
    std::vector<double> m_offsets;

    // Lock order: store before input.
    mutable std::recursive_mutex m_storeLock;
    mutable std::mutex m_inputLock;
};

} // namespace lm
