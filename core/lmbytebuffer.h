// A growing byte buffer and a locked queue of byte buffers.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace lm {

// Lengths and positions are signed 32-bit; the data is not terminated unless asked.
class ByteBuffer {
public:
    ByteBuffer() = default;
    explicit ByteBuffer(int32_t capacity);
    explicit ByteBuffer(const char* text);
    ByteBuffer(const uint8_t* bytes, int32_t n);
    ByteBuffer(const ByteBuffer& other);
    // Up to n bytes of other from position; capacity max(n, 128).
    ByteBuffer(const ByteBuffer& other, int32_t position, int32_t n);
    ByteBuffer& operator=(const ByteBuffer& other);
    ~ByteBuffer() = default;

    // False when the length would leave the 32-bit range.
    bool Append(const uint8_t* bytes, int32_t n);
    bool Append(const ByteBuffer& other);
    bool Append(const char* text);
    ByteBuffer SubBuffer(int32_t position, int32_t n) const;
    ByteBuffer Extract(int32_t position, int32_t n);
    void Remove(int32_t position, int32_t n);
    // Copies all bytes and returns their count; 0 when they do not fit.
    int32_t CopyTo(uint8_t* destination, int32_t size) const;
    void Clear() { m_length = 0; }
    bool SetLength(int32_t n);
    void Reserve(int32_t n);
    void Terminate();
    void TerminateWide();
    uint8_t GetAt(int32_t position) const;
    bool SetFirstByte(uint8_t value);
    void ZeroFill();
    int Sum() const;

    const uint8_t* GetData() const { return m_data.get(); }
    uint8_t* GetData() { return m_data.get(); }
    int32_t GetLength() const { return m_length; }
    int32_t GetCapacity() const { return m_capacity; }

private:
    void Reallocate(int32_t capacity);

    int32_t m_length = 0;
    int32_t m_capacity = 0;
    std::unique_ptr<uint8_t[]> m_data;
};

// Byte buffers handed between threads; each push stores its own copy.
class ByteBufferQueue {
public:
    void Push(const ByteBuffer& buffer);
    // The oldest buffer, or null when the queue is empty.
    std::unique_ptr<ByteBuffer> Pop();

private:
    std::mutex m_mutex;
    std::deque<std::unique_ptr<ByteBuffer>> m_buffers;
};

} // namespace lm
