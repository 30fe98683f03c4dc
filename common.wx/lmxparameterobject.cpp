/*
 * Keeps a parameter's id together with its properties, reports changes to an optional observer,
 * and provides the id lists that say which parameters are concerned. Setting one property or a
 * whole map ends in PropertyMap::Set, whose changed flag decides whether OnPropertyChanged is
 * sent. The collectors are such observers: pass one to a series of calls, then read its lists.
 * Construction and assignment notify nobody and record the change in the state of the properties
 * instead.
 */
#include "common.wx/lmxparameterobject.h"

#include <algorithm>

namespace lmx {

bool AddUniqueId(ParameterIdList& ids, ParameterId id)
{
    // Searches the whole list on each call, so collecting many ids costs quadratic time, but the
    // order of arrival is kept.
    if (std::find(ids.begin(), ids.end(), id) != ids.end())
        return false;
    ids.push_back(id);
    return true;
}

bool IdListContains(const ParameterIdList* ids, ParameterId id)
{
    return !ids || std::find(ids->begin(), ids->end(), id) != ids->end();
}

// Works on a sorted copy, so later changes to the caller's list have no effect here. m_everyId
// keeps a null list, which admits every id, apart from an empty one, which admits none.
ParameterIdFilter::ParameterIdFilter(const ParameterIdList* ids) : m_everyId(ids == nullptr)
{
    if (ids) {
        m_sorted = *ids;
        std::sort(m_sorted.begin(), m_sorted.end());
    }
}

bool ParameterIdFilter::Admits(ParameterId id) const
{
    // The binary search relies on the sorting in the constructor; duplicates do no harm. A list 7,
    // 3, 3 becomes 3, 3, 7, which admits 7 and rejects 5.
    return m_everyId || std::binary_search(m_sorted.begin(), m_sorted.end(), id);
}

// ---- Observers ----

bool ParameterObjectObserver::OnNotification1(ParameterId, const ParameterObject*) { return true; }
bool ParameterObjectObserver::OnNotification2(ParameterId, const ParameterObject*) { return true; }
bool ParameterObjectObserver::OnObjectCreated(ParameterId, const ParameterObject*) { return true; }
bool ParameterObjectObserver::OnPropertyChanged(ParameterId, const ParameterObject*, const wxString&) { return true; }
bool ParameterObjectObserver::OnObjectModified(ParameterId, const ParameterObject*) { return true; }
bool ParameterObjectObserver::OnObjectAdded(ParameterId, const ParameterObject*) { return true; }
bool ParameterObjectObserver::OnNotification7(ParameterId, const ParameterObject*) { return true; }

bool ModifiedCreatedCollector::OnObjectCreated(ParameterId id, const ParameterObject*)
{
    AddUniqueId(m_created, id);
    return true;
}

// Does not look at m_created, so an id that is created and then changed ends up in both lists.
bool ModifiedCreatedCollector::OnPropertyChanged(ParameterId id, const ParameterObject*, const wxString&)
{
    AddUniqueId(m_modified, id);
    return true;
}

bool ModifiedCreatedCollector::OnObjectModified(ParameterId id, const ParameterObject*)
{
    AddUniqueId(m_modified, id);
    return true;
}

bool ModifiedCreatedCollector::OnObjectAdded(ParameterId id, const ParameterObject*)
{
    AddUniqueId(m_created, id);
    return true;
}

bool ModifiedOrCreatedCollector::OnObjectCreated(ParameterId id, const ParameterObject*)
{
    AddUniqueId(m_ids, id);
    return true;
}

// An id already listed as created is not added again, so it keeps its earlier position.
bool ModifiedOrCreatedCollector::OnPropertyChanged(ParameterId id, const ParameterObject*, const wxString&)
{
    AddUniqueId(m_ids, id);
    return true;
}

bool ModifiedOrCreatedCollector::OnObjectModified(ParameterId id, const ParameterObject*)
{
    AddUniqueId(m_ids, id);
    return true;
}

bool ModifiedOrCreatedCollector::OnObjectAdded(ParameterId id, const ParameterObject*)
{
    AddUniqueId(m_ids, id);
    return true;
}

// ---- ParameterObject ----

ParameterObject::ParameterObject(ParameterId id) : m_id(id) {}

ParameterObject::ParameterObject(ParameterId id, const PropertyMap& properties) : m_properties(properties), m_id(id)
{
    m_properties.SetStateAll(Property::Created);
}

ParameterObject::ParameterObject(const ParameterObject& other)
    : m_properties(other.m_properties), m_id(other.m_id)
{
    // Replaces the states copied from other, so a copy of an unmodified object does not count as
    // unmodified. Declaring this constructor suppresses the implicit move, so a move, too, lands
    // here.
    m_properties.SetStateAll(Property::Created);
}

ParameterObject& ParameterObject::operator=(const ParameterObject& other)
{
    // Without this check, assigning an object to itself would mark all its properties Modified.
    if (this != &other) {
        m_properties = other.m_properties;
        m_id = other.m_id;
        m_properties.SetStateAll(Property::Modified);
    }
    return *this;
}

bool ParameterObject::SetProperty(const wxString& key, const lm::Variant& value, PropertyMap::SetMode mode,
                                  ParameterObjectObserver* observer)
{
    bool changed = false;
    const bool result = m_properties.Set(key, value, mode, &changed);
    // Called after Set, so the observer already finds the new value in the object it is given.
    if (changed && observer)
        observer->OnPropertyChanged(m_id, this, key);
    return result;
}

bool ParameterObject::SetPropertyFrom(const wxString& key, const PropertyMap& source, const wxString& sourceKey,
                                      PropertyMap::SetMode mode, bool resultWhenMissing,
                                      ParameterObjectObserver* observer)
{
    const Property* from = source.Find(sourceKey.empty() ? key : sourceKey);
    if (!from)
        return resultWhenMissing;
    // Held in a variable of its own because source may be this object's own map, which Set is
    // about to change.
    const lm::Variant value(from->GetValue());
    return SetProperty(key, value, mode, observer);
}

bool ParameterObject::SetPropertyFrom(const wxString& key, const PropertyMap& source)
{
    // A key that source lacks counts as success and leaves this object as it was.
    return SetPropertyFrom(key, source, key, PropertyMap::SetMode::AssignOrCreate, true, nullptr);
}

bool ParameterObject::SetProperties(const PropertyMap& source, PropertyMap::SetMode mode,
                                    ParameterObjectObserver* observer)
{
    // Goes through a temporary copy so that the loop does not walk the map it is changing. The
    // copy has another address, so the recursion ends after one level.
    if (&source == &m_properties)
        return SetProperties(PropertyMap(source), mode, observer);
    bool allSet = true;
    // Each entry is set by its key as it stands; a text of the key is made only for
    // an observer of a change.
    for (size_t i = 0; i < source.GetCount(); ++i) {
        const Property* entry = source.GetAt(i);
        bool changed = false;
        // Set stands left of the && so that it runs for the remaining entries even after a
        // failure; entries set before a failure stay set. This calls the map directly, so an
        // override of the virtual SetProperty is not involved.
        allSet = m_properties.Set(entry->GetPropertyKey(), entry->GetValue(), mode, &changed) && allSet;
        if (changed && observer)
            observer->OnPropertyChanged(m_id, this, entry->GetKey());
    }
    return allSet;
}

// Takes no observer, so a caller that needs the change reported must do that itself.
bool ParameterObject::CopyPropertyWithin(const wxString& destinationKey, const wxString& sourceKey,
                                         PropertyMap::SetMode mode)
{
    return m_properties.CopyWithin(destinationKey, sourceKey, mode);
}

bool ParameterObject::ArePropertiesEqual(const wxString& key1, const wxString& key2, double relativeTolerance,
                                         double absoluteTolerance) const
{
    return m_properties.ArePropertiesEqual(key1, key2, relativeTolerance, absoluteTolerance);
}

bool ParameterObject::SetTypeChangeable(const wxString& key, bool changeable)
{
    Property* entry = m_properties.Find(key);
    if (!entry)
        return false;
    // Read before the write, so a caller can switch the flag for a while and pass the result back
    // to restore it.
    const bool former = entry->IsTypeChangeable();
    entry->SetTypeChangeable(changeable);
    return former;
}

} // namespace lmx
