/*
 * Keeps bytes in one owned heap block with a length and a capacity, where the length stays between
 * zero and the capacity. Reallocate is the one place that replaces the block; the other operations
 * copy or move bytes inside it and then adjust the length. A replaced block makes pointers from
 * GetData invalid. A buffer has no lock of its own; the queue locks only its list and passes
 * separate copies from one thread to another.
 */
#include "core/lmbytebuffer.h"

#include <algorithm>
#include <cstring>

namespace lm {

namespace {

// Growth step of Append.
constexpr int32_t kGrowth = 128;

} // namespace

ByteBuffer::ByteBuffer(int32_t capacity)
{
    if (capacity > 0)
        Reallocate(capacity);
}

// The terminating zero is not stored, and a null text gives an empty buffer without a block.
ByteBuffer::ByteBuffer(const char* text)
    : ByteBuffer(reinterpret_cast<const uint8_t*>(text),
                 text ? static_cast<int32_t>(std::min<size_t>(std::strlen(text), INT32_MAX)) : 0)
{
}

ByteBuffer::ByteBuffer(const uint8_t* bytes, int32_t n)
{
    if (!bytes || n <= 0)
        return;
    Reallocate(n);
    std::memcpy(m_data.get(), bytes, static_cast<size_t>(n));
    m_length = n;
}

ByteBuffer::ByteBuffer(const ByteBuffer& other)
{
    if (other.m_capacity > 0)
        Reallocate(other.m_capacity);
    if (other.m_length > 0)
        std::memcpy(m_data.get(), other.m_data.get(), static_cast<size_t>(other.m_length));
    m_length = other.m_length;
}

ByteBuffer::ByteBuffer(const ByteBuffer& other, int32_t position, int32_t n)
{
    // The block is made even when the range is invalid, so the result has room for 128 bytes or
    // more. With 10 bytes in other, position 7 and n 5, the length becomes min(5, 3) = 3.
    Reallocate(std::max(n, kGrowth));
    if (n > 0 && position >= 0 && position < other.m_length) {
        m_length = std::min(n, other.m_length - position);
        std::memcpy(m_data.get(), other.m_data.get() + position, static_cast<size_t>(m_length));
    }
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other)
{
    if (this == &other)
        return *this;
    // A block that is large enough is kept, so the capacity may stay above that of the source.
    if (!m_data || m_capacity < other.m_length)
        Reallocate(other.m_length);
    if (other.m_length > 0)
        std::memcpy(m_data.get(), other.m_data.get(), static_cast<size_t>(other.m_length));
    m_length = other.m_length;
    return *this;
}

void ByteBuffer::Reallocate(int32_t capacity)
{
    // At least one byte is allocated, so the pointer is non-null even for capacity 0, and the
    // trailing parentheses zero the block. The old block is released only after its bytes are
    // copied; a smaller capacity cuts the length.
    std::unique_ptr<uint8_t[]> data(new uint8_t[static_cast<size_t>(std::max(capacity, 1))]());
    const int32_t kept = std::min(m_length, capacity);
    if (kept > 0)
        std::memcpy(data.get(), m_data.get(), static_cast<size_t>(kept));
    m_data = std::move(data);
    m_capacity = capacity;
    m_length = kept;
}

bool ByteBuffer::Append(const uint8_t* bytes, int32_t n)
{
    if (n <= 0 || !bytes)
        return true;
    // Compared by subtraction because the sum itself could overflow. From here on, bytes must not
    // point into this buffer's own block, which Reallocate may free before the copy.
    if (n > INT32_MAX - m_length)
        return false;
    const int32_t needed = m_length + n;
    if (!m_data || m_capacity < needed) {
        // With capacity 128 and length 120, adding 100 bytes gives 256; adding 300 needs 420, so
        // 256 grows by another 300 to 556. The 64-bit sum cannot overflow, and the clamp still
        // leaves room for needed.
        int64_t capacity = int64_t(m_capacity) + kGrowth;
        if (capacity < needed)
            capacity += n;
        Reallocate(static_cast<int32_t>(std::min<int64_t>(capacity, INT32_MAX)));
    }
    std::memcpy(m_data.get() + m_length, bytes, static_cast<size_t>(n));
    m_length = needed;
    return true;
}

bool ByteBuffer::Append(const ByteBuffer& other)
{
    // A copy first, so that appending a buffer to itself reads stable bytes.
    const ByteBuffer source(other);
    return Append(source.GetData(), source.GetLength());
}

bool ByteBuffer::Append(const char* text)
{
    if (!text)
        return true;
    const size_t length = std::strlen(text);
    // A text that is too long is refused here, whereas the constructor cuts it.
    return length <= INT32_MAX && Append(reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(length));
}

ByteBuffer ByteBuffer::SubBuffer(int32_t position, int32_t n) const { return ByteBuffer(*this, position, n); }

ByteBuffer ByteBuffer::Extract(int32_t position, int32_t n)
{
    // Copy first, then remove; both clip the range at the end in the same way.
    ByteBuffer part = SubBuffer(position, n);
    Remove(position, n);
    return part;
}

void ByteBuffer::Remove(int32_t position, int32_t n)
{
    if (!m_data || position < 0 || position >= m_length || n <= 0)
        return;
    if (n >= m_length - position) {
        m_length = position;
        return;
    }
    // The ranges may overlap, hence memmove. Removing 2 bytes at position 1 of "abcdef" moves
    // "def" forward and leaves "adef".
    std::memmove(m_data.get() + position, m_data.get() + position + n, static_cast<size_t>(m_length - position - n));
    m_length -= n;
}

int32_t ByteBuffer::CopyTo(uint8_t* destination, int32_t size) const
{
    if (!destination || !m_data || m_length <= 0 || size < m_length)
        return 0;
    std::memcpy(destination, m_data.get(), static_cast<size_t>(m_length));
    return m_length;
}

bool ByteBuffer::SetLength(int32_t n)
{
    // The bytes gained by a larger length are not cleared; they hold whatever the block contains.
    if (n < 0 || n > m_capacity)
        return false;
    m_length = n;
    return true;
}

void ByteBuffer::Reserve(int32_t n)
{
    // The capacity never shrinks here, but n equal to it still makes a new block.
    if (n >= m_capacity && n > 0)
        Reallocate(n);
}

void ByteBuffer::Terminate()
{
    // The length becomes the whole capacity: 5 bytes in a block of 16 give length 16 with byte 15
    // set to zero.
    m_length = m_capacity;
    if (m_capacity >= 1)
        m_data[static_cast<size_t>(m_capacity - 1)] = 0;
}

void ByteBuffer::TerminateWide()
{
    m_length = m_capacity;
    if (m_capacity >= 2) {
        m_data[static_cast<size_t>(m_capacity - 1)] = 0;
        m_data[static_cast<size_t>(m_capacity - 2)] = 0;
    }
}

uint8_t ByteBuffer::GetAt(int32_t position) const
{
    if (!m_data || position < 0 || position >= m_length)
        return 0;
    return m_data[static_cast<size_t>(position)];
}

bool ByteBuffer::SetFirstByte(uint8_t value)
{
    if (!m_data || m_length <= 0)
        return false;
    m_data[0] = value;
    return true;
}

void ByteBuffer::ZeroFill()
{
    if (m_data && m_length > 0)
        std::memset(m_data.get(), 0, static_cast<size_t>(m_length));
}

int ByteBuffer::Sum() const
{
    // Unsigned, so that a huge buffer wraps instead of overflowing.
    unsigned sum = 0;
    for (int32_t i = 0; m_data && i < m_length; ++i)
        sum += m_data[static_cast<size_t>(i)];
    return static_cast<int>(sum);
}

void ByteBufferQueue::Push(const ByteBuffer& buffer)
{
    // Copied before locking, so other threads do not wait for the allocation.
    auto copy = std::make_unique<ByteBuffer>(buffer);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buffers.push_back(std::move(copy));
}

std::unique_ptr<ByteBuffer> ByteBufferQueue::Pop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_buffers.empty())
        return nullptr;
    // The pointer is moved out before its slot is destroyed, and the caller then owns the buffer.
    // An empty queue returns at once instead of waiting.
    std::unique_ptr<ByteBuffer> front = std::move(m_buffers.front());
    m_buffers.pop_front();
    return front;
}

} // namespace lm
