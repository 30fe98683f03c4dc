// The bag of named, typed attributes that parameter objects, controls and
// documents carry: entries in insertion order, each with a change state, and one
// assignment operation whose mode decides what happens to missing keys and types.
#pragma once

#include "common.wx/lmxpropertykey.h"
#include "core/lmvariant.h"

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace lmx {

class Property {
public:
    // How the entry changed since it was made or last marked; 0 reports a missing key.
    enum State : int32_t {
        Created = 1,
        Modified = 2,
        Unmodified = 3,
        ReadOnly = 4,
    };

    Property(const wxString& key, const lm::Variant& value);
    // Takes the value without copying it.
    Property(PropertyKey key, lm::Variant&& value) noexcept;

    // A copy: the key's text may be shared with entries of other threads, and a
    // wxString keeps its narrow conversion inside itself, so a shared one must not
    // be handed out by reference.
    wxString GetKey() const { return m_key.ToString(); }
    // The key zero-terminated, for writers.
    const wchar_t* GetKeyText() const { return m_key.GetText(); }
    int32_t GetKeyHash() const { return m_key.GetHash(); }
    const PropertyKey& GetPropertyKey() const { return m_key; }
    // Replaces the key and recomputes its hash.
    void SetKey(const wxString& key) { m_key = PropertyKey(key); }
    // True when this entry's key is the given one; the hash is compared before the text.
    bool HasKey(const wchar_t* key, size_t length, int32_t keyHash) const { return m_key.Is(key, length, keyHash); }

    const lm::Variant& GetValue() const { return m_value; }
    lm::Variant::Type GetType() const { return m_value.GetType(); }
    wxString GetTypeName() const;

    bool GetBool(bool defaultValue) const { return m_value.GetBool(defaultValue); }
    int32_t GetLong(int32_t defaultValue) const { return m_value.GetLong(defaultValue); }
    uint32_t GetULong(uint32_t defaultValue) const { return m_value.GetULong(defaultValue); }
    double GetDouble(double defaultValue) const { return m_value.GetDouble(defaultValue); }
    float GetFloat(float defaultValue) const { return m_value.GetFloat(defaultValue); }
    wxString GetString(const wxString& defaultValue) const { return GetValueText(defaultValue); }
    wxString GetValueText(const wxString& defaultValue) const;

    // Strict getters: the value only when it already has the expected type.
    bool GetBoolStrict() const;
    int32_t GetLongStrict(int32_t defaultValue) const;
    uint32_t GetULongStrict(uint32_t defaultValue) const;
    double GetDoubleStrict(double defaultValue) const;
    wxString GetStringStrict(const wxString& defaultValue) const;

    State GetState() const { return m_state; }
    bool IsCreated() const { return m_state == Created; }
    bool IsModified() const { return m_state == Modified; }
    bool IsReadOnly() const { return m_state == ReadOnly; }
    // Returns the former state.
    State SetState(State state);
    // The entry takes `to` when its state is `from`; true when it did.
    bool ReplaceState(State from, State to);
    // Toward Modified or Unmodified; read-only entries stay. True when the state changed.
    bool MarkModified();
    bool MarkUnmodified();

    bool IsTypeChangeable() const { return m_typeChangeable; }
    void SetTypeChangeable(bool changeable) { m_typeChangeable = changeable; }
    // Converts the value in place when the entry may change its type; the state stays.
    bool ConvertType(lm::Variant::Type type);

    // The assignment into a present entry: refused when read-only, or for another type
    // unless type-changeable; an equal value of the same type changes nothing. A real
    // change sets Modified and *changed (never cleared).
    bool SetValue(const lm::Variant& value, bool* changed);
    bool SetValueFromText(const wxString& typeName, const wxString& text);
    // A type-changeable entry becomes null without a state change.
    bool SetNullIfChangeable();

private:
    PropertyKey m_key;
    lm::Variant m_value;
    State m_state = Created;
    bool m_typeChangeable = false;
};

class PropertyMap {
public:
    // The mode of Set: whether a missing key is added and whether the value is first
    // converted to the type already stored.
    enum class SetMode : int32_t {
        ConvertOrCreate = 0,
        ConvertExisting = 1,
        ConvertIfExists = 2,
        AssignOrCreate = 3,
        CreateOnly = 4,
        CreateIfMissing = 5,
        AssignExisting = 6,
        AssignIfExists = 7,
        Remove = 8,
    };

    PropertyMap() = default;
    PropertyMap(const PropertyMap& other) = default;
    PropertyMap& operator=(const PropertyMap& other) = default;

    void Clear() { m_entries.clear(); }
    // Room for that many entries in all, so that adding up to it moves nothing.
    void Reserve(size_t count) { m_entries.reserve(count); }
    size_t GetCount() const { return m_entries.size(); }
    bool IsEmpty() const { return m_entries.empty(); }
    const Property* Find(const wxString& key) const;
    Property* Find(const wxString& key);
    const Property* GetAt(size_t index) const { return index < m_entries.size() ? &m_entries[index] : nullptr; }
    Property* GetAt(size_t index) { return index < m_entries.size() ? &m_entries[index] : nullptr; }
    // Appends every key in list order (the array is not emptied); returns the entry count.
    size_t GetKeys(wxArrayString& keys) const;

    bool GetBool(const wxString& key, bool defaultValue) const;
    int32_t GetLong(const wxString& key, int32_t defaultValue) const;
    uint32_t GetULong(const wxString& key, uint32_t defaultValue) const;
    double GetDouble(const wxString& key, double defaultValue) const;
    float GetFloat(const wxString& key, float defaultValue) const;
    wxString GetString(const wxString& key, const wxString& defaultValue) const;
    // Colours are stored as 0x00BBGGRR numbers.
    wxColour GetColour(const wxString& key, const wxColour& defaultValue) const;
    // The stored value, or lm::Variant::s_null for a missing key.
    const lm::Variant& GetValue(const wxString& key) const;
    lm::Variant GetValueCopy(const wxString& key, const lm::Variant& defaultValue) const;
    lm::Variant::Type GetType(const wxString& key) const;
    wxString GetTypeName(const wxString& key) const;
    int32_t GetState(const wxString& key) const;

    bool GetBoolStrict(const wxString& key) const;
    int32_t GetLongStrict(const wxString& key, int32_t defaultValue) const;
    uint32_t GetULongStrict(const wxString& key, uint32_t defaultValue) const;
    double GetDoubleStrict(const wxString& key, double defaultValue) const;
    wxString GetStringStrict(const wxString& key, const wxString& defaultValue) const;

    bool HasKey(const wxString& key) const { return Find(key) != nullptr; }
    bool HasType(const wxString& key, lm::Variant::Type type) const;
    bool HasTypeName(const wxString& key, const wxString& typeName) const;
    bool IsPropertyModified(const wxString& key) const { return GetState(key) == Property::Modified; }
    bool IsPropertyCreated(const wxString& key) const { return GetState(key) == Property::Created; }
    bool IsPropertyReadOnly(const wxString& key) const { return GetState(key) == Property::ReadOnly; }
    // Some entry is in the Modified state.
    bool IsModified() const;
    bool IsTypeChangeable(const wxString& key) const;

    // The one assignment operation; every typed setter and copy goes through it.
    // *changed is set (never cleared) when a key was added or a value replaced.
    bool Set(const wxString& key, const lm::Variant& value, SetMode mode, bool* changed = nullptr);
    // The same for a key given as length units of text (a reader's view of it), taking
    // the value when it makes a new entry; the value is left as it was otherwise.
    bool Set(const wchar_t* key, size_t length, lm::Variant&& value, SetMode mode, bool* changed = nullptr);
    // The same for another entry's key: its text is neither copied nor hashed again.
    bool Set(const PropertyKey& key, const lm::Variant& value, SetMode mode, bool* changed = nullptr);
    bool SetBool(const wxString& key, bool value);
    bool SetLong(const wxString& key, int32_t value);
    bool SetULong(const wxString& key, uint32_t value);
    bool SetDouble(const wxString& key, double value);
    bool SetString(const wxString& key, const wxString& value);

    // Append a new entry; false when the key exists already.
    bool Add(const wxString& key, const lm::Variant& value);
    bool Add(const wxString& key, bool value);
    bool Add(const wxString& key, int32_t value);
    bool Add(const wxString& key, double value);
    bool Add(const wxString& key, const wxString& value);
    // Without this a wide literal would pick the bool form.
    bool Add(const wxString& key, const wchar_t* value) { return Add(key, wxString(value)); }
    bool Add(const wxString& key, const wxString& typeName, const wxString& valueText);

    // Copies the source's entry (sourceKey, or key when empty); true when the source lacks it.
    bool SetFrom(const wxString& key, const PropertyMap& source, const wxString& sourceKey, SetMode mode);
    bool SetFrom(const wxString& key, const PropertyMap& source, SetMode mode);
    bool CopyWithin(const wxString& destinationKey, const wxString& sourceKey, SetMode mode);
    // Set for every entry of the source; true when all succeeded.
    bool Merge(const PropertyMap& source, SetMode mode);
    bool Remove(const wxString& key);
    bool RenameKey(const wxString& oldKey, const wxString& newKey);

    // The key "*" addresses every entry in these operations.
    int32_t SetState(const wxString& key, Property::State state);
    int32_t SetStateAll(Property::State state);
    bool MarkModified(const wxString& key);
    bool MarkUnmodified(const wxString& key);
    int32_t MarkAllModified();
    int32_t MarkAllUnmodified();
    bool ReplaceState(const wxString& key, Property::State from, Property::State to);
    int32_t ReplaceStateAll(Property::State from, Property::State to);
    int32_t SetTypeChangeable(const wxString& key, bool changeable);
    bool ConvertType(const wxString& key, lm::Variant::Type type);
    bool ConvertType(const wxString& key, const wxString& typeName);

    bool ArePropertiesEqual(const wxString& key1, const wxString& key2, double relativeTolerance,
                            double absoluteTolerance) const;
    // One line per entry: 'key'<sep>'type'<sep>'value'\n; a debugging aid.
    wxString Dump(const wxString& separator) const;

private:
    // A key as text with its hash, however the caller holds it.
    struct KeyView {
        const wchar_t* text;
        size_t length;
        int32_t hash;
    };
    static KeyView ViewOf(const wxString& key);
    static KeyView ViewOf(const PropertyKey& key);
    static bool IsAllKeys(const wxString& key) { return key == wxT("*"); }
    static bool IsUsableKey(const KeyView& key);
    // Set on an entry that exists: what the mode does to it.
    bool SetExisting(Property& entry, const lm::Variant& value, SetMode mode, bool* changed);
    // Set for a missing key: false when the mode refuses, else whether the caller should add it.
    static bool AddsMissing(SetMode mode, bool& add);
    const Property* Find(const KeyView& key) const;
    void Erase(const Property& entry) { m_entries.erase(m_entries.begin() + (&entry - m_entries.data())); }
    // Set with a copy of the value for a new entry.
    bool SetCopy(const KeyView& key, const lm::Variant& value, SetMode mode, bool* changed);
    template <typename Append>
    bool SetWith(const KeyView& key, const lm::Variant& value, SetMode mode, bool* changed, Append append);
    template <typename Step> int32_t CountChanges(Step step);
    template <typename Step> bool ApplyToKey(const wxString& key, Step step);

    std::vector<Property> m_entries;
};

// Geometry of control items, read with GetLong / GetDouble.
wxSize GetSize(const PropertyMap& properties, const wxSize& defaultSize, const wxString& widthKey,
               const wxString& heightKey);
wxPoint GetPosition(const PropertyMap& properties, const wxPoint& defaultPosition, const wxString& xKey,
                    const wxString& yKey);
// "width"/"height" and "x"/"y" times "scaling factor" (default 1.0), truncated toward zero.
wxSize GetScaledSize(const PropertyMap& properties, const wxSize& defaultSize);
wxPoint GetScaledPosition(const PropertyMap& properties, const wxPoint& defaultPosition);

} // namespace lmx
