// The key of a property-list entry: its text and the hash that lookups compare
// before the text.
//
// A program holds few distinct keys, and each of them repeats in thousands of
// entries ("value", "min", "unit" in every parameter of a device). Every entry
// of one key therefore shares a single text from one table for the whole
// program: making, copying and freeing an entry does no heap work for its key.
// Shared texts are never freed. The table has room for a bounded number of
// short keys, so that files with ever new keys cannot make it grow without end;
// beyond that, or for a long key, an entry owns a text of its own. Both kinds
// behave alike.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>

namespace lmx {

struct PropertyKeyText;

class PropertyKey {
public:
    // The most keys the shared table holds, and the longest key it takes (in units).
    static constexpr size_t kSharedKeyLimit = 4096;
    static constexpr size_t kSharedKeyLength = 64;

    // The empty key.
    PropertyKey() noexcept;
    explicit PropertyKey(const wxString& key);
    // length units of text (zeros included); hash is HashString(text, length).
    PropertyKey(const wchar_t* text, size_t length, int32_t hash);
    PropertyKey(const PropertyKey& other);
    PropertyKey& operator=(const PropertyKey& other);
    // The source is left as the empty key.
    PropertyKey(PropertyKey&& other) noexcept;
    PropertyKey& operator=(PropertyKey&& other) noexcept;
    ~PropertyKey();

    // Zero-terminated; a key with zeros of its own reads as far as the first.
    const wchar_t* GetText() const;
    size_t GetLength() const;
    int32_t GetHash() const { return m_hash; }
    wxString ToString() const;
    // The hash is compared before the text: most keys of a list differ in it.
    bool Is(const wchar_t* text, size_t length, int32_t hash) const { return m_hash == hash && HasText(text, length); }
    // True when the text is the program's shared one.
    bool IsShared() const;

private:
    bool HasText(const wchar_t* text, size_t length) const;
    void Release() noexcept;

    const PropertyKeyText* m_text;
    int32_t m_hash;
};

} // namespace lmx
