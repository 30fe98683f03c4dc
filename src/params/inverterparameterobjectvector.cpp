/*
 * Keeps the parameters of a device as objects with property maps, and covers their creation,
 * reading from XML, selection for writing and the check of values before they go to a drive. Both
 * ways of reading end in one finishing step that brings older properties into the form the rest of
 * the code looks up. Typed setters all pass through one SetValue, and the write check relies on
 * the same number reading, value tables and limits as the helpers around it. An optional template
 * source supplies properties, labels and group names that the vector lacks itself.
 */
#include "src/params/inverterparameterobjectvector.h"

#include "common.wx/lmxparameterxml.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxvaluetable.h"
#include "src/comm/zspdatatypes.h"
#include "src/params/dravonparameterfilters.h"

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cwchar>
#include <limits>
#include <new>

namespace {

const wxString kValue = wxS("value");

// DescribeParameter fills $1 with the index and the "dravon_id" text, and $2 with the label.
lmx::ResText g_textDescribeParameter(wxS("Application"), wxS("describe_parameter"), wxS("Parameter $1 $2:"));
lmx::ResText g_textDescribeMMIData(wxS("Application"), wxS("describe_mmi_data"), wxS("MMI data $1:"));

// Cut toward zero; values a table cannot hold (NaN, out of range) become the nearest end or 0.
int32_t TruncateToInt32(double value)
{
    // NaN compares false with everything, so it would slip past both range tests below and reach
    // the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // Both ends of int32_t are exact in a double, so the comparison is precise: 3e9 gives
    // 2147483647, and 2.9 reaches the cast and gives 2.
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

uint64_t NowUtcMilliseconds()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

} // namespace

// NowUtcMilliseconds is only the initial clock; Stamp takes its time through m_clock.
InverterParameterObjectVector::InverterParameterObjectVector() : m_rpnVariables(*this), m_clock(NowUtcMilliseconds) {}

// The number a value stands for; false for text that is no number, for NaN and infinities.
bool InverterParameterObjectVector::ReadFiniteNumber(const lm::Variant& value, double& number)
{
    if (value.GetKind() == lm::Variant::kKindText) {
        // Plain digits only: the value type's reading also takes words for numbers.
        const wchar_t* text = value.GetText();
        wchar_t* end = nullptr;
        // A null text leaves end null, which the next line refuses.
        number = text != nullptr ? std::wcstod(text, &end) : 0.0;
        // An empty text leaves end at its start, and "12 V" leaves it before the unit; both are
        // refused. An overflowing text such as "1e999" becomes infinity and fails the last test.
        return end != nullptr && end != text && *end == L'\0' && std::isfinite(number);
    }
    lm::Variant::Status status = lm::Variant::kSuccess;
    number = value.ToDouble(status, true);
    return status == lm::Variant::kSuccess && std::isfinite(number);
}

// The property is set without an observer, so that the observer hears of the change through the
// single call below, after the timestamp is in place.
void InverterParameterObjectVector::Stamp(lmx::ParameterId id, lmx::ParameterObjectObserver* observer)
{
    SetProperty(id, wxS("timestamp"), lm::Variant(static_cast<uint64_t>(m_clock())),
                lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    if (observer != nullptr)
        observer->OnObjectModified(id, nullptr);
}

// The base class creates the object first. Only if that succeeds are the template's properties
// laid over it, without telling the observer about them.
bool InverterParameterObjectVector::Create(lmx::ParameterId id, lmx::ParameterObjectObserver* observer)
{
    if (!lmx::ParameterObjectVector::Create(id, observer))
        return false;
    if (m_templates != nullptr) {
        const lmx::ParameterObjectVector& templates = m_templates->GetTemplateVector();
        if (templates.Exists(id))
            SetProperties(id, templates.GetProperties(id), lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    }
    return true;
}

// The result says whether the object exists afterwards, not whether the value was converted or
// stored; a caller that needs to know that must read the value back.
bool InverterParameterObjectVector::SetValue(lmx::ParameterId id, const lm::Variant& value,
                                             lmx::ParameterObjectObserver* observer)
{
    CreateAndSetProperty(id, kValue, value, lmx::PropertyMap::SetMode::ConvertOrCreate, observer);
    return Exists(id);
}

bool InverterParameterObjectVector::SetValueBool(lmx::ParameterId id, bool value,
                                                 lmx::ParameterObjectObserver* observer)
{
    return SetValue(id, lm::Variant(value), observer);
}

bool InverterParameterObjectVector::SetValueULong(lmx::ParameterId id, uint32_t value,
                                                  lmx::ParameterObjectObserver* observer)
{
    return SetValue(id, lm::Variant(value), observer);
}

bool InverterParameterObjectVector::SetValueDouble(lmx::ParameterId id, double value,
                                                   lmx::ParameterObjectObserver* observer)
{
    return SetValue(id, lm::Variant(value), observer);
}

bool InverterParameterObjectVector::SetValueString(lmx::ParameterId id, const wxString& value,
                                                   lmx::ParameterObjectObserver* observer)
{
    return SetValue(id, lm::Variant(value.ToStdWstring()), observer);
}

bool InverterParameterObjectVector::HasIdGroup(uint32_t group) const
{
    for (size_t i = 0; i < GetCount(); ++i) {
        if (IdGroup(GetIdAt(i)) == group)
            return true;
    }
    return false;
}

// Ids are added to what the list already holds, and an id already in it is not added again.
void InverterParameterObjectVector::CollectIdsOfGroup(uint32_t group, lmx::ParameterIdList& ids) const
{
    for (size_t i = 0; i < GetCount(); ++i) {
        if (IdGroup(GetIdAt(i)) == group)
            lmx::AddUniqueId(ids, GetIdAt(i));
    }
}

bool InverterParameterObjectVector::IsSelectedForWrite(const lmx::ParameterObject& object, int32_t what) const
{
    const lmx::PropertyMap& properties = object.GetProperties();
    if (what == AnyModified)
        return properties.IsModified();
    if (what == ValueModified)
        return properties.IsPropertyModified(kValue) || properties.IsPropertyModified(wxS("value_2"));
    // A selection other than the two modified ones takes every object.
    return true;
}

void InverterParameterObjectVector::CollectIdsToWrite(lmx::ParameterIdList& ids, uint32_t accessLevel,
                                                      uint32_t group, int32_t what) const
{
    // This overload has no use for the ids above the access level, so they are collected and
    // dropped.
    lmx::ParameterIdList aboveLevel;
    CollectIdsToWrite(ids, aboveLevel, accessLevel, group, what);
}

void InverterParameterObjectVector::CollectIdsToWrite(lmx::ParameterIdList& ids, lmx::ParameterIdList& leftOut,
                                                      uint32_t accessLevel, uint32_t group, int32_t what) const
{
    // Neither list is cleared first. An object that fails the group, selection or action test
    // appears in neither of them.
    for (size_t i = 0; i < GetCount(); ++i) {
        const lmx::ParameterObject* object = GetAt(i);
        if (group != kAllGroups && IdGroup(object->GetId()) != group)
            continue;
        if (!IsSelectedForWrite(*object, what) || CommandsAnAction(object->GetId()))
            continue;
        // A parameter without "pwl_wr" counts as level 255. An equal level is enough: with access
        // level 3, a "pwl_wr" of 3 goes to ids and 4 goes to leftOut.
        const int64_t writeLevel = object->GetProperties().GetLong(wxS("pwl_wr"), 255);
        lmx::AddUniqueId(writeLevel > static_cast<int64_t>(accessLevel) ? leftOut : ids, object->GetId());
    }
}

// Puts the values of action parameters at rest for the lifetime of this object, and the destructor
// brings them back. The vector must outlive it. Each id should occur once in the list: a second
// entry would hold the value already at rest, and since values are restored in order, that one
// would win.
InverterParameterObjectVector::ActionsAtRest::ActionsAtRest(InverterParameterObjectVector& vector,
                                                            const lmx::ParameterIdList& ids)
    : m_vector(vector)
{
    for (lmx::ParameterId id : ids) {
        lmx::ParameterObject* object = vector.CommandsAnAction(id) ? vector.Find(id) : nullptr;
        lmx::Property* value = object ? object->GetProperties().Find(wxS("value")) : nullptr;
        if (value == nullptr)
            continue;
        // The whole property is copied before it is changed, not just its value, so the destructor
        // can assign it back as one piece.
        m_held.emplace_back(id, *value);
        // Kept in the value's own type, as the file writes it.
        object->GetProperties().Set(wxS("value"), lm::Variant(kActionAtRest),
                                    lmx::PropertyMap::SetMode::ConvertExisting);
    }
}

InverterParameterObjectVector::ActionsAtRest::~ActionsAtRest()
{
    // Objects are looked up again by id instead of through kept pointers, so one that was removed
    // in the meantime is skipped.
    for (const auto& [id, value] : m_held) {
        if (lmx::ParameterObject* object = m_vector.Find(id))
            if (lmx::Property* stored = object->GetProperties().Find(wxS("value")))
                *stored = value;
    }
}

// Combines group and position into one number: group 3 with index 12 gives 3012. This orders by
// group first as long as the index stays below 1000. An unknown id, or one lacking either
// property, gets 0 and so sorts to the front.
uint32_t InverterParameterObjectVector::GetSortKey(lmx::ParameterId id) const
{
    const lmx::ParameterObject* object = Find(id);
    if (object == nullptr)
        return 0;
    const lmx::PropertyMap& properties = object->GetProperties();
    if (!properties.HasKey(wxS("filter_group")) || !properties.HasKey(wxS("group_index")))
        return 0;
    return properties.GetULong(wxS("filter_group"), 0) * 1000u + properties.GetULong(wxS("group_index"), 0);
}

void InverterParameterObjectVector::SortIdsByGroup(lmx::ParameterIdList& result,
                                                   const lmx::ParameterIdList& ids) const
{
    // The result must not be the same list as ids, which would be emptied here before it is read.
    result.clear();
    std::vector<uint32_t> keys;
    for (lmx::ParameterId id : ids) {
        const uint32_t key = GetSortKey(id);
        size_t position = 0;
        // Passing over equal keys puts a new id behind them, so ids with the same key keep their
        // input order. Keys 3012, 0, 3012 end up as 0, 3012, 3012 with the first 3012 still ahead
        // of the second.
        while (position < keys.size() && keys[position] <= key)
            ++position;
        // Both lists get the insertion at the same position, since keys[i] must remain the key of
        // result[i].
        result.insert(result.begin() + static_cast<std::ptrdiff_t>(position), id);
        keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(position), key);
    }
}

void InverterParameterObjectVector::ConvertSecondsProperty(lmx::ParameterId id, const wxString& key)
{
    lmx::ParameterObject* object = Find(id);
    if (object == nullptr)
        return;
    lmx::PropertyMap& properties = object->GetProperties();
    // A value that is already a string is left alone, so converting a second time changes nothing.
    if (!properties.HasKey(key) || properties.GetType(key) == lm::Variant::kString)
        return;
    // Both flags are read before the change, because the conversion is a matter of form and must
    // not show up as an edit by the user or leave the type open to change.
    const bool wasModified = properties.IsPropertyModified(key);
    const bool wasChangeable = properties.IsTypeChangeable(key);
    const wxString text = ZSP::SecondsToString(properties.GetULong(key, 0));
    properties.SetTypeChangeable(key, true);
    object->SetProperty(key, lm::Variant(text.ToStdWstring()), lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    properties.SetTypeChangeable(key, wasChangeable);
    // Only a mark caused by the conversion is removed; a property that was modified before stays
    // modified.
    if (!wasModified)
        properties.MarkUnmodified(key);
}

wxString InverterParameterObjectVector::GetGroupName(uint32_t group) const
{
    // An index inside the vector's own list is answered from there, even with an empty name; the
    // templates are asked only beyond its end.
    if (group < m_groupNames.size())
        return m_groupNames[group];
    // The templates take an int, so a larger group number is kept from turning negative in the
    // cast.
    if (m_templates != nullptr && group <= static_cast<uint32_t>(std::numeric_limits<int>::max()))
        return m_templates->GetGroupName(static_cast<int>(group));
    return wxString();
}

bool InverterParameterObjectVector::SetGroupName(uint32_t group, const wxString& name)
{
    // The bound keeps a large group number from growing the list without limit, and keeps group +
    // 1 from wrapping to 0.
    if (group >= kMaxGroupNames)
        return false;
    if (m_groupNames.size() <= group)
        m_groupNames.resize(group + 1);
    m_groupNames[group] = name;
    return true;
}

bool InverterParameterObjectVector::IsGroupModified(uint32_t group) const
{
    for (size_t i = 0; i < GetCount(); ++i) {
        if (IdGroup(GetIdAt(i)) == group && GetAt(i)->IsModified())
            return true;
    }
    return false;
}

bool InverterParameterObjectVector::HasCompareValues() const
{
    for (size_t i = 0; i < GetCount(); ++i) {
        // Only group 2 is considered; a "compare_value" in another group does not count.
        if (IdGroup(GetIdAt(i)) == 2 && GetAt(i)->GetProperties().HasKey(wxS("compare_value")))
            return true;
    }
    return false;
}

wxString InverterParameterObjectVector::GetValueTableText(lmx::ParameterId id, const wxString& key,
                                                          const wxString& defaultText) const
{
    return LookUpTableText(id, wxS("value_table"), key, defaultText);
}

wxString InverterParameterObjectVector::LookUpTableText(lmx::ParameterId id, const wxString& tableKey,
                                                        const wxString& key, const wxString& defaultText) const
{
    if (!HasProperty(id, tableKey))
        return defaultText;
    const lmx::ValueTable table(GetPropertyText(id, tableKey, wxString()));
    // The value is cut to a whole number before the lookup, so 2.9 finds the text of entry 2. A
    // value without an entry gives defaultText.
    return table.GetText(TruncateToInt32(GetPropertyDouble(id, key, 0)), defaultText);
}

wxString InverterParameterObjectVector::DescribeParameter(lmx::ParameterId id) const
{
    // The index is the lower 16 bits of the id: 0x20101 gives 257.
    const uint32_t index = id & 0xFFFF;
    if (IdGroup(id) == 2) {
        const wxString number = wxString::Format(wxS("%d :"), static_cast<int>(index)) +
                                GetPropertyText(id, wxS("dravon_id"), wxString());
        return g_textDescribeParameter.Format(number, GetPropertyText(id, wxS("label"), wxS("???")));
    }
    if (IdGroup(id) == 14)
        return g_textDescribeMMIData.Format(wxString::Format(wxS("%u"), index));
    // Ids of other groups are shown as eight hex digits, for example #00040001.
    return wxString::Format(wxS("#%08lX"), static_cast<unsigned long>(id));
}

bool InverterParameterObjectVector::ReadXML(const lmx::XmlNode& parent)
{
    try {
        // A refused tree returns before FinishReading, so no conversion runs on a partly read
        // vector.
        if (!lmx::ReadParameterObjectVectorXML(parent, *this))
            return false;
    } catch (const std::bad_alloc&) {
        // The tree was within the XML reader's bounds, the objects it holds were not.
        Clear();
        return false;
    }
    FinishReading();
    return true;
}

bool InverterParameterObjectVector::ReadFile(lmxEncodedXMLFile& file, const wxString& path,
                                             lmxEncodedFile::Result& read)
{
    // The list reader must exist before the file is read, because the read hands it the streamed
    // part; Finish then takes the rest from the document.
    lmx::ParameterListReader list(*this);
    read = file.Read(path, list.Streamed());
    try {
        if (read.code != lmxEncodedFile::CodeOk || !list.Finish(file.GetDocument()))
            return false;
    } catch (const std::bad_alloc&) {
        // The tree was within the XML reader's bounds, the objects it holds were not.
        Clear();
        // The read itself had succeeded, so its result is replaced; otherwise the caller would see
        // CodeOk next to the failure.
        read = {lmxEncodedFile::CodeBufferSize, 0};
        return false;
    }
    FinishReading();
    return true;
}

void InverterParameterObjectVector::FinishReading()
{
    ConvertLegacyProperties();
    SetDeviceName(GetPropertyText(0x20101, wxS("def_name"), wxString()));
    ApplyValueTables();
}

void InverterParameterObjectVector::ConvertLegacyProperties()
{
    ConvertSecondsProperty(0x40001, kValue);
    ConvertSecondsProperty(0x40002, kValue);
    const DravonZSPParameterFilter parameters;
    // The write selection looks at "value_2", so values stored under "value_def" have to be
    // renamed before it can see them.
    RenamePropertyAll(&parameters, wxS("value_def"), wxS("value_2"));
}

void InverterParameterObjectVector::ApplyLabels(wxArrayString& /*errors*/)
{
    if (m_templates == nullptr)
        return;
    const lmx::ParameterObjectVector& templates = m_templates->GetTemplateVector();
    for (size_t i = 0; i < GetCount(); ++i) {
        const lmx::ParameterId id = GetIdAt(i);
        // A label the object already has is kept; the template only fills the gap.
        if (HasProperty(id, wxT("label")) || !templates.HasProperty(id, wxT("label")))
            continue;
        CreateAndSetProperty(id, wxT("label"), templates.GetPropertyValue(id, wxT("label"), lm::Variant()),
                             lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    }
}

// ---- The check of values on their way to a drive ----

bool InverterParameterObjectVector::CanWriteValue(lmx::ParameterId id, const lm::Variant& value,
                                                  const InverterParameterObjectVector* drive) const
{
    double number = 0.0;
    // This first reading refuses text that is no number at all. For text, the number is read again
    // after conversion, so the limits below are tested on what would be sent.
    if (!ReadFiniteNumber(value, number))
        return false;
    if (value.GetKind() == lm::Variant::kKindText) {
        // A text goes on as the number its value type reads from it: converted into
        // the type the parameter's value has where it goes (the drive's document,
        // else here; a number for a text), as storing and sending it convert it.
        // So "10.0" or "0x10" for a whole-number type is refused before anything is written.
        const InverterParameterObjectVector* holder = drive != nullptr && drive->Exists(id) ? drive : this;
        const lm::Variant stored = holder->GetPropertyValue(id, kValue, lm::Variant());
        // A parameter with no stored value, or a text one, gives no number type to convert to, so
        // kDouble is used.
        const bool numberType = !stored.IsNull() && stored.GetKind() != lm::Variant::kKindText;
        lm::Variant converted(value);
        if (converted.ChangeType(numberType ? lm::Variant::TypeFromName(lm::Variant::TypeName(stored.GetType()))
                                            : lm::Variant::kDouble) != lm::Variant::kSuccess ||
            !ReadFiniteNumber(converted, number))
            return false;
    }
    if (!FieldHolds(id, number) || !IsWithinLimits(id, number))
        return false;
    // Without a separate drive record for this id, the checks above decide alone. Otherwise both
    // records must accept the number, so the narrower limits win.
    if (drive == nullptr || drive == this || !drive->Exists(id))
        return true;
    // The drive's own record adds its limits and whether it takes whole numbers
    // only; the field that carries the value is the one of the record built here.
    return drive->InverterParameterObjectVector::FieldHolds(id, number) && drive->IsWithinLimits(id, number);
}

bool InverterParameterObjectVector::IsWithinLimits(lmx::ParameterId id, double value) const
{
    if (std::isnan(value))
        return false;
    // With a value table the entries alone decide; the limits and "value_tolerable" are not looked
    // at.
    if (HasProperty(id, wxS("value_table"))) {
        // A value that is no finite number inside the range of a table entry has no entry.
        const double truncated = std::trunc(value);
        // The range tests come before the cast in the same expression, since casting a number
        // outside int32_t is undefined.
        return std::isfinite(truncated) && truncated >= double(std::numeric_limits<int32_t>::min()) &&
               truncated <= double(std::numeric_limits<int32_t>::max()) &&
               lmx::ValueTable(GetPropertyText(id, wxS("value_table"), wxString()))
                   .HasValue(static_cast<int32_t>(truncated));
    }
    // The drive compares the word it gets with its limits in the same word:
    // both are converted, and nothing is tolerated beyond that conversion.
    const double word = InDriveWord(id, value);
    // One value may be allowed outside the limits: with limits 0 to 100 and a tolerable value of
    // 255, 255 passes and 101 does not.
    if (HasProperty(id, wxS("value_tolerable")) &&
        InDriveWord(id, GetPropertyDouble(id, wxS("value_tolerable"), 0.0)) == word)
        return true;
    // A text parameter's "limit_hi" is its longest text, no range of numbers.
    if (GetPropertyValue(id, kValue, lm::Variant()).GetKind() == lm::Variant::kKindText)
        return true;
    // Read as the grid's editor reads them: a missing limit bounds nothing on
    // its side, equal limits (0 and 0 too) leave that one value, and a limit
    // that is no number lets nothing through.
    const double low = GetPropertyDouble(id, wxS("limit_lo"), -DBL_MAX);
    const double high = GetPropertyDouble(id, wxS("limit_hi"), DBL_MAX);
    if (std::isnan(low) || std::isnan(high))
        return false;
    // DBL_MAX and -DBL_MAX stand for a missing limit and are not converted to the drive's word.
    // Both ends are inclusive, and a low limit above the high one lets nothing through.
    return (high == DBL_MAX || word <= InDriveWord(id, high)) && (low == -DBL_MAX || word >= InDriveWord(id, low));
}

// No conversion takes place here, so limits are compared with the value as it is: with a high
// limit of 100, 100.5 is refused.
double InverterParameterObjectVector::InDriveWord(lmx::ParameterId /*id*/, double value) const
{
    return value;
}

bool InverterParameterObjectVector::FieldHolds(lmx::ParameterId id, double value) const
{
    // For whole-number parameters 3.0 passes and 3.5 does not; others are not restricted here.
    return !TakesWholeNumbers(id) || std::trunc(value) == value;
}

bool InverterParameterObjectVector::TakesWholeNumbers(lmx::ParameterId id) const
{
    // Table entries are found by whole numbers, so a value table implies them whatever the unit
    // says.
    return HasProperty(id, wxS("value_table")) || GetPropertyText(id, wxS("unit"), wxString()) == wxS("int");
}

// Accepts whole numbers from 0 to 4294967295, given as a number or as text. Both ends are exact in
// a double, so 4294967296 is refused without rounding trouble.
bool InverterParameterObjectVector::IsUnsigned32(const lm::Variant& value)
{
    double number = 0.0;
    return ReadFiniteNumber(value, number) && std::trunc(number) == number && number >= 0.0 &&
           number <= double(std::numeric_limits<uint32_t>::max());
}
