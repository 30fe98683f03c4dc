// All parameter objects of one device, file or template set, found by id, and
// the object-wise protocol by which a vector is written to a storage form and
// read back.
#pragma once

#include "common.wx/lmxparameterfilter.h"
#include "common.wx/lmxparameterobject.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace lmx {

class ParameterObjectVector {
public:
    // Returned by GetProperties for an id that is not present; callers only read it.
    static const PropertyMap s_emptyProperties;

    ParameterObjectVector() = default;
    ParameterObjectVector(const ParameterObjectVector&) = delete;
    ParameterObjectVector& operator=(const ParameterObjectVector&) = delete;
    virtual ~ParameterObjectVector() = default;

    // Appends a new object with empty properties; false when the id is present.
    virtual bool Create(ParameterId id, ParameterObjectObserver* observer);
    // Empties this vector, then takes over the source's listed objects (all for none) in
    // the source's order; the source keeps the rest in their order.
    virtual void MoveFrom(ParameterObjectVector& source, const ParameterIdList* ids);

    // Takes ownership and appends; false for none or an id that is present (the caller keeps it then).
    bool Adopt(ParameterObject* object);
    void Clear();
    // Room for that many objects in all, so that a reader that knows the count adds them
    // without moving the list or its index.
    void Reserve(size_t count);
    // The bytes Reserve(count) allocates: the list's and the index's new room
    // and, while they are filled, the old beside them.
    uint64_t ReserveBytes(size_t count) const;
    void Remove(ParameterId id);
    const ParameterObject* Find(ParameterId id) const;
    ParameterObject* Find(ParameterId id);
    bool Exists(ParameterId id) const { return Find(id) != nullptr; }
    size_t GetCount() const { return m_objects.size(); }
    const ParameterObject* GetAt(size_t index) const;
    ParameterObject* GetAt(size_t index);
    ParameterId GetIdAt(size_t index) const;
    const PropertyMap& GetProperties(ParameterId id) const;
    // Create, then SetProperty; returns whether the object is new.
    bool CreateAndSetProperty(ParameterId id, const wxString& key, const lm::Variant& value,
                              PropertyMap::SetMode mode, ParameterObjectObserver* observer);
    bool CreateAndSetProperties(ParameterId id, const PropertyMap& source, PropertyMap::SetMode mode,
                                ParameterObjectObserver* observer);
    // Appends the ids the filter accepts that the list does not hold yet.
    void CollectIds(ParameterIdList& ids, const ParameterObjectFilter* filter) const;

    lm::Variant GetPropertyValue(ParameterId id, const wxString& key, const lm::Variant& defaultValue) const;
    bool GetPropertyBool(ParameterId id, const wxString& key, bool defaultValue) const;
    int32_t GetPropertyLong(ParameterId id, const wxString& key, int32_t defaultValue) const;
    uint32_t GetPropertyULong(ParameterId id, const wxString& key, uint32_t defaultValue) const;
    double GetPropertyDouble(ParameterId id, const wxString& key, double defaultValue) const;
    float GetPropertyFloat(ParameterId id, const wxString& key, float defaultValue) const;
    wxString GetPropertyText(ParameterId id, const wxString& key, const wxString& defaultValue) const;
    uint16_t GetPropertyUShort(ParameterId id, const wxString& key) const;
    uint8_t GetPropertyUChar(ParameterId id, const wxString& key) const;
    bool HasProperty(ParameterId id, const wxString& key) const;
    bool HasPropertyType(ParameterId id, const wxString& key, lm::Variant::Type type) const;
    bool HasPropertyTypeName(ParameterId id, const wxString& key, const wxString& typeName) const;
    bool IsPropertyModified(ParameterId id, const wxString& key) const;
    bool IsModified(ParameterId id) const;

    // None of the writers creates a missing object; they return false for it.
    bool SetProperty(ParameterId id, const wxString& key, const lm::Variant& value, PropertyMap::SetMode mode,
                     ParameterObjectObserver* observer);
    bool SetProperties(ParameterId id, const PropertyMap& source, PropertyMap::SetMode mode,
                       ParameterObjectObserver* observer);
    bool SetPropertyFrom(ParameterId id, const wxString& key, const PropertyMap& source);
    bool SetPropertyFromMap(ParameterId id, const wxString& key, const PropertyMap& source,
                            const wxString& sourceKey, PropertyMap::SetMode mode, bool resultWhenMissing,
                            ParameterObjectObserver* observer);
    // Copies the object's property into another list; true when the object or property is missing.
    bool CopyPropertyAs(PropertyMap& destination, const wxString& destinationKey, ParameterId id,
                        const wxString& sourceKey) const;
    bool CopyProperty(PropertyMap& destination, const wxString& key, ParameterId id) const;
    bool CopyPropertyWithin(ParameterId id, const wxString& destinationKey, const wxString& sourceKey,
                            PropertyMap::SetMode mode);
    bool RemoveProperty(ParameterId id, const wxString& key);
    bool RenameProperty(ParameterId id, const wxString& oldKey, const wxString& newKey);
    // Returns on how many objects the key changed.
    int32_t RenamePropertyAll(const ParameterObjectFilter* filter, const wxString& oldKey, const wxString& newKey);

    // Properties that are not read-only go to Modified or Unmodified; the count of changes.
    int32_t MarkModified(ParameterId id);
    int32_t MarkUnmodified(ParameterId id);
    int32_t MarkAllModified(const ParameterIdList* ids);
    int32_t MarkAllUnmodified(const ParameterIdList* ids);
    bool MarkPropertyModified(ParameterId id, const wxString& key);
    bool MarkPropertyUnmodified(ParameterId id, const wxString& key);

private:
    // One place of the index: the object (none for a free place) and its id beside it.
    struct IndexSlot {
        ParameterId id = 0;
        ParameterObject* object = nullptr;
    };

    void Append(std::unique_ptr<ParameterObject> object);
    // Makes the index anew for at least that many objects and fills it from the list.
    void RebuildIndex(size_t capacity);
    void IndexObject(ParameterObject* object);
    ParameterObject* FindIndexed(ParameterId id) const;

    // Insertion order, plus an index by id so that lookups (and so reading a whole
    // device file) do not grow with the vector's size. The index is one flat table
    // (open addressing, at most half full) holding each id beside its object: a lookup
    // reads one or two neighbouring places of it and no object, so even a table of
    // tens of thousands stays in the processor's cache where a node per id spread over
    // the heap would not.
    std::vector<std::unique_ptr<ParameterObject>> m_objects;
    std::vector<IndexSlot> m_index;
    unsigned m_indexShift = 64; // 64 minus the bits of the table's size (a power of two)
};

// ---- Object-wise storage protocol ----

class ParameterObjectWriter {
public:
    virtual ~ParameterObjectWriter() = default;
    virtual bool IsOk() = 0;
    virtual bool WriteId(const wxString& idText) = 0;
    virtual bool WriteProperties(const PropertyMap& properties) = 0;
    virtual bool Finish() = 0;
};

class ParameterObjectVectorWriter {
public:
    virtual ~ParameterObjectVectorWriter() = default;
    // Walks the vector in its order (only the listed ids when a list is given) with the
    // numeric locale of this thread switched to "C"; stops at the first failed object.
    virtual bool Write(const ParameterObjectVector& vector, const ParameterIdList* ids);
    virtual bool Begin();
    virtual ParameterObjectWriter* CreateObjectWriter();
    // The id as "#%08lx", then the properties; Finish in any case.
    virtual bool WriteObject(const ParameterObject* object, ParameterObjectWriter* writer);
    virtual bool ReleaseObjectWriter(ParameterObjectWriter* writer);
    virtual bool End();
};

class ParameterObjectReader {
public:
    virtual ~ParameterObjectReader() = default;
    virtual bool IsOk() = 0;
    // The text reads give an empty text when the storage holds nothing for them.
    virtual bool ReadId(wxString& text) = 0;
    virtual bool ReadValueText(wxString& text) = 0;
    virtual bool ReadTypeName(wxString& text) = 0;
    virtual bool ReadProperties(PropertyMap& properties) = 0;
    virtual bool Finish() = 0;
};

class ParameterObjectVectorReader {
public:
    virtual ~ParameterObjectVectorReader() = default;
    // Fills the vector object by object, with the numeric locale of this thread switched
    // to "C"; the vector is not emptied first.
    virtual bool Read(ParameterObjectVector& vector);
    virtual bool Begin();
    virtual ParameterObjectReader* NextObjectReader();
    virtual bool ReleaseObjectReader(ParameterObjectReader* reader);
    virtual bool End();

    // How many values the last Read could not store (a type the object refuses, a
    // read-only entry): reported so that a caller can tell the user nothing went missing
    // unnoticed.
    virtual int32_t GetRefusedCount() const { return m_refusedValues; }

private:
    int32_t m_refusedValues = 0;
};

// "#%08lx": the character # and eight lower-case hexadecimal digits.
wxString FormatParameterId(ParameterId id);
// The inverse: false without the leading "#". The rest is read like strtoul with base
// 16 (blanks, a sign and 0x accepted, trailing text ignored); no digits or more than
// 32 bits give the id 0.
bool ParseParameterId(const wxString& text, ParameterId& id);

} // namespace lmx
