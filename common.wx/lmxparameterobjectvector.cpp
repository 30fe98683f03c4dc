/*
 * Keeps parameter objects in insertion order and finds them by id through a flat hash table of
 * plain pointers, which has to be brought up to date whenever the owning list changes. Calls that
 * take an id and a key look the object up and hand the work to it; a missing object mostly gives
 * the caller's default, zero or false. The last part turns ids into text and back and drives
 * storage: Write and Read run Begin, a create, transfer and release sequence per object, then End,
 * with virtual steps that a derived class fills in.
 */
#include "common.wx/lmxparameterobjectvector.h"

#include "core/lmclocale.h"

#include <algorithm>
#include <cwctype>

namespace lmx {

const PropertyMap ParameterObjectVector::s_emptyProperties;

// ---- Objects ----

namespace {

// Spreads ids that differ in few bits (neighbours, groups a power of two apart) over the table.
size_t IndexPlace(ParameterId id, unsigned shift)
{
    // The product wraps modulo 2^64 and the shift keeps its top bits, so the result stays below
    // the table's size. With 16 places the shift is 60, and the ids 1, 2 and 3 go to places 9, 3
    // and 13. A shift of 64 would be undefined, so callers must have a table with places in it.
    return static_cast<size_t>((static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ull) >> shift);
}

} // namespace

// Takes ownership without looking for a duplicate: Create and Adopt test the id first, and
// MoveFrom starts from an empty list and a source whose ids are already unique.
void ParameterObjectVector::Append(std::unique_ptr<ParameterObject> object)
{
    m_objects.push_back(std::move(object));
    // Holds the table at most half full, counting the object just added. Eight objects fit 16
    // places; the ninth gives 18 > 16 and leads to 32 places. The first object after construction
    // or Clear also comes this way, as the table then has no places. The rebuild walks the list,
    // so it indexes the new object too.
    if (m_objects.size() * 2 > m_index.size())
        RebuildIndex(m_objects.size());
    else
        IndexObject(m_objects.back().get());
}

namespace {

// The bits of an index's size for that many objects: a power of two, at least
// twice as many places, at least 16.
unsigned IndexBits(size_t capacity)
{
    unsigned bits = 4;
    // For 9 objects, 16 places are fewer than 18, so the loop goes on to 32 and the result is 5.
    while ((size_t(1) << bits) < capacity * 2)
        ++bits;
    return bits;
}

} // namespace

void ParameterObjectVector::RebuildIndex(size_t capacity)
{
    // A request below the present count is raised to it; otherwise IndexObject could run out of
    // free places and probe forever.
    capacity = std::max(capacity, m_objects.size());
    const unsigned bits = IndexBits(capacity);
    // Every place is overwritten, so no pointer from the former table survives, which Remove and
    // MoveFrom depend on.
    m_index.assign(size_t(1) << bits, IndexSlot{});
    // Has to change together with the table's size and before the loop below, since IndexObject
    // computes places from it. For 32 places it is 59.
    m_indexShift = 64 - bits;
    for (const auto& object : m_objects)
        IndexObject(object.get());
}

// Stores a copy of the id, so an object's id must not change while the vector holds it; a lookup
// would otherwise still go by the former one.
void ParameterObjectVector::IndexObject(ParameterObject* object)
{
    const size_t mask = m_index.size() - 1;
    size_t place = IndexPlace(object->GetId(), m_indexShift);
    // Steps to the next free place and wraps at the end: with 16 places, 15 is followed by 0. The
    // loop ends because at least half of the places are free.
    while (m_index[place].object != nullptr)
        place = (place + 1) & mask;
    m_index[place] = IndexSlot{object->GetId(), object};
}

ParameterObject* ParameterObjectVector::FindIndexed(ParameterId id) const
{
    // A new or cleared vector has no table: the mask below would wrap to all ones and the shift
    // would be 64.
    if (m_index.empty())
        return nullptr;
    const size_t mask = m_index.size() - 1;
    for (size_t place = IndexPlace(id, m_indexShift);; place = (place + 1) & mask) {
        const IndexSlot& slot = m_index[place];
        // Reaching a free place proves the id absent, as IndexObject would have used that place at
        // the latest. Free places carry the id 0, but a search for 0 that stops at one still
        // returns null.
        if (slot.object == nullptr || slot.id == id)
            return slot.object;
    }
}

// Mirrors the two conditions in Reserve and must change along with them. For a new vector and a
// count of 100 it adds up 100 list pointers and 256 index places; when there is room already, the
// result is 0.
uint64_t ParameterObjectVector::ReserveBytes(size_t count) const
{
    uint64_t bytes = 0;
    if (count > m_objects.capacity())
        bytes += (uint64_t(count) + m_objects.capacity()) * sizeof(m_objects[0]);
    if (count * 2 > m_index.size())
        bytes += ((uint64_t(1) << IndexBits(count)) + m_index.capacity()) * sizeof(IndexSlot);
    return bytes;
}

void ParameterObjectVector::Reserve(size_t count)
{
    m_objects.reserve(count);
    // Sizing the table once avoids the rebuilds that Append would make on the way, at 1, 9, 17, 33
    // and 65 objects for a count of 100.
    if (count * 2 > m_index.size())
        RebuildIndex(count);
}

bool ParameterObjectVector::Create(ParameterId id, ParameterObjectObserver* observer)
{
    if (Exists(id))
        return false;
    Append(std::make_unique<ParameterObject>(id));
    // Told only after the object is in both the list and the index, so the observer can already
    // find it by id. An id that was present causes no call.
    if (observer)
        observer->OnObjectCreated(id, m_objects.back().get());
    return true;
}

bool ParameterObjectVector::Adopt(ParameterObject* object)
{
    if (!object || Exists(object->GetId()))
        return false;
    // Ownership passes only after the checks above; an owning pointer made earlier would delete
    // the caller's object on refusal.
    Append(std::unique_ptr<ParameterObject>(object));
    return true;
}

void ParameterObjectVector::Clear()
{
    m_objects.clear();
    m_index.clear();
    // Returns to the state of a new vector. The shift is not usable at 64, but FindIndexed stops
    // at the empty table and the next Append rebuilds it.
    m_indexShift = 64;
}

void ParameterObjectVector::Remove(ParameterId id)
{
    // Spares an absent id the walk through the list and the rebuild.
    if (FindIndexed(id) == nullptr)
        return;
    // From here until the rebuild the index still points to the destroyed object, so no lookup may
    // come between. Freeing just its place would not do either: a free place ends a search, which
    // would hide objects that had been pushed past it.
    m_objects.erase(std::remove_if(m_objects.begin(), m_objects.end(),
                                   [id](const std::unique_ptr<ParameterObject>& object) { return object->GetId() == id; }),
                    m_objects.end());
    // The list closed up anyway; the index is made anew rather than mended.
    RebuildIndex(m_objects.size());
}

void ParameterObjectVector::MoveFrom(ParameterObjectVector& source, const ParameterIdList* ids)
{
    // Moving onto itself would otherwise destroy all objects in Clear before any was taken over.
    if (&source == this)
        return;
    Clear();
    const ParameterIdFilter moved(ids);
    std::vector<std::unique_ptr<ParameterObject>> kept;
    // While this runs, the source's list holds emptied pointers and its index still leads to
    // objects that now belong here, so the source must not be searched before its index is
    // rebuilt. The objects themselves keep their addresses.
    for (auto& object : source.m_objects) {
        if (moved.Admits(object->GetId()))
            Append(std::move(object));
        else
            kept.push_back(std::move(object));
    }
    source.m_objects = std::move(kept);
    source.RebuildIndex(source.m_objects.size());
}

const ParameterObject* ParameterObjectVector::Find(ParameterId id) const
{
    return FindIndexed(id);
}

ParameterObject* ParameterObjectVector::Find(ParameterId id)
{
    return FindIndexed(id);
}

const ParameterObject* ParameterObjectVector::GetAt(size_t index) const
{
    return index < m_objects.size() ? m_objects[index].get() : nullptr;
}

ParameterObject* ParameterObjectVector::GetAt(size_t index)
{
    return index < m_objects.size() ? m_objects[index].get() : nullptr;
}

ParameterId ParameterObjectVector::GetIdAt(size_t index) const
{
    // The 0 for an index out of range can also be a real id, so callers that must tell them apart
    // compare the index with GetCount.
    return index < m_objects.size() ? m_objects[index]->GetId() : 0;
}

const PropertyMap& ParameterObjectVector::GetProperties(ParameterId id) const
{
    const ParameterObject* object = Find(id);
    // Returns a reference in both cases; one into an object lasts only as long as the vector keeps
    // that object.
    return object ? object->GetProperties() : s_emptyProperties;
}

bool ParameterObjectVector::CreateAndSetProperty(ParameterId id, const wxString& key, const lm::Variant& value,
                                                 PropertyMap::SetMode mode, ParameterObjectObserver* observer)
{
    // An object that exists already is not an error: its property is still set, and the result
    // tells only whether the object is new, not whether the value was stored.
    const bool created = Create(id, observer);
    SetProperty(id, key, value, mode, observer);
    return created;
}

bool ParameterObjectVector::CreateAndSetProperties(ParameterId id, const PropertyMap& source,
                                                   PropertyMap::SetMode mode, ParameterObjectObserver* observer)
{
    const bool created = Create(id, observer);
    SetProperties(id, source, mode, observer);
    return created;
}

void ParameterObjectVector::CollectIds(ParameterIdList& ids, const ParameterObjectFilter* filter) const
{
    for (const auto& object : m_objects) {
        if (ApplyFilter(filter, *object))
            AddUniqueId(ids, object->GetId());
    }
}

// ---- Reading properties by (id, key) ----

lm::Variant ParameterObjectVector::GetPropertyValue(ParameterId id, const wxString& key,
                                                    const lm::Variant& defaultValue) const
{
    const ParameterObject* object = Find(id);
    return object ? object->GetValueCopy(key, defaultValue) : defaultValue;
}

bool ParameterObjectVector::GetPropertyBool(ParameterId id, const wxString& key, bool defaultValue) const
{
    const ParameterObject* object = Find(id);
    return object ? object->GetBool(key, defaultValue) : defaultValue;
}

int32_t ParameterObjectVector::GetPropertyLong(ParameterId id, const wxString& key, int32_t defaultValue) const
{
    const ParameterObject* object = Find(id);
    return object ? object->GetLong(key, defaultValue) : defaultValue;
}

uint32_t ParameterObjectVector::GetPropertyULong(ParameterId id, const wxString& key, uint32_t defaultValue) const
{
    const ParameterObject* object = Find(id);
    return object ? object->GetULong(key, defaultValue) : defaultValue;
}

double ParameterObjectVector::GetPropertyDouble(ParameterId id, const wxString& key, double defaultValue) const
{
    const ParameterObject* object = Find(id);
    return object ? object->GetDouble(key, defaultValue) : defaultValue;
}

float ParameterObjectVector::GetPropertyFloat(ParameterId id, const wxString& key, float defaultValue) const
{
    const ParameterObject* object = Find(id);
    return object ? object->GetFloat(key, defaultValue) : defaultValue;
}

wxString ParameterObjectVector::GetPropertyText(ParameterId id, const wxString& key,
                                                const wxString& defaultValue) const
{
    const ParameterObject* object = Find(id);
    return object ? object->GetString(key, defaultValue) : defaultValue;
}

uint16_t ParameterObjectVector::GetPropertyUShort(ParameterId id, const wxString& key) const
{
    // Keeps the low 16 bits instead of limiting the value: 0x12345 gives 0x2345. A missing object
    // or property gives 0.
    return static_cast<uint16_t>(GetPropertyULong(id, key, 0) & 0xFFFF);
}

uint8_t ParameterObjectVector::GetPropertyUChar(ParameterId id, const wxString& key) const
{
    return static_cast<uint8_t>(GetPropertyULong(id, key, 0) & 0xFF);
}

bool ParameterObjectVector::HasProperty(ParameterId id, const wxString& key) const
{
    const ParameterObject* object = Find(id);
    return object && object->HasKey(key);
}

bool ParameterObjectVector::HasPropertyType(ParameterId id, const wxString& key, lm::Variant::Type type) const
{
    const ParameterObject* object = Find(id);
    return object && object->HasType(key, type);
}

bool ParameterObjectVector::HasPropertyTypeName(ParameterId id, const wxString& key, const wxString& typeName) const
{
    const ParameterObject* object = Find(id);
    return object && object->HasTypeName(key, typeName);
}

bool ParameterObjectVector::IsPropertyModified(ParameterId id, const wxString& key) const
{
    const ParameterObject* object = Find(id);
    return object && object->IsPropertyModified(key);
}

bool ParameterObjectVector::IsModified(ParameterId id) const
{
    const ParameterObject* object = Find(id);
    return object && object->IsModified();
}

// ---- Writing properties ----

bool ParameterObjectVector::SetProperty(ParameterId id, const wxString& key, const lm::Variant& value,
                                        PropertyMap::SetMode mode, ParameterObjectObserver* observer)
{
    ParameterObject* object = Find(id);
    return object && object->SetProperty(key, value, mode, observer);
}

bool ParameterObjectVector::SetProperties(ParameterId id, const PropertyMap& source, PropertyMap::SetMode mode,
                                          ParameterObjectObserver* observer)
{
    ParameterObject* object = Find(id);
    return object && object->SetProperties(source, mode, observer);
}

bool ParameterObjectVector::SetPropertyFrom(ParameterId id, const wxString& key, const PropertyMap& source)
{
    ParameterObject* object = Find(id);
    return object && object->SetPropertyFrom(key, source);
}

bool ParameterObjectVector::SetPropertyFromMap(ParameterId id, const wxString& key, const PropertyMap& source,
                                               const wxString& sourceKey, PropertyMap::SetMode mode,
                                               bool resultWhenMissing, ParameterObjectObserver* observer)
{
    ParameterObject* object = Find(id);
    // The resultWhenMissing value concerns the source map; a missing object gives false whatever
    // it says.
    return object && object->SetPropertyFrom(key, source, sourceKey, mode, resultWhenMissing, observer);
}

bool ParameterObjectVector::CopyPropertyAs(PropertyMap& destination, const wxString& destinationKey, ParameterId id,
                                           const wxString& sourceKey) const
{
    const ParameterObject* object = Find(id);
    // Counts as success with the destination untouched, so a true result does not prove that
    // anything was copied.
    if (!object)
        return true;
    return destination.SetFrom(destinationKey, object->GetProperties(), sourceKey, PropertyMap::SetMode::AssignOrCreate);
}

bool ParameterObjectVector::CopyProperty(PropertyMap& destination, const wxString& key, ParameterId id) const
{
    return CopyPropertyAs(destination, key, id, key);
}

bool ParameterObjectVector::CopyPropertyWithin(ParameterId id, const wxString& destinationKey,
                                               const wxString& sourceKey, PropertyMap::SetMode mode)
{
    ParameterObject* object = Find(id);
    return object && object->CopyPropertyWithin(destinationKey, sourceKey, mode);
}

bool ParameterObjectVector::RemoveProperty(ParameterId id, const wxString& key)
{
    ParameterObject* object = Find(id);
    return object && object->RemoveProperty(key);
}

bool ParameterObjectVector::RenameProperty(ParameterId id, const wxString& oldKey, const wxString& newKey)
{
    ParameterObject* object = Find(id);
    return object && object->RenameProperty(oldKey, newKey);
}

int32_t ParameterObjectVector::RenamePropertyAll(const ParameterObjectFilter* filter, const wxString& oldKey,
                                                 const wxString& newKey)
{
    int32_t renamed = 0;
    for (const auto& object : m_objects) {
        // The filter has to come first, as the rename takes effect while the condition is
        // evaluated.
        if (ApplyFilter(filter, *object) && object->RenameProperty(oldKey, newKey))
            ++renamed;
    }
    return renamed;
}

// ---- States ----

int32_t ParameterObjectVector::MarkModified(ParameterId id)
{
    ParameterObject* object = Find(id);
    return object ? object->MarkAllModified() : 0;
}

int32_t ParameterObjectVector::MarkUnmodified(ParameterId id)
{
    ParameterObject* object = Find(id);
    return object ? object->MarkAllUnmodified() : 0;
}

int32_t ParameterObjectVector::MarkAllModified(const ParameterIdList* ids)
{
    const ParameterIdFilter marked(ids);
    int32_t count = 0;
    for (const auto& object : m_objects) {
        // The filter picks objects by id; the sum counts changed properties, not objects.
        if (marked.Admits(object->GetId()))
            count += object->MarkAllModified();
    }
    return count;
}

int32_t ParameterObjectVector::MarkAllUnmodified(const ParameterIdList* ids)
{
    const ParameterIdFilter marked(ids);
    int32_t count = 0;
    for (const auto& object : m_objects) {
        if (marked.Admits(object->GetId()))
            count += object->MarkAllUnmodified();
    }
    return count;
}

bool ParameterObjectVector::MarkPropertyModified(ParameterId id, const wxString& key)
{
    ParameterObject* object = Find(id);
    return object && object->MarkModified(key);
}

bool ParameterObjectVector::MarkPropertyUnmodified(ParameterId id, const wxString& key)
{
    ParameterObject* object = Find(id);
    return object && object->MarkUnmodified(key);
}

// ---- Ids as text ----

// By hand: the toolkit's formatted output allocates a large buffer per call, which
// dominated writing a device file.
wxString FormatParameterId(ParameterId id)
{
    static const wchar_t digits[] = L"0123456789abcdef";
    wchar_t text[10] = L"#";
    // Fills from the right, lowest four bits first: 0x1A2B puts b at position 8 and ends as
    // #00001a2b. The tenth character stays the terminating zero.
    for (int i = 0; i < 8; ++i)
        text[8 - i] = digits[(id >> (4 * i)) & 0xF];
    return wxString(text, 9);
}

bool ParseParameterId(const wxString& text, ParameterId& id)
{
    // Set before any return, so a refused, digitless or too large text leaves 0 and never the
    // caller's former value.
    id = 0;
    if (!text.StartsWith(wxT("#")))
        return false;
    const wxString::const_iterator end = text.end();
    wxString::const_iterator it = text.begin() + 1;
    while (it != end && std::iswspace(static_cast<wint_t>(*it)))
        ++it;
    bool negative = false;
    if (it != end && (*it == wxT('+') || *it == wxT('-'))) {
        negative = *it == wxT('-');
        ++it;
    }
    // The prefix is skipped only when a hexadecimal digit follows. In "#0x1f" the digits are 1f,
    // while "#0xg" is read as the single digit 0.
    if (it != end && *it == wxT('0') && it + 1 != end && (it[1] == wxT('x') || it[1] == wxT('X')) && it + 2 != end &&
        std::iswxdigit(static_cast<wint_t>(it[2])))
        it += 2;
    uint64_t value = 0;
    bool anyDigit = false;
    for (; it != end && std::iswxdigit(static_cast<wint_t>(*it)); ++it) {
        const wxUniChar c = *it;
        // Setting bit 0x20 folds upper case to lower: B becomes b, and 98 - 97 + 10 gives 11.
        const int digit = c <= wxT('9') ? c - wxT('0') : (static_cast<int>(c) | 0x20) - 'a' + 10;
        value = value * 16 + static_cast<uint64_t>(digit);
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
        // "#100000000" stops here with the id 0 and still counts as well formed.
        if (value > 0xFFFFFFFFu)
            return true;
        anyDigit = true;
    }
    // A minus sign wraps in 32 bits: "#-1" gives 0xFFFFFFFF.
    if (anyDigit)
        id = negative ? static_cast<ParameterId>(0u - static_cast<uint32_t>(value)) : static_cast<ParameterId>(value);
    return true;
}

// ---- Object-wise storage protocol ----

bool ParameterObjectVectorWriter::Begin() { return true; }
// With this default WriteObject refuses the null writer, so a derived class has to supply writers
// or override WriteObject; only a vector with nothing to write succeeds without.
ParameterObjectWriter* ParameterObjectVectorWriter::CreateObjectWriter() { return nullptr; }
bool ParameterObjectVectorWriter::ReleaseObjectWriter(ParameterObjectWriter*) { return true; }
bool ParameterObjectVectorWriter::End() { return true; }

bool ParameterObjectVectorWriter::Write(const ParameterObjectVector& vector, const ParameterIdList* ids)
{
    // Keeps numbers in the stored text independent of the user's locale, for instance in the
    // decimal separator.
    const lm::ScopedCLocale cLocale(LC_NUMERIC);
    if (!Begin())
        return false;
    const ParameterIdFilter written(ids);
    bool ok = true;
    for (size_t i = 0; ok && i < vector.GetCount(); ++i) {
        const ParameterObject* object = vector.GetAt(i);
        if (!written.Admits(object->GetId()))
            continue;
        ParameterObjectWriter* writer = CreateObjectWriter();
        ok = WriteObject(object, writer);
        ReleaseObjectWriter(writer);
    }
    // End stands first so that it also runs after a failed object; the other order would skip it.
    return End() && ok;
}

bool ParameterObjectVectorWriter::WriteObject(const ParameterObject* object, ParameterObjectWriter* writer)
{
    if (!writer || !object || !writer->IsOk())
        return false;
    bool ok = writer->WriteId(FormatParameterId(object->GetId()));
    if (ok)
        ok = writer->WriteProperties(object->GetProperties());
    // Called even when writing the id or the properties failed, and kept apart from ok so that an
    // earlier failure cannot skip it.
    const bool finished = writer->Finish();
    return ok && finished;
}

bool ParameterObjectVectorReader::Begin() { return true; }
// No reader means the end of the input, so with this default Read adds nothing and succeeds.
ParameterObjectReader* ParameterObjectVectorReader::NextObjectReader() { return nullptr; }
bool ParameterObjectVectorReader::ReleaseObjectReader(ParameterObjectReader*) { return true; }
bool ParameterObjectVectorReader::End() { return true; }

bool ParameterObjectVectorReader::Read(ParameterObjectVector& vector)
{
    const lm::ScopedCLocale cLocale(LC_NUMERIC);
    m_refusedValues = 0;
    if (!Begin())
        return false;
    bool ok = true;
    while (ok) {
        ParameterObjectReader* reader = NextObjectReader();
        if (!reader)
            break;
        if (!reader->IsOk()) {
            ReleaseObjectReader(reader);
            ok = false;
            break;
        }
        wxString text;
        ParameterId id = 0;
        reader->ReadId(text);
        if (!ParseParameterId(text, id)) {
            ok = false;
            break;
        }
        // The result is not needed: for an id that is present, what is read goes into the existing
        // object.
        vector.Create(id, nullptr);
        // Emptied so that the id's text cannot pass for a type name if the reader leaves the text
        // alone.
        text.clear();
        reader->ReadTypeName(text);
        if (!text.empty()) {
            wxString valueText;
            reader->ReadValueText(valueText);
            const lm::Variant value = lm::Variant::FromTypeAndText(text.ToStdWstring(), valueText.ToStdWstring());
            ParameterObject* object = vector.Find(id);
            // A refused value is only counted; reading goes on and can still succeed.
            if (!object || !object->SetProperty(wxT("value"), value, PropertyMap::SetMode::AssignOrCreate, nullptr))
                ++m_refusedValues;
        }
        if (ParameterObject* object = vector.Find(id))
            reader->ReadProperties(object->GetProperties());
        // Both calls are made before their results are combined, so a failed Finish does not keep
        // the reader from being released.
        const bool finished = reader->Finish();
        const bool released = ReleaseObjectReader(reader);
        ok = finished && released;
    }
    return End() && ok;
}

} // namespace lmx
