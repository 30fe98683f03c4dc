/*
 * Implements a small keyed list of typed values, searched linearly, and the geometry readers built
 * on it. A lookup turns the key into a view of text, length and hash, scans the entries in order
 * and yields a pointer that holds only until the list grows or shrinks. Assignments through Set
 * meet in SetWith, which either hands a present entry to SetExisting or asks AddsMissing whether
 * to append one. The entry itself then decides, from its state and its type flag, whether it
 * accepts the value. State operations run a step over one entry, or over the whole list when the
 * key is "*".
 */
#include "common.wx/lmxpropertymap.h"

#include "common.wx/lmxhashstring.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace lmx {

namespace {

std::wstring Wide(const wxString& text) { return text.ToStdWstring(); }

// Truncation toward zero that stays defined for NaN and for products beyond int.
int TruncateToInt(double x)
{
    // NaN fails both range comparisons below and would reach the cast, where converting it to int
    // is undefined.
    if (std::isnan(x))
        return 0;
    // The limits are tested in double, where both int bounds are exact, so the cast only sees
    // values that fit. A width of 2000000000 with factor 2.0 gives 4000000000 and comes back as
    // 2147483647.
    if (x >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (x <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    // The cast drops the fraction: 2.7 becomes 2 and -2.7 becomes -2.
    return static_cast<int>(x);
}

} // namespace

// ---- Property ----

// A growing list moves its entries rather than copying them.
static_assert(std::is_nothrow_move_constructible<Property>::value, "entries move without copying");

// A new entry starts as Created and with its type locked, from the member initialisers; neither
// constructor takes these as arguments.
Property::Property(const wxString& key, const lm::Variant& value) : m_key(key), m_value(value) {}

Property::Property(PropertyKey key, lm::Variant&& value) noexcept : m_key(std::move(key)), m_value(std::move(value))
{
}

wxString Property::GetTypeName() const { return wxString(lm::Variant::TypeName(m_value.GetType())); }

wxString Property::GetValueText(const wxString& defaultValue) const
{
    return wxString(m_value.ToString(Wide(defaultValue)));
}

// False stands both for a stored false and for a value of another type; callers that must tell
// them apart have to ask for the type.
bool Property::GetBoolStrict() const { return m_value.GetType() == lm::Variant::kBool && m_value.GetBool(false); }

int32_t Property::GetLongStrict(int32_t defaultValue) const
{
    return m_value.GetType() == lm::Variant::kLong ? m_value.GetLong(defaultValue) : defaultValue;
}

uint32_t Property::GetULongStrict(uint32_t defaultValue) const
{
    return m_value.GetType() == lm::Variant::kULong ? m_value.GetULong(defaultValue) : defaultValue;
}

double Property::GetDoubleStrict(double defaultValue) const
{
    return m_value.GetType() == lm::Variant::kDouble ? m_value.GetDouble(defaultValue) : defaultValue;
}

wxString Property::GetStringStrict(const wxString& defaultValue) const
{
    // Once the type is known to be kString the default no longer matters, so an empty one is
    // passed on.
    return m_value.GetType() == lm::Variant::kString ? GetValueText(wxString()) : defaultValue;
}

// Sets the state unconditionally, so this is also a way to lift ReadOnly, which the two Mark
// methods refuse to do.
Property::State Property::SetState(State state)
{
    const State former = m_state;
    m_state = state;
    return former;
}

// The test is only on the state given, so ReadOnly can be replaced like the others. With from
// equal to to, a matching entry reports true although its state stays as it was.
bool Property::ReplaceState(State from, State to)
{
    if (m_state != from)
        return false;
    m_state = to;
    return true;
}

// Created goes to Modified and reports true; a second call reports false. CountChanges relies on
// this result to count real changes only.
bool Property::MarkModified()
{
    if (m_state == ReadOnly || m_state == Modified)
        return false;
    m_state = Modified;
    return true;
}

bool Property::MarkUnmodified()
{
    if (m_state == ReadOnly || m_state == Unmodified)
        return false;
    m_state = Unmodified;
    return true;
}

// Asking for the type already stored succeeds even on a type-locked entry. The type flag alone
// decides about a real conversion; the state is neither consulted nor changed.
bool Property::ConvertType(lm::Variant::Type type)
{
    if (m_value.GetType() == type)
        return true;
    if (!m_typeChangeable)
        return false;
    return m_value.ChangeType(type) == lm::Variant::kSuccess;
}

// The order of tests matters: a read-only entry refuses even a value equal to its own. For an
// entry holding the kLong 5, assigning 5 returns true and leaves state and *changed alone,
// assigning 6 sets Modified, and assigning a kDouble returns false unless the type may change.
bool Property::SetValue(const lm::Variant& value, bool* changed)
{
    if (m_state == ReadOnly)
        return false;
    if (value.GetType() == m_value.GetType()) {
        if (value == m_value)
            return true;
    } else if (!m_typeChangeable) {
        return false;
    }
    // Reached for a different value of the same type, or for another type where the entry allows
    // it; in the latter case the stored type changes along with the value.
    m_state = Modified;
    m_value = value;
    if (changed)
        *changed = true;
    return true;
}

bool Property::SetValueFromText(const wxString& typeName, const wxString& text)
{
    // The type name decides the type of the new value, so a name other than the entry's own needs
    // a type-changeable entry.
    return SetValue(lm::Variant::FromTypeAndText(Wide(typeName), Wide(text)), nullptr);
}

bool Property::SetNullIfChangeable()
{
    if (!m_typeChangeable)
        return false;
    // Written directly rather than through SetValue, which would set Modified and refuse a
    // read-only entry.
    m_value = lm::Variant();
    return true;
}

// ---- PropertyMap: lookup and reading ----

PropertyMap::KeyView PropertyMap::ViewOf(const wxString& key)
{
    // The view borrows the text of the key, so it may be used only while that string lives
    // unchanged.
    return {key.wc_str(), key.length(), HashString(key)};
}

PropertyMap::KeyView PropertyMap::ViewOf(const PropertyKey& key)
{
    // Takes over the hash stored with the key, which spares Merge from hashing each key again.
    return {key.GetText(), key.GetLength(), key.GetHash()};
}

const Property* PropertyMap::Find(const wxString& key) const { return Find(ViewOf(key)); }

// Scans from the front, so the cost grows with the list and the first match wins. The pointer
// returned is into m_entries and must not be kept across an addition or removal.
const Property* PropertyMap::Find(const KeyView& key) const
{
    for (const Property& entry : m_entries) {
        if (entry.HasKey(key.text, key.length, key.hash))
            return &entry;
    }
    return nullptr;
}

Property* PropertyMap::Find(const wxString& key)
{
    // The cast to const selects the const overload; without it this method would call itself
    // without end. Casting the const away again is sound because this object is not const here.
    return const_cast<Property*>(static_cast<const PropertyMap*>(this)->Find(key));
}

size_t PropertyMap::GetKeys(wxArrayString& keys) const
{
    for (const Property& entry : m_entries)
        keys.Add(entry.GetKey());
    // The number of entries in this list, not the size of the array: appending 3 keys to an array
    // that holds 2 returns 3 and leaves 5.
    return m_entries.size();
}

// As in the other typed getters, the default serves twice: it is returned for a missing key and
// handed to the stored value's own getter when the key exists.
bool PropertyMap::GetBool(const wxString& key, bool defaultValue) const
{
    const Property* entry = Find(key);
    return entry ? entry->GetBool(defaultValue) : defaultValue;
}

int32_t PropertyMap::GetLong(const wxString& key, int32_t defaultValue) const
{
    const Property* entry = Find(key);
    return entry ? entry->GetLong(defaultValue) : defaultValue;
}

uint32_t PropertyMap::GetULong(const wxString& key, uint32_t defaultValue) const
{
    const Property* entry = Find(key);
    return entry ? entry->GetULong(defaultValue) : defaultValue;
}

double PropertyMap::GetDouble(const wxString& key, double defaultValue) const
{
    const Property* entry = Find(key);
    return entry ? entry->GetDouble(defaultValue) : defaultValue;
}

float PropertyMap::GetFloat(const wxString& key, float defaultValue) const
{
    const Property* entry = Find(key);
    return entry ? entry->GetFloat(defaultValue) : defaultValue;
}

wxString PropertyMap::GetString(const wxString& key, const wxString& defaultValue) const
{
    const Property* entry = Find(key);
    return entry ? entry->GetString(defaultValue) : defaultValue;
}

// A missing key and a stored null both return the default untouched, including its alpha. Other
// values yield an opaque colour.
wxColour PropertyMap::GetColour(const wxString& key, const wxColour& defaultValue) const
{
    const Property* entry = Find(key);
    if (!entry || entry->GetValue().IsNull())
        return defaultValue;
    // The default is packed into the stored layout, red lowest, so that the number coming back is
    // unpacked the same way whichever it is. Red 255, green 128, blue 0 packs to 0x0080FF.
    const uint32_t packed = static_cast<uint32_t>(defaultValue.Red()) |
                            (static_cast<uint32_t>(defaultValue.Green()) << 8) |
                            (static_cast<uint32_t>(defaultValue.Blue()) << 16);
    const uint32_t c = entry->GetValue().GetUInt32(packed);
    // 0x00804020 gives red 32, green 64 and blue 128; the top byte is ignored.
    return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, wxALPHA_OPAQUE);
}

// The reference points into the entry and ends with the next addition or removal; GetValueCopy is
// the form to keep across changes.
const lm::Variant& PropertyMap::GetValue(const wxString& key) const
{
    const Property* entry = Find(key);
    return entry ? entry->GetValue() : lm::Variant::s_null;
}

lm::Variant PropertyMap::GetValueCopy(const wxString& key, const lm::Variant& defaultValue) const
{
    const Property* entry = Find(key);
    // The default replaces only a missing key; an entry holding null returns that null.
    return entry ? entry->GetValue() : defaultValue;
}

lm::Variant::Type PropertyMap::GetType(const wxString& key) const
{
    const Property* entry = Find(key);
    // A missing key looks like a stored null here. HasType tells them apart, since it is false for
    // a missing key even when asked for kNull.
    return entry ? entry->GetType() : lm::Variant::kNull;
}

wxString PropertyMap::GetTypeName(const wxString& key) const
{
    return wxString(lm::Variant::TypeName(GetType(key)));
}

int32_t PropertyMap::GetState(const wxString& key) const
{
    const Property* entry = Find(key);
    return entry ? entry->GetState() : 0;
}

bool PropertyMap::GetBoolStrict(const wxString& key) const
{
    const Property* entry = Find(key);
    return entry && entry->GetBoolStrict();
}

int32_t PropertyMap::GetLongStrict(const wxString& key, int32_t defaultValue) const
{
    const Property* entry = Find(key);
    return entry ? entry->GetLongStrict(defaultValue) : defaultValue;
}

uint32_t PropertyMap::GetULongStrict(const wxString& key, uint32_t defaultValue) const
{
    const Property* entry = Find(key);
    return entry ? entry->GetULongStrict(defaultValue) : defaultValue;
}

double PropertyMap::GetDoubleStrict(const wxString& key, double defaultValue) const
{
    const Property* entry = Find(key);
    return entry ? entry->GetDoubleStrict(defaultValue) : defaultValue;
}

wxString PropertyMap::GetStringStrict(const wxString& key, const wxString& defaultValue) const
{
    const Property* entry = Find(key);
    return entry ? entry->GetStringStrict(defaultValue) : defaultValue;
}

bool PropertyMap::HasType(const wxString& key, lm::Variant::Type type) const
{
    const Property* entry = Find(key);
    return entry && entry->GetType() == type;
}

bool PropertyMap::HasTypeName(const wxString& key, const wxString& typeName) const
{
    const Property* entry = Find(key);
    return entry && entry->GetTypeName() == typeName;
}

// Freshly added entries are Created, not Modified, so a list that was only filled reports false.
bool PropertyMap::IsModified() const
{
    for (const Property& entry : m_entries) {
        if (entry.IsModified())
            return true;
    }
    return false;
}

bool PropertyMap::IsTypeChangeable(const wxString& key) const
{
    const Property* entry = Find(key);
    return entry && entry->IsTypeChangeable();
}

// ---- Assignment ----

// Looked at character by character: every Set asks, and comparing texts cost a
// read of a whole list noticeably.
bool PropertyMap::IsUsableKey(const KeyView& key)
{
    // A lone "*" or "?" is refused, while longer keys that contain them pass. An entry named "*"
    // could not be addressed alone by the state operations, which read it as the whole list.
    return !(key.length == 0 || (key.length == 1 && (key.text[0] == L'*' || key.text[0] == L'?')));
}

// The result of Set and the wish to add are separate answers: AssignExisting gives false,
// AssignIfExists gives true without adding, AssignOrCreate gives true and adds.
bool PropertyMap::AddsMissing(SetMode mode, bool& add)
{
    add = false;
    switch (mode) {
    case SetMode::ConvertExisting:
    case SetMode::AssignExisting: return false;
    case SetMode::ConvertIfExists:
    case SetMode::AssignIfExists:
    // Removing a missing key: nothing to remove, and the caller's wish holds.
    case SetMode::Remove: return true;
    // Covers ConvertOrCreate, AssignOrCreate, CreateOnly and CreateIfMissing; a mode added to the
    // enum lands here too unless it gets its own case.
    default: add = true; return true;
    }
}

bool PropertyMap::SetExisting(Property& entry, const lm::Variant& value, SetMode mode, bool* changed)
{
    switch (mode) {
    // CreateOnly reports the existing key as a failure, CreateIfMissing as a success; neither
    // touches the entry.
    case SetMode::CreateOnly: return false;
    case SetMode::CreateIfMissing: return true;
    // The reference to the entry must not be used after the erase. *changed stays as it was,
    // because no value was added or replaced.
    case SetMode::Remove: Erase(entry); return true;
    case SetMode::ConvertOrCreate:
    case SetMode::ConvertExisting:
    case SetMode::ConvertIfExists: {
        // Converts a copy, so a failed conversion leaves both the caller's value and the entry
        // intact. After success the types normally match, which lets a type-locked entry accept,
        // say, a string that converts to its kLong.
        lm::Variant converted(value);
        const auto storedType = lm::Variant::TypeFromName(lm::Variant::TypeName(entry.GetType()));
        if (converted.ChangeType(storedType) != lm::Variant::kSuccess)
            return false;
        return entry.SetValue(converted, changed);
    }
    // The assigning modes pass the value on unconverted, so another type is refused unless the
    // entry may change its type.
    default: return entry.SetValue(value, changed);
    }
}

// The steps of both forms of Set; append(hash) adds the entry for a missing key.
template <typename Append>
bool PropertyMap::SetWith(const KeyView& key, const lm::Variant& value, SetMode mode, bool* changed, Append append)
{
    // Comes before the lookup and holds for each mode, so even Remove returns false for an
    // unusable key.
    if (!IsUsableKey(key))
        return false;
    // Lookup by view exists only as a const method; the entry belongs to this non-const list, so
    // it may be written.
    if (const Property* entry = Find(key))
        return SetExisting(*const_cast<Property*>(entry), value, mode, changed);
    bool add = false;
    const bool result = AddsMissing(mode, add);
    if (add) {
        // The hash used for the lookup goes into the new key, so it is not computed twice.
        append(PropertyKey(key.text, key.length, key.hash));
        if (changed)
            *changed = true;
    }
    return result;
}

bool PropertyMap::SetCopy(const KeyView& key, const lm::Variant& value, SetMode mode, bool* changed)
{
    // The copy of the value is complete before emplace_back can move the entries, so the value may
    // itself be a reference into this list, such as the result of GetValue.
    return SetWith(key, value, mode, changed,
                   [&](PropertyKey&& made) { m_entries.emplace_back(std::move(made), lm::Variant(value)); });
}

bool PropertyMap::Set(const wxString& key, const lm::Variant& value, SetMode mode, bool* changed)
{
    return SetCopy(ViewOf(key), value, mode, changed);
}

bool PropertyMap::Set(const PropertyKey& key, const lm::Variant& value, SetMode mode, bool* changed)
{
    return SetCopy(ViewOf(key), value, mode, changed);
}

bool PropertyMap::Set(const wchar_t* key, size_t length, lm::Variant&& value, SetMode mode, bool* changed)
{
    // The value is only read on the way through SetWith and moved in the append step, its last
    // use. The hash must agree with the one computed for a wxString of the same text, or entries
    // made here would not be found by the other lookups.
    return SetWith({key, length, HashString(key, length)}, value, mode, changed,
                   [&](PropertyKey&& made) { m_entries.emplace_back(std::move(made), std::move(value)); });
}

// This and the other typed setters use AssignOrCreate: they do not convert, so setting a bool on
// an entry of another type fails unless that entry is type-changeable.
bool PropertyMap::SetBool(const wxString& key, bool value) { return Set(key, lm::Variant(value), SetMode::AssignOrCreate); }

bool PropertyMap::SetLong(const wxString& key, int32_t value) { return Set(key, lm::Variant(value), SetMode::AssignOrCreate); }

bool PropertyMap::SetULong(const wxString& key, uint32_t value)
{
    return Set(key, lm::Variant(value), SetMode::AssignOrCreate);
}

bool PropertyMap::SetDouble(const wxString& key, double value)
{
    return Set(key, lm::Variant(value), SetMode::AssignOrCreate);
}

bool PropertyMap::SetString(const wxString& key, const wxString& value)
{
    return Set(key, lm::Variant(Wide(value)), SetMode::AssignOrCreate);
}

bool PropertyMap::Add(const wxString& key, const lm::Variant& value)
{
    // One view serves both the lookup and the new key, so the key is hashed once.
    const KeyView view = ViewOf(key);
    if (Find(view))
        return false;
    m_entries.emplace_back(PropertyKey(view.text, view.length, view.hash), lm::Variant(value));
    return true;
}

bool PropertyMap::Add(const wxString& key, bool value) { return Add(key, lm::Variant(value)); }
bool PropertyMap::Add(const wxString& key, int32_t value) { return Add(key, lm::Variant(value)); }
bool PropertyMap::Add(const wxString& key, double value) { return Add(key, lm::Variant(value)); }
bool PropertyMap::Add(const wxString& key, const wxString& value) { return Add(key, lm::Variant(Wide(value))); }

bool PropertyMap::Add(const wxString& key, const wxString& typeName, const wxString& valueText)
{
    return Add(key, lm::Variant::FromTypeAndText(Wide(typeName), Wide(valueText)));
}

bool PropertyMap::SetFrom(const wxString& key, const PropertyMap& source, const wxString& sourceKey, SetMode mode)
{
    const Property* from = source.Find(sourceKey.empty() ? key : sourceKey);
    // Without a source entry there is nothing to copy: the destination stays as it is and the call
    // counts as a success. CopyWithin reports false in the same situation.
    if (!from)
        return true;
    // The source may be this list: copy before the assignment can move entries.
    const lm::Variant value(from->GetValue());
    // Only the value travels; the source's state and type flag do not, and the destination follows
    // the rules of Set.
    return Set(key, value, mode);
}

bool PropertyMap::SetFrom(const wxString& key, const PropertyMap& source, SetMode mode)
{
    return SetFrom(key, source, key, mode);
}

bool PropertyMap::CopyWithin(const wxString& destinationKey, const wxString& sourceKey, SetMode mode)
{
    const Property* from = Find(sourceKey);
    if (!from)
        return false;
    // Copying an entry onto itself succeeds without consulting the mode, so not even CreateOnly or
    // Remove has an effect here.
    if (destinationKey == sourceKey)
        return true;
    // Set may append or erase entries, which would leave the pointer dangling, so the value is
    // copied first.
    const lm::Variant value(from->GetValue());
    return Set(destinationKey, value, mode);
}

bool PropertyMap::Merge(const PropertyMap& source, SetMode mode)
{
    // Set can append to or erase from the list being walked, which would invalidate the loop. A
    // copy is walked instead; its address differs from this list, so the call nests only once, and
    // the temporary lives until that call returns.
    if (&source == this)
        return Merge(PropertyMap(source), mode);
    bool allSet = true;
    for (const Property& entry : source.m_entries)
        allSet = Set(entry.GetPropertyKey(), entry.GetValue(), mode) && allSet;
    return allSet;
}

// False for a missing key, whereas Set with SetMode::Remove returns true for one. Later entries
// move up by one place, so indexes and pointers to them shift.
bool PropertyMap::Remove(const wxString& key)
{
    const Property* entry = Find(key);
    if (!entry)
        return false;
    Erase(*entry);
    return true;
}

// Position, value, state and type flag stay; only the key changes. Renaming a key to itself
// returns false, because the new key is then found as taken.
bool PropertyMap::RenameKey(const wxString& oldKey, const wxString& newKey)
{
    Property* entry = Find(oldKey);
    if (!entry || Find(newKey))
        return false;
    entry->SetKey(newKey);
    return true;
}

// ---- States and types ----

template <typename Step> int32_t PropertyMap::CountChanges(Step step)
{
    int32_t count = 0;
    for (Property& entry : m_entries) {
        if (step(entry))
            ++count;
    }
    return count;
}

// "*" applies the step to every entry (true when any step was true), else to the one entry.
template <typename Step> bool PropertyMap::ApplyToKey(const wxString& key, Step step)
{
    // Counting rather than stopping at the first success makes the step reach each entry. On an
    // empty list the result is false.
    if (IsAllKeys(key))
        return CountChanges(step) > 0;
    Property* entry = Find(key);
    return entry && step(*entry);
}

// The result has two meanings: for "*" the number of entries, for a single key its former state,
// or 0 when it is missing. With three entries, "*" returns 3, while a single freshly added key
// returns 1, the value of Created.
int32_t PropertyMap::SetState(const wxString& key, Property::State state)
{
    if (IsAllKeys(key))
        return SetStateAll(state);
    Property* entry = Find(key);
    return entry ? entry->SetState(state) : 0;
}

int32_t PropertyMap::SetStateAll(Property::State state)
{
    for (Property& entry : m_entries)
        entry.SetState(state);
    return static_cast<int32_t>(m_entries.size());
}

bool PropertyMap::MarkModified(const wxString& key)
{
    return ApplyToKey(key, [](Property& entry) { return entry.MarkModified(); });
}

bool PropertyMap::MarkUnmodified(const wxString& key)
{
    return ApplyToKey(key, [](Property& entry) { return entry.MarkUnmodified(); });
}

// Counts the entries that really changed: with states Created, Modified and ReadOnly the result is
// 1.
int32_t PropertyMap::MarkAllModified()
{
    return CountChanges([](Property& entry) { return entry.MarkModified(); });
}

int32_t PropertyMap::MarkAllUnmodified()
{
    return CountChanges([](Property& entry) { return entry.MarkUnmodified(); });
}

bool PropertyMap::ReplaceState(const wxString& key, Property::State from, Property::State to)
{
    return ApplyToKey(key, [from, to](Property& entry) { return entry.ReplaceState(from, to); });
}

int32_t PropertyMap::ReplaceStateAll(Property::State from, Property::State to)
{
    return CountChanges([from, to](Property& entry) { return entry.ReplaceState(from, to); });
}

// Returns the number of entries addressed, whether or not their flag differed before.
int32_t PropertyMap::SetTypeChangeable(const wxString& key, bool changeable)
{
    if (IsAllKeys(key)) {
        for (Property& entry : m_entries)
            entry.SetTypeChangeable(changeable);
        return static_cast<int32_t>(m_entries.size());
    }
    Property* entry = Find(key);
    if (!entry)
        return 0;
    entry->SetTypeChangeable(changeable);
    return 1;
}

bool PropertyMap::ConvertType(const wxString& key, lm::Variant::Type type)
{
    if (IsAllKeys(key)) {
        bool allConverted = true;
        // The conversion is evaluated first, so one failure does not keep the later entries from
        // being converted; those already converted stay so. An empty list gives true.
        for (Property& entry : m_entries)
            allConverted = entry.ConvertType(type) && allConverted;
        return allConverted;
    }
    Property* entry = Find(key);
    // A missing key counts as success, since there is nothing to convert.
    return !entry || entry->ConvertType(type);
}

bool PropertyMap::ConvertType(const wxString& key, const wxString& typeName)
{
    return ConvertType(key, lm::Variant::TypeFromName(Wide(typeName)));
}

// Equal keys give true without a lookup, even when no such entry exists. Otherwise the types must
// match first: a kLong 1 and a kDouble 1.0 are unequal, and a missing key takes part as null.
bool PropertyMap::ArePropertiesEqual(const wxString& key1, const wxString& key2, double relativeTolerance,
                                     double absoluteTolerance) const
{
    if (key1 == key2)
        return true;
    const lm::Variant::Type type = GetType(key1);
    if (type != GetType(key2))
        return false;
    // The tolerances apply to doubles only; values of other types go to the exact comparison
    // below.
    if (type == lm::Variant::kDouble)
        return lm::AlmostEqual(GetDouble(key1, 0.0), GetDouble(key2, 0.0), relativeTolerance, absoluteTolerance);
    return lm::Variant(GetValue(key1)) == lm::Variant(GetValue(key2));
}

// Keys and values are written as they are, without escaping, so a quote or line break inside a
// value appears unchanged in the text.
wxString PropertyMap::Dump(const wxString& separator) const
{
    wxString text;
    for (const Property& entry : m_entries) {
        text << wxT("'") << entry.GetKey() << wxT("'") << separator << wxT("'") << entry.GetTypeName() << wxT("'")
             << separator << wxT("'") << entry.GetValueText(wxString()) << wxT("'\n");
    }
    return text;
}

// ---- Geometry ----

wxSize GetSize(const PropertyMap& properties, const wxSize& defaultSize, const wxString& widthKey,
               const wxString& heightKey)
{
    // Each dimension falls back on its own: with only the height stored, the default width is
    // combined with it.
    return wxSize(properties.GetLong(widthKey, defaultSize.GetWidth()),
                  properties.GetLong(heightKey, defaultSize.GetHeight()));
}

wxPoint GetPosition(const PropertyMap& properties, const wxPoint& defaultPosition, const wxString& xKey,
                    const wxString& yKey)
{
    return wxPoint(properties.GetLong(xKey, defaultPosition.x), properties.GetLong(yKey, defaultPosition.y));
}

// The factor applies to the defaults as well: a default width of 200 with factor 0.5 gives 100.
// The product is formed in double, so it cannot overflow int before TruncateToInt limits it; a
// width of 101 with factor 0.5 gives 50.5 and thus 50.
wxSize GetScaledSize(const PropertyMap& properties, const wxSize& defaultSize)
{
    const double factor = properties.GetDouble(wxT("scaling factor"), 1.0);
    const int32_t width = properties.GetLong(wxT("width"), defaultSize.GetWidth());
    const int32_t height = properties.GetLong(wxT("height"), defaultSize.GetHeight());
    return wxSize(TruncateToInt(width * factor), TruncateToInt(height * factor));
}

wxPoint GetScaledPosition(const PropertyMap& properties, const wxPoint& defaultPosition)
{
    const double factor = properties.GetDouble(wxT("scaling factor"), 1.0);
    // Negative coordinates move toward zero rather than down: -15 with factor 0.5 gives -7.5 and
    // thus -7.
    return wxPoint(TruncateToInt(properties.GetLong(wxT("x"), defaultPosition.x) * factor),
                   TruncateToInt(properties.GetLong(wxT("y"), defaultPosition.y) * factor));
}

} // namespace lmx
