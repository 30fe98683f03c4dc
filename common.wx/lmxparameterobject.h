// One addressable datum of a drive or a parameter file: an id and a property
// list, plus the observers that vectors tell about created objects and changed
// properties, and the collectors that gather the ids concerned.
#pragma once

#include "common.wx/lmxpropertymap.h"

#include <cstdint>
#include <vector>

namespace lmx {

// Group (upper 16 bits) and number within the group (lower 16 bits).
using ParameterId = uint32_t;
using ParameterIdList = std::vector<ParameterId>;

// Appends the id unless the list holds it; true when it appended.
bool AddUniqueId(ParameterIdList& ids, ParameterId id);
// No list means every id.
bool IdListContains(const ParameterIdList* ids, ParameterId id);

// IdListContains for many questions about one list: the list is sorted once,
// so filtering a whole vector by a list of the whole device stays linear.
class ParameterIdFilter {
public:
    explicit ParameterIdFilter(const ParameterIdList* ids);
    bool Admits(ParameterId id) const;

private:
    bool m_everyId;
    ParameterIdList m_sorted;
};

class ParameterObject;

// Told by vectors and objects what happened; every result is ignored by the callers.
class ParameterObjectObserver {
public:
    virtual ~ParameterObjectObserver() = default;
    virtual bool OnNotification1(ParameterId id, const ParameterObject* object);
    virtual bool OnNotification2(ParameterId id, const ParameterObject* object);
    virtual bool OnObjectCreated(ParameterId id, const ParameterObject* object);
    virtual bool OnPropertyChanged(ParameterId id, const ParameterObject* object, const wxString& key);
    // object may be none when the caller does not have it at hand.
    virtual bool OnObjectModified(ParameterId id, const ParameterObject* object);
    virtual bool OnObjectAdded(ParameterId id, const ParameterObject* object);
    virtual bool OnNotification7(ParameterId id, const ParameterObject* object);
};

// Keeps created and modified ids apart, each once in the order of its first notification.
class ModifiedCreatedCollector : public ParameterObjectObserver {
public:
    bool OnObjectCreated(ParameterId id, const ParameterObject* object) override;
    bool OnPropertyChanged(ParameterId id, const ParameterObject* object, const wxString& key) override;
    bool OnObjectModified(ParameterId id, const ParameterObject* object) override;
    bool OnObjectAdded(ParameterId id, const ParameterObject* object) override;

    ParameterIdList m_modified;
    ParameterIdList m_created;
};

// One list of every id that was created or modified, each once.
class ModifiedOrCreatedCollector : public ParameterObjectObserver {
public:
    bool OnObjectCreated(ParameterId id, const ParameterObject* object) override;
    bool OnPropertyChanged(ParameterId id, const ParameterObject* object, const wxString& key) override;
    bool OnObjectModified(ParameterId id, const ParameterObject* object) override;
    bool OnObjectAdded(ParameterId id, const ParameterObject* object) override;

    ParameterIdList m_ids;
};

class ParameterObject {
public:
    explicit ParameterObject(ParameterId id);
    // The properties are copied and all become Created.
    ParameterObject(ParameterId id, const PropertyMap& properties);
    ParameterObject(const ParameterObject& other);
    // Every property becomes Modified: the object now differs from what was stored.
    ParameterObject& operator=(const ParameterObject& other);
    virtual ~ParameterObject() = default;

    ParameterId GetId() const { return m_id; }
    const PropertyMap& GetProperties() const { return m_properties; }
    PropertyMap& GetProperties() { return m_properties; }

    // PropertyMap::Set; the observer hears of an added key or a changed value.
    virtual bool SetProperty(const wxString& key, const lm::Variant& value, PropertyMap::SetMode mode,
                             ParameterObjectObserver* observer);
    // Copies the source's entry (sourceKey, or key when empty); resultWhenMissing when it lacks it.
    bool SetPropertyFrom(const wxString& key, const PropertyMap& source, const wxString& sourceKey,
                         PropertyMap::SetMode mode, bool resultWhenMissing, ParameterObjectObserver* observer);
    bool SetPropertyFrom(const wxString& key, const PropertyMap& source);
    // SetProperty for every entry of the source; true when all succeeded.
    bool SetProperties(const PropertyMap& source, PropertyMap::SetMode mode, ParameterObjectObserver* observer);
    bool CopyPropertyWithin(const wxString& destinationKey, const wxString& sourceKey, PropertyMap::SetMode mode);
    bool ArePropertiesEqual(const wxString& key1, const wxString& key2, double relativeTolerance,
                            double absoluteTolerance) const;
    // Returns the flag the property had before (false when missing).
    bool SetTypeChangeable(const wxString& key, bool changeable);

    bool GetBool(const wxString& key, bool defaultValue) const { return m_properties.GetBool(key, defaultValue); }
    int32_t GetLong(const wxString& key, int32_t defaultValue) const { return m_properties.GetLong(key, defaultValue); }
    uint32_t GetULong(const wxString& key, uint32_t defaultValue) const
    {
        return m_properties.GetULong(key, defaultValue);
    }
    double GetDouble(const wxString& key, double defaultValue) const
    {
        return m_properties.GetDouble(key, defaultValue);
    }
    float GetFloat(const wxString& key, float defaultValue) const { return m_properties.GetFloat(key, defaultValue); }
    wxString GetString(const wxString& key, const wxString& defaultValue) const
    {
        return m_properties.GetString(key, defaultValue);
    }
    lm::Variant GetValueCopy(const wxString& key, const lm::Variant& defaultValue) const
    {
        return m_properties.GetValueCopy(key, defaultValue);
    }
    bool HasKey(const wxString& key) const { return m_properties.HasKey(key); }
    bool HasType(const wxString& key, lm::Variant::Type type) const { return m_properties.HasType(key, type); }
    bool HasTypeName(const wxString& key, const wxString& typeName) const
    {
        return m_properties.HasTypeName(key, typeName);
    }
    bool IsModified() const { return m_properties.IsModified(); }
    bool IsPropertyModified(const wxString& key) const { return m_properties.IsPropertyModified(key); }
    bool RemoveProperty(const wxString& key) { return m_properties.Remove(key); }
    bool RenameProperty(const wxString& oldKey, const wxString& newKey)
    {
        return m_properties.RenameKey(oldKey, newKey);
    }
    bool MarkModified(const wxString& key) { return m_properties.MarkModified(key); }
    bool MarkUnmodified(const wxString& key) { return m_properties.MarkUnmodified(key); }
    int32_t MarkAllModified() { return m_properties.MarkAllModified(); }
    int32_t MarkAllUnmodified() { return m_properties.MarkAllUnmodified(); }

private:
    PropertyMap m_properties;
    ParameterId m_id;
};

} // namespace lmx
