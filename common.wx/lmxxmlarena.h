// The storage of the XML library's trees (used by lmxxmlparser.cpp only).
//
// A parsed document carves its elements, their names, attributes, texts and
// arrays from a few large blocks instead of one heap block each: a parse spent
// most of its time in the allocator before. The blocks live while any element
// carved from them lives. What editing adds or grows later comes from the
// heap, so an edited document never grows its blocks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace lmx {

class XmlArena {
public:
    // firstBlock: the bytes the document is expected to need.
    explicit XmlArena(size_t firstBlock) : m_nextBlock(std::clamp(firstBlock, kMinBlock, kMaxBlock)) {}
    XmlArena(const XmlArena&) = delete;
    XmlArena& operator=(const XmlArena&) = delete;

    // Aligned for any of the tree's types.
    void* Allocate(size_t bytes)
    {
        bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
        if (bytes > m_left)
            NewBlock(bytes);
        void* memory = m_free;
        m_free += bytes;
        m_left -= bytes;
        return memory;
    }

    template <class T>
    T* AllocateArray(size_t count)
    {
        static_assert(alignof(T) <= kAlign, "the arena aligns to 8 bytes");
        return static_cast<T*>(Allocate(count * sizeof(T)));
    }

    // Room for n characters and a terminator.
    wchar_t* AllocateText(size_t n) { return AllocateArray<wchar_t>(n + 1); }

    // Room for at most n characters, for a text whose length is known only
    // once it is read; EndText gives back what the text did not use. Nothing
    // else is carved from the arena in between.
    wchar_t* BeginText(size_t n) { return AllocateArray<wchar_t>(n); }
    void EndText(wchar_t* text, size_t used)
    {
        char* const end = reinterpret_cast<char*>(text) + ((used * sizeof(wchar_t) + kAlign - 1) & ~(kAlign - 1));
        m_left += static_cast<size_t>(m_free - end);
        m_free = end;
    }

    // The bytes handed out so far.
    size_t Used() const { return m_total - m_left; }

    // Each element carved from the arena holds it; the last one frees it.
    void Retain() { ++m_users; }
    static void Release(XmlArena* arena)
    {
        if (--arena->m_users == 0)
            delete arena;
    }

private:
    static constexpr size_t kAlign = 8;
    static constexpr size_t kMinBlock = 4096;
    static constexpr size_t kMaxBlock = size_t(64) << 20;

    void NewBlock(size_t bytes)
    {
        const size_t size = std::max(bytes, m_nextBlock);
        m_blocks.emplace_back(new char[size]);
        m_free = m_blocks.back().get();
        m_total += size - m_left; // what the old block left is never handed out
        m_left = size;
        m_nextBlock = std::min(2 * m_nextBlock, kMaxBlock);
    }

    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_free = nullptr;
    size_t m_left = 0;
    size_t m_total = 0;
    size_t m_nextBlock;
    size_t m_users = 0;
};

// A text of the tree: a heap block it frees, or a piece of an arena it leaves alone.
struct XmlTreeTextDeleter {
    bool heap = true;
    void operator()(wchar_t* text) const
    {
        if (heap)
            delete[] text;
    }
};
using XmlTreeText = std::unique_ptr<wchar_t[], XmlTreeTextDeleter>;

inline XmlTreeText HeapText(std::unique_ptr<wchar_t[]> text) { return XmlTreeText(text.release(), {true}); }
inline XmlTreeText ArenaText(wchar_t* text) { return XmlTreeText(text, {false}); }

// An array of the tree. A parsed element's arrays are filled once from an
// arena in their exact size; one that is edited later moves to the heap.
template <class T>
class XmlTreeArray {
public:
    XmlTreeArray() = default;
    XmlTreeArray(const XmlTreeArray&) = delete;
    XmlTreeArray& operator=(const XmlTreeArray&) = delete;
    ~XmlTreeArray() { Reset(); }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Items handed out for writing may be given heap parts.
    T* begin()
    {
        Touch();
        return m_data;
    }
    T* end()
    {
        Touch();
        return m_data + m_size;
    }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    T& operator[](size_t index)
    {
        Touch();
        return m_data[index];
    }
    const T& operator[](size_t index) const { return m_data[index]; }

    // Moves the items of [first, last) into storage carved from the arena.
    // The items are the parser's: they own nothing, their parts are carved
    // from the arena too.
    void Fill(XmlArena& arena, T* first, T* last)
    {
        const size_t count = static_cast<size_t>(last - first);
        if (!empty()) {
            for (; first != last; ++first)
                push_back(std::move(*first));
            return;
        }
        if (count == 0)
            return;
        T* data = arena.AllocateArray<T>(count);
        for (size_t i = 0; i < count; ++i)
            new (data + i) T(std::move(first[i]));
        m_data = data;
        m_size = static_cast<uint32_t>(count);
        m_capacity = kArenaPristine;
    }

    template <class... Args>
    void emplace_back(Args&&... args)
    {
        Reserve(m_size + 1u);
        new (m_data + m_size) T(std::forward<Args>(args)...);
        ++m_size;
    }

    void push_back(T item) { emplace_back(std::move(item)); }

    void insert(T* position, T item)
    {
        Touch();
        const size_t index = static_cast<size_t>(position - m_data);
        if (index >= m_size) {
            push_back(std::move(item));
            return;
        }
        Reserve(m_size + 1u);
        new (m_data + m_size) T(std::move(m_data[m_size - 1]));
        std::move_backward(m_data + index, m_data + m_size - 1, m_data + m_size);
        m_data[index] = std::move(item);
        ++m_size;
    }

    void erase(T* position)
    {
        Touch();
        std::move(position + 1, end(), position);
        m_data[--m_size].~T();
    }

private:
    // m_capacity tells where the items are: in an arena and owning nothing
    // (as the parser leaves them), in an arena and possibly given heap parts
    // since, or on the heap (a capacity of at least 4). Freeing a parsed
    // tree then passes over the items of every array that was never edited.
    static constexpr uint32_t kArenaPristine = 0;
    static constexpr uint32_t kArenaTouched = 1;
    static constexpr uint32_t kMinHeapCapacity = 4;

    bool OnHeap() const { return m_capacity >= kMinHeapCapacity; }

    void Touch()
    {
        if (m_capacity == kArenaPristine)
            m_capacity = kArenaTouched;
    }

    // Arena storage never grows: any growth moves the items to the heap.
    void Reserve(size_t count)
    {
        if (OnHeap() && count <= m_capacity)
            return;
        const size_t capacity =
            std::max<size_t>({count, OnHeap() ? 2u * m_capacity : 0u, size_t(kMinHeapCapacity)});
        T* data = static_cast<T*>(::operator new(capacity * sizeof(T)));
        for (size_t i = 0; i < m_size; ++i) {
            new (data + i) T(std::move(m_data[i]));
            m_data[i].~T();
        }
        if (OnHeap())
            ::operator delete(m_data);
        m_data = data;
        m_capacity = static_cast<uint32_t>(capacity);
    }

    void Reset()
    {
        if (m_capacity != kArenaPristine) {
            for (size_t i = 0; i < m_size; ++i)
                m_data[i].~T();
        }
        if (OnHeap())
            ::operator delete(m_data);
    }

    T* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
};

} // namespace lmx
