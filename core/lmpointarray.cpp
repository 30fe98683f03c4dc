/*
 * Stores coordinate pairs in a ring and offers lookup, statistics, transforms, sorting and
 * visiting on them. The storage is allocated by the first insertion, and Free returns the array to
 * that unallocated state while keeping its capacity. Methods that take an index check it against
 * m_count and then reach the pair through At and Slot, which add m_head and wrap. Code that
 * changes m_head, m_count or m_capacity has to keep m_count <= m_capacity, and m_head < m_capacity
 * while storage exists.
 */
#include "core/lmpointarray.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace lm {

DoubleValuePairArray::DoubleValuePairArray(const DoubleValuePairArray& other) { Assign(other); }

DoubleValuePairArray& DoubleValuePairArray::operator=(const DoubleValuePairArray& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

void DoubleValuePairArray::Assign(const DoubleValuePairArray& other)
{
    if (this == &other)
        return;
    // The old storage goes first and the count stays 0 until the copy is complete, so a failed
    // allocation leaves a valid empty array.
    m_pairs.reset();
    m_capacity = other.m_capacity;
    m_count = 0;
    m_head = 0;
    if (other.m_pairs) {
        m_pairs.reset(new DoubleValuePair[m_capacity]());
        // Reading through At puts the oldest pair in slot 0, so the copy starts unwrapped with
        // m_head 0 wherever the source's ring began.
        for (uint32_t i = 0; i < other.m_count; ++i)
            m_pairs[i] = other.At(i);
        m_count = other.m_count;
    }
}

// With m_capacity 4 and m_head 3, index 2 lands in slot (3 + 2) % 4 = 1. The capacity must not be
// 0 here, so callers first make sure that storage or a pair exists.
uint32_t DoubleValuePairArray::Slot(uint32_t index) const
{
    // m_head < m_capacity and index < m_count <= m_capacity: no overflow in 64 bits.
    return static_cast<uint32_t>((static_cast<uint64_t>(m_head) + index) % m_capacity);
}

void DoubleValuePairArray::Unwrap()
{
    if (m_head == 0 || !m_pairs)
        return;
    // The whole ring is rotated, unused slots included, because the pairs may lie on both sides of
    // its end. With capacity 4, head 3 and two pairs, slots 3 and 0 become slots 0 and 1.
    std::rotate(m_pairs.get(), m_pairs.get() + m_head, m_pairs.get() + m_capacity);
    m_head = 0;
}

void DoubleValuePairArray::Free()
{
    m_pairs.reset();
    m_count = 0;
    m_head = 0;
}

void DoubleValuePairArray::SetCapacity(uint32_t capacity)
{
    // The pairs are discarded, not carried over: m_capacity must match the size of the allocated
    // storage, so the storage has to go before the number changes.
    Free();
    m_capacity = capacity;
}

bool DoubleValuePairArray::Allocate()
{
    if (m_pairs)
        return true;
    // A capacity of 0 can hold nothing, and refusing it here also keeps Slot from dividing by
    // zero.
    if (m_capacity == 0)
        return false;
    m_pairs.reset(new DoubleValuePair[m_capacity]());
    return true;
}

bool DoubleValuePairArray::Add(double x, double y)
{
    if (!Allocate())
        return false;
    if (m_count == m_capacity) {
        // The slot of the oldest pair takes the newest one.
        m_pairs[m_head] = {x, y};
        // The second oldest pair becomes index 0. With capacity 1 this gives slot 0 again.
        m_head = Slot(1);
        return true;
    }
    // Index m_count is the first free slot behind the newest pair; it exists because the full case
    // has returned above.
    m_pairs[Slot(m_count)] = {x, y};
    ++m_count;
    return true;
}

bool DoubleValuePairArray::PushFront(double x, double y, bool refuseWhenFull)
{
    if (!Allocate())
        return false;
    if (m_count == m_capacity) {
        if (refuseWhenFull)
            return false;
        // Giving up the last index is enough to drop the newest pair: in a full ring its slot lies
        // just before m_head, and that is the slot written below.
        --m_count;
    }
    // Steps back one slot, with the wrap written out because m_head is unsigned: from slot 0 in a
    // ring of 4 it goes to slot 3.
    m_head = m_head == 0 ? m_capacity - 1 : m_head - 1;
    m_pairs[m_head] = {x, y};
    ++m_count;
    return true;
}

bool DoubleValuePairArray::Set(uint32_t index, double x, double y)
{
    // The index just past the end appends. On a full array that drops the oldest pair, so the new
    // one ends up at m_count - 1.
    if (index == m_count)
        return Add(x, y);
    if (index > m_count)
        return false;
    At(index) = {x, y};
    return true;
}

bool DoubleValuePairArray::SetX(uint32_t index, double x)
{
    if (index >= m_count)
        return false;
    At(index).x = x;
    return true;
}

bool DoubleValuePairArray::SetY(uint32_t index, double y)
{
    if (index >= m_count)
        return false;
    At(index).y = y;
    return true;
}

bool DoubleValuePairArray::GetPair(uint32_t index, double& x, double& y) const
{
    // On failure x and y keep the values the caller gave them.
    if (index >= m_count)
        return false;
    x = At(index).x;
    y = At(index).y;
    return true;
}

double DoubleValuePairArray::GetX(uint32_t index, double defaultValue) const
{
    return index < m_count ? At(index).x : defaultValue;
}

double DoubleValuePairArray::GetY(uint32_t index, double defaultValue) const
{
    return index < m_count ? At(index).y : defaultValue;
}

double DoubleValuePairArray::GetScaledX(uint32_t index, double factor, double offset, double defaultValue) const
{
    return index < m_count ? At(index).x * factor + offset : defaultValue;
}

double DoubleValuePairArray::GetScaledY(uint32_t index, double factor, double offset, double defaultValue) const
{
    return index < m_count ? At(index).y * factor + offset : defaultValue;
}

// The member pointer selects x or y, so one scan serves all four minimum and maximum getters.
double DoubleValuePairArray::Extreme(double DoubleValuePair::*coordinate, bool largest, double defaultValue) const
{
    if (m_count == 0)
        return defaultValue;
    double extreme = At(0).*coordinate;
    for (uint32_t i = 1; i < m_count; ++i) {
        const double value = At(i).*coordinate;
        if (largest ? value > extreme : value < extreme)
            extreme = value;
    }
    return extreme;
}

double DoubleValuePairArray::GetMaxX(double defaultValue) const
{
    return Extreme(&DoubleValuePair::x, true, defaultValue);
}

double DoubleValuePairArray::GetMinX(double defaultValue) const
{
    return Extreme(&DoubleValuePair::x, false, defaultValue);
}

double DoubleValuePairArray::GetMaxY(double defaultValue) const
{
    return Extreme(&DoubleValuePair::y, true, defaultValue);
}

double DoubleValuePairArray::GetMinY(double defaultValue) const
{
    return Extreme(&DoubleValuePair::y, false, defaultValue);
}

double DoubleValuePairArray::Mean(double DoubleValuePair::*coordinate, uint32_t first, uint32_t last,
                                  double defaultValue) const
{
    // This test must come before the clamp, since m_count - 1 would wrap to a huge value for an
    // empty array.
    if (m_count == 0)
        return defaultValue;
    // Both bounds are inclusive and only the upper one is clamped. With 5 pairs, first 3 and last
    // 10 average indexes 3 and 4; first 5 would exceed the clamped last and give the default.
    last = std::min(last, m_count - 1);
    if (first > last)
        return defaultValue;
    double sum = 0;
    for (uint32_t i = first; i <= last; ++i)
        sum += At(i).*coordinate;
    return sum / (last - first + 1);
}

double DoubleValuePairArray::GetMeanX(uint32_t first, uint32_t last, double defaultValue) const
{
    return Mean(&DoubleValuePair::x, first, last, defaultValue);
}

double DoubleValuePairArray::GetMeanY(uint32_t first, uint32_t last, double defaultValue) const
{
    return Mean(&DoubleValuePair::y, first, last, defaultValue);
}

void DoubleValuePairArray::Translate(double dx, double dy)
{
    for (uint32_t i = 0; i < m_count; ++i) {
        At(i).x += dx;
        At(i).y += dy;
    }
}

void DoubleValuePairArray::Scale(double fx, double fy)
{
    for (uint32_t i = 0; i < m_count; ++i) {
        At(i).x *= fx;
        At(i).y *= fy;
    }
}

bool DoubleValuePairArray::Process(DoubleValuePairProcessor& processor) const
{
    if (!m_pairs || m_count == 0)
        return false;
    // The slots from the oldest on, wrapping once: no division per pair.
    uint64_t slot = m_head;
    for (uint32_t i = 0; i < m_count; ++i, ++slot) {
        if (slot == m_capacity)
            slot = 0;
        // A processor that returns false stops the walk, and the caller gets the same false as for
        // an empty array.
        if (!processor.Process(i, m_count, m_pairs[slot]))
            return false;
    }
    return true;
}

void DoubleValuePairArray::SortBy(double DoubleValuePair::*coordinate, bool ascending)
{
    if (m_count < 2)
        return;
    // A strict order even with NaN (which a plain comparison would make
    // inconsistent, and the sort undefined): NaN goes behind every number.
    auto before = [coordinate, ascending](const DoubleValuePair& a, const DoubleValuePair& b) {
        const double u = a.*coordinate;
        const double v = b.*coordinate;
        // True only when a is a number and b is NaN; two NaNs count as equal.
        if (std::isnan(u) || std::isnan(v))
            return !std::isnan(u) && std::isnan(v);
        return ascending ? u < v : u > v;
    };
    // std::sort needs the pairs in one contiguous run from slot 0. It is not stable, so pairs with
    // equal coordinates may change their relative order.
    Unwrap();
    std::sort(m_pairs.get(), m_pairs.get() + m_count, before);
}

void DoubleValuePairArray::SortByX(bool ascending) { SortBy(&DoubleValuePair::x, ascending); }
void DoubleValuePairArray::SortByY(bool ascending) { SortBy(&DoubleValuePair::y, ascending); }

void DoubleValuePairArray::Swap(DoubleValuePairArray& other)
{
    // Count, capacity and head describe the storage, so they have to move together with the
    // pointer. No pair is copied.
    std::swap(m_pairs, other.m_pairs);
    std::swap(m_count, other.m_count);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_head, other.m_head);
}

void DoubleValuePairArray::TakeFrom(DoubleValuePairArray& other)
{
    // After the exchange other holds this array's former pairs, which Free then releases; other
    // also keeps this array's former capacity.
    Swap(other);
    other.Free();
}

} // namespace lm
