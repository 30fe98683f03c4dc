/*
 * Gives each property key a text that is either shared across the program or owned by that key
 * alone. Construction goes through TextFor, which tries the static empty text, the thread's recent
 * slot, the locked table and finally a block of its own. The shared flag in the text's header then
 * governs copying and freeing, so m_text must point to a valid text at all times, even after a
 * move.
 */
#include "common.wx/lmxpropertykey.h"

#include "common.wx/lmxhashstring.h"

#include <cwchar>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_map>

namespace lmx {

// A key's text, allocated in one block with its units behind the header.
struct PropertyKeyText {
    // Counts units without the terminating zero.
    size_t length;
    bool shared;

    const wchar_t* Units() const { return reinterpret_cast<const wchar_t*>(this + 1); }
    bool Is(const wchar_t* text, size_t textLength) const
    {
        // Compares by length and units, so zeros inside a key count like other characters.
        return length == textLength && std::wmemcmp(Units(), text, textLength) == 0;
    }

    static const PropertyKeyText* Make(const wchar_t* text, size_t length, bool shared)
    {
        // One extra unit holds the terminator: a key of 5 units takes the header plus 6 units.
        void* block = ::operator new(sizeof(PropertyKeyText) + (length + 1) * sizeof(wchar_t));
        auto* made = new (block) PropertyKeyText{length, shared};
        wchar_t* units = reinterpret_cast<wchar_t*>(made + 1);
        std::wmemcpy(units, text, length);
        units[length] = L'\0';
        return made;
    }
    static void Free(const PropertyKeyText* text) { ::operator delete(const_cast<PropertyKeyText*>(text)); }
};

namespace {

// The empty key's text: shared, so that it is never freed.
struct EmptyKeyText {
    PropertyKeyText header{0, true};
    wchar_t terminator = L'\0';
};
// Units() reads directly behind the header; padding before the terminator would break GetText for
// the empty key.
static_assert(offsetof(EmptyKeyText, terminator) == sizeof(PropertyKeyText), "units follow the header");
const EmptyKeyText s_emptyKeyText;

class SharedKeyTable {
public:
    // The shared text of the key, added while there is room; null when there is none.
    const PropertyKeyText* Find(const wchar_t* text, size_t length)
    {
        const std::wstring_view key(text, length);
        // Held over both lookup and insertion, so that two threads cannot add the same key twice.
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_texts.find(key);
        if (found != m_texts.end())
            return found->second;
        // A full table still finds the keys it has; only new ones are turned away.
        if (m_texts.size() >= PropertyKey::kSharedKeyLimit)
            return nullptr;
        const PropertyKeyText* made = PropertyKeyText::Make(text, length, true);
        // The map's key views the new block, not the caller's text, which may vanish after the
        // call.
        m_texts.emplace(std::wstring_view(made->Units(), length), made);
        return made;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<std::wstring_view, const PropertyKeyText*> m_texts;
};

// Never destroyed: shared texts outlive every entry, including those of static objects.
SharedKeyTable& SharedKeys()
{
    static SharedKeyTable* table = new SharedKeyTable;
    return *table;
}

// Each thread remembers the shared texts it used last, so that the table's lock is
// taken only for a key the thread has not met (or that a colliding key displaced).
constexpr size_t kRecentSlots = 256;
thread_local const PropertyKeyText* t_recent[kRecentSlots];

const PropertyKeyText*& RecentSlot(int32_t hash)
{
    // The top 8 bits of the 32-bit product give a slot from 0 to 255, so the shift must change
    // along with kRecentSlots. Hash 1 gives slot 158, hash 2 slot 60. The unsigned cast makes the
    // multiplication wrap.
    return t_recent[(static_cast<uint32_t>(hash) * 0x9E3779B1u) >> 24];
}

const PropertyKeyText* SharedText(const wchar_t* text, size_t length, int32_t hash)
{
    if (length > PropertyKey::kSharedKeyLength)
        return nullptr;
    const PropertyKeyText*& recent = RecentSlot(hash);
    // Different keys can land in one slot, so the text is compared in full before the slot is
    // used.
    if (recent && recent->Is(text, length))
        return recent;
    const PropertyKeyText* shared = SharedKeys().Find(text, length);
    if (shared)
        recent = shared;
    return shared;
}

// Does not return null: a key that is too long or finds the table full gets an unshared block,
// which the PropertyKey must free.
const PropertyKeyText* TextFor(const wchar_t* text, size_t length, int32_t hash)
{
    if (length == 0)
        return &s_emptyKeyText.header;
    const PropertyKeyText* shared = SharedText(text, length, hash);
    return shared ? shared : PropertyKeyText::Make(text, length, false);
}

} // namespace

PropertyKey::PropertyKey() noexcept : m_text(&s_emptyKeyText.header), m_hash(0) {}

PropertyKey::PropertyKey(const wxString& key) : PropertyKey(key.wc_str(), key.length(), HashString(key)) {}

PropertyKey::PropertyKey(const wchar_t* text, size_t length, int32_t hash)
    : m_text(TextFor(text, length, hash)), m_hash(hash)
{
}

PropertyKey::PropertyKey(const PropertyKey& other)
    : m_text(other.m_text->shared ? other.m_text
                                  : PropertyKeyText::Make(other.m_text->Units(), other.m_text->length, false)),
      m_hash(other.m_hash)
{
}

PropertyKey& PropertyKey::operator=(const PropertyKey& other)
{
    if (this != &other) {
        // The copy is made first, so that a failed allocation leaves this key as it was.
        PropertyKey copy(other);
        *this = std::move(copy);
    }
    return *this;
}

PropertyKey::PropertyKey(PropertyKey&& other) noexcept : m_text(other.m_text), m_hash(other.m_hash)
{
    // Without this both keys would free the same unshared block. The empty text is shared, so
    // releasing the source does nothing.
    other.m_text = &s_emptyKeyText.header;
    other.m_hash = 0;
}

PropertyKey& PropertyKey::operator=(PropertyKey&& other) noexcept
{
    // On a self-move, Release would free the very text that the key goes on using.
    if (this != &other) {
        Release();
        m_text = other.m_text;
        m_hash = other.m_hash;
        other.m_text = &s_emptyKeyText.header;
        other.m_hash = 0;
    }
    return *this;
}

PropertyKey::~PropertyKey() { Release(); }

// Leaves m_text as it is, so the caller must set it anew or be the destructor.
void PropertyKey::Release() noexcept
{
    if (!m_text->shared)
        PropertyKeyText::Free(m_text);
}

const wchar_t* PropertyKey::GetText() const { return m_text->Units(); }

size_t PropertyKey::GetLength() const { return m_text->length; }

wxString PropertyKey::ToString() const { return wxString(m_text->Units(), m_text->length); }

bool PropertyKey::HasText(const wchar_t* text, size_t length) const { return m_text->Is(text, length); }

bool PropertyKey::IsShared() const { return m_text->shared; }

} // namespace lmx
