/*
 * Converts between the drive's binary records and the properties of parameter and MMI objects, and
 * derives the texts shown for them. Importing creates the object, copies the record's fields into
 * properties and then derives label, filter group and shown id; exporting builds a record from the
 * properties. Derived texts depend on the language, the device name and the templates, so they are
 * renewed when the device name changes or objects are moved in. Other methods check whether a
 * value fits its record field and create new entries by importing a blank record.
 */
#include "src/params/dravonparameterobjectvector.h"

#include "common.wx/lmxlanguage.h"
#include "common.wx/lmxnumberformat.h"
#include "common.wx/lmxrestext.h"
#include "src/comm/zspvalueids.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace {

using lmx::ParameterId;
using SetMode = lmx::PropertyMap::SetMode;

constexpr uint32_t kParameterType = 2;
constexpr uint32_t kMMIType = 14;
// Type 2 with index 0x101, that is parameter 257; its default name carries the device name.
constexpr ParameterId kDeviceNameParameter = 0x20101;
constexpr int32_t kGroupNameGroup = 31;
const wxString kIpv4Unit = wxS("ipv4");
const wxString kLabel = wxS("label");
const wxString kValue = wxS("value");
const wxString kNoDataSet = wxS("no_data_set");

lmx::ResTextError g_textMissingLanguageData(wxS("Application"), wxS("E541"), wxS("E541 Missing language data for $1!"));

// Lets the getters that fill a reference be used inside an expression.
wxString ReadText(const ZSP::RecordBase& record, void (ZSP::RecordBase::*get)(wxString&) const)
{
    wxString text;
    (record.*get)(text);
    return text;
}

// The value field of a record: a float, or an IPv4 address held as an unsigned number.
double ReadValueField(const ZSP::ParameterRecord& record, size_t offset, bool ipv4)
{
    // A double holds each 32-bit unsigned number exactly, so an address passes through the "value"
    // property without loss.
    return ipv4 ? ZSP::UIntToDouble(record.GetDword(offset)) : static_cast<double>(record.GetFloat(offset));
}

// The counterpart of ReadValueField: gives the 32 bits to put into the record, either the address
// itself or the float's bit pattern.
uint32_t ValueFieldBits(double value, bool ipv4)
{
    return ipv4 ? ZSP::DoubleToUInt(value) : ZSP::FloatToBits(static_cast<float>(value));
}

} // namespace

// Copies the fields that both record kinds share. The callers create the object first and derive
// the texts afterwards, because those are built from the names, group and ucsel stored here.
void DravonParameterObjectVector::ImportRecordHeader(ParameterId id, const ZSP::RecordBase& record,
                                                     lmx::ParameterObjectObserver* observer)
{
    auto set = [&](const wchar_t* key, const lm::Variant& value) {
        SetProperty(id, key, value, SetMode::ConvertOrCreate, observer);
    };
    set(L"unit", ReadText(record, &ZSP::RecordBase::GetUnit).ToStdWstring());
    set(L"group", static_cast<int32_t>(record.GetGroup()));
    set(L"index", static_cast<int32_t>(record.GetIndex()));
    set(L"group_index", static_cast<int32_t>(record.GetGroupIndex()));
    set(L"ucsel", static_cast<int32_t>(record.GetUcsel() ? 1 : 0));
    set(L"pwl_rd", static_cast<int32_t>(record.GetReadAccess()));
    set(L"pwl_wr", static_cast<int32_t>(record.GetWriteAccess()));
    set(L"status", static_cast<int32_t>(record.GetStatus()));
    set(L"def_name", ReadText(record, &ZSP::RecordBase::GetDefaultName).ToStdWstring());
    set(L"usr_name", ReadText(record, &ZSP::RecordBase::GetUserName).ToStdWstring());
}

bool DravonParameterObjectVector::ImportParameter(const ZSP::ParameterRecord& record,
                                                  lmx::ParameterObjectObserver* observer)
{
    const ParameterId id = ZSP::ParameterIndexToId(record.GetIndex());
    Create(id, observer);
    // The record's unit decides how its value fields are read, so it is asked before any of them.
    const bool ipv4 = record.IsIpv4();
    ImportRecordHeader(id, record, observer);

    const double value = ReadValueField(record, ZSP::RecordBase::kValue, ipv4);
    // An address has no limits of its own in the record: the full unsigned range, 0 to 4294967295,
    // is used and the limit fields are not read.
    const double limitLo = ipv4 ? 0.0 : static_cast<double>(record.GetFloat(ZSP::RecordBase::kLimitLo));
    const double limitHi = ipv4 ? 4294967295.0 : static_cast<double>(record.GetFloat(ZSP::RecordBase::kLimitHi));
    SetProperty(id, kValue, lm::Variant(value), SetMode::ConvertOrCreate, observer);
    SetProperty(id, wxS("limit_lo"), lm::Variant(limitLo), SetMode::ConvertOrCreate, observer);
    SetProperty(id, wxS("limit_hi"), lm::Variant(limitHi), SetMode::ConvertOrCreate, observer);
    // A parameter with one data set shows its value in both value properties.
    const double value2 = GetPropertyBool(id, kNoDataSet, false)
                              ? value
                              : ReadValueField(record, ZSP::RecordBase::kValue2, ipv4);
    SetProperty(id, wxS("value_2"), lm::Variant(value2), SetMode::ConvertOrCreate, observer);

    // The device name takes part in choosing the label of every parameter and MMI entry. When it
    // changes, the texts of the whole vector are derived again; when it is the same, that walk is
    // saved.
    if (id == kDeviceNameParameter) {
        const wxString name = GetPropertyText(id, wxS("def_name"), wxString());
        if (name != GetDeviceName()) {
            SetDeviceName(name);
            ApplyValueTables();
        }
    }
    // Needed even after the walk was skipped, and last, since it reads the properties set above.
    ApplyTemplateTexts(id);
    return true;
}

bool DravonParameterObjectVector::ImportMMIData(const ZSP::MMIRecord& record, lmx::ParameterObjectObserver* observer)
{
    const ParameterId id = ZSP::MMIIndexToId(record.GetIndex());
    Create(id, observer);
    ImportRecordHeader(id, record, observer);
    // The second value field holds the default value in an MMI record, not a second data set.
    static const std::pair<const wchar_t*, size_t> kNumbers[] = {
        {L"mmi_limit_lo", ZSP::RecordBase::kLimitLo},
        {L"mmi_limit_hi", ZSP::RecordBase::kLimitHi},
        {L"mmi_value_def", ZSP::RecordBase::kValue2},
        {L"mmi_value", ZSP::RecordBase::kValue},
    };
    // Stored as unsigned integers; unlike parameter fields these never pass through a float.
    for (const auto& [key, offset] : kNumbers)
        SetProperty(id, key, lm::Variant(record.GetDword(offset)), SetMode::ConvertOrCreate, observer);
    ApplyTemplateTexts(id);
    return true;
}

void DravonParameterObjectVector::ExportRecordHeader(ParameterId id, ZSP::RecordBase& record) const
{
    // The lower 16 bits of the id are the index, so 0x20101 is written as 257. Only the lowest bit
    // of ucsel is kept, as the record has one bit for it.
    record.SetIndexWord(id & 0xFFFF, GetPropertyUShort(id, wxS("group")),
                        (GetPropertyULong(id, wxS("ucsel"), 0) & 1) != 0);
    record.SetGroupIndex(static_cast<uint8_t>(GetPropertyULong(id, wxS("group_index"), 0)));
    record.SetAccess(GetPropertyULong(id, wxS("pwl_rd"), 0), GetPropertyULong(id, wxS("pwl_wr"), 0),
                     GetPropertyULong(id, wxS("status"), 0));
    record.SetUnit(GetPropertyText(id, wxS("unit"), wxString()));
    record.SetDefaultName(GetPropertyText(id, wxS("def_name"), wxString()));
    record.SetUserName(GetPropertyText(id, wxS("usr_name"), wxString()));
}

// Tells whether the id and the stored address agree, so that a record cannot be sent under another
// object's address. Properties that are absent are no contradiction; an "index" of 300 on id
// 0x20101, whose index is 257, is.
bool DravonParameterObjectVector::IsRecordAddressConsistent(ParameterId id) const
{
    const uint32_t index = id & 0xFFFF;
    if (index >= ZSP::kParameterIndexLimit)
        return false;
    if (HasProperty(id, wxS("index")) && GetPropertyLong(id, wxS("index"), -1) != static_cast<int64_t>(index))
        return false;
    // The record's group field has five bits.
    return !HasProperty(id, wxS("group")) || (GetPropertyLong(id, wxS("group"), -1) >= 0 &&
                                              GetPropertyLong(id, wxS("group"), -1) <= 31);
}

bool DravonParameterObjectVector::ExportParameter(ParameterId id, ZSP::ParameterRecord& record) const
{
    // Cleared before the checks, so a refused id leaves a blank record and not the previous
    // contents.
    record.Clear();
    if (IdGroup(id) != kParameterType || !IsRecordAddressConsistent(id))
        return false;
    ExportRecordHeader(id, record);
    record.SetFloat(ZSP::RecordBase::kLimitLo, GetPropertyFloat(id, wxS("limit_lo"), 0));
    record.SetFloat(ZSP::RecordBase::kLimitHi, GetPropertyFloat(id, wxS("limit_hi"), 0));
    // The unit property selects the format here, as the record's unit does on import; both sides
    // must agree or the bits would be read wrongly.
    const bool ipv4 = GetPropertyText(id, wxS("unit"), wxString()) == kIpv4Unit;
    const uint32_t value = ValueFieldBits(GetPropertyDouble(id, kValue, 0), ipv4);
    record.SetDword(ZSP::RecordBase::kValue, value);
    // With a single data set both fields carry the same value, matching what the import shows.
    record.SetDword(ZSP::RecordBase::kValue2, GetPropertyBool(id, kNoDataSet, false)
                                                  ? value
                                                  : ValueFieldBits(GetPropertyDouble(id, wxS("value_2"), 0), ipv4));
    return true;
}

// Tells whether a value reaches the drive unchanged through its record field. The base class's
// rules come first; an address then needs only to be an unsigned 32-bit number, while other values
// must survive the conversion to float.
bool DravonParameterObjectVector::FieldHolds(ParameterId id, double value) const
{
    if (!InverterParameterObjectVector::FieldHolds(id, value))
        return false;
    if (GetPropertyText(id, wxS("unit"), wxString()) == kIpv4Unit)
        return IsUnsigned32(lm::Variant(value));
    // Written as a negated comparison so that NaN, which compares false, is refused together with
    // infinities and numbers beyond a float's range.
    if (!(std::fabs(value) <= double(FLT_MAX)))
        return false;
    // The record carries a float: a whole number it cannot hold exactly would
    // reach the drive as its neighbour (16777217 as 16777216).
    const double carried = static_cast<double>(static_cast<float>(value));
    if (TakesWholeNumbers(id) && carried != value)
        return false;
    // Nor may a parameter's value arrive as another one at the decimals it shows.
    if (IdGroup(id) != kParameterType)
        return true;
    const int decimals = lmx::ClampFormatDecimals(GetPropertyLong(id, wxS("prec"), -1));
    // At two decimals 0.1 passes, since the float nearest to it also shows 0.10. 1234567.89 would
    // arrive as 1234567.875, which shows another number, and is refused.
    return carried == value ||
           lmx::FormatDoublePlain(carried, decimals, -1) == lmx::FormatDoublePlain(value, decimals, -1);
}

double DravonParameterObjectVector::InDriveWord(ParameterId id, double value) const
{
    // A number no float holds is compared as it is: its field refuses it anyway.
    if (GetPropertyText(id, wxS("unit"), wxString()) == kIpv4Unit || !(std::fabs(value) <= double(FLT_MAX)))
        return value;
    return static_cast<double>(static_cast<float>(value));
}

bool DravonParameterObjectVector::ExportMMIData(ParameterId id, ZSP::MMIRecord& record) const
{
    // As in ExportParameter, a refused id leaves a blank record.
    record.Clear();
    if (IdGroup(id) != kMMIType || !IsRecordAddressConsistent(id))
        return false;
    ExportRecordHeader(id, record);
    record.SetDword(ZSP::RecordBase::kLimitLo, GetPropertyULong(id, wxS("mmi_limit_lo"), 0));
    record.SetDword(ZSP::RecordBase::kLimitHi, GetPropertyULong(id, wxS("mmi_limit_hi"), 0));
    record.SetDword(ZSP::RecordBase::kValue2, GetPropertyULong(id, wxS("mmi_value_def"), 0));
    record.SetDword(ZSP::RecordBase::kValue, GetPropertyULong(id, wxS("mmi_value"), 0));
    return true;
}

// Both the value and the default must lie within the entry's own limits, ends included: with
// limits 10 and 20, 20 passes and 21 fails. If the low limit is above the high one, no value fits.
bool DravonParameterObjectVector::CanWriteMMIEntry(ParameterId id) const
{
    // Checked on the raw property values first, because the reads below convert to unsigned and
    // could hide a number that does not fit.
    for (const wxChar* key : {wxS("mmi_limit_lo"), wxS("mmi_limit_hi"), wxS("mmi_value_def"), wxS("mmi_value")})
        if (!IsUnsigned32(GetPropertyValue(id, key, lm::Variant())))
            return false;
    const uint32_t low = GetPropertyULong(id, wxS("mmi_limit_lo"), 0);
    const uint32_t high = GetPropertyULong(id, wxS("mmi_limit_hi"), 0);
    for (const wxChar* key : {wxS("mmi_value_def"), wxS("mmi_value")}) {
        const uint32_t value = GetPropertyULong(id, key, 0);
        if (value < low || value > high)
            return false;
    }
    return true;
}

// Adds a blank parameter, refusing an index out of range or already in use. It goes through the
// normal import, so the new object gets the same properties and derived texts as one read from a
// drive; no observer is told.
bool DravonParameterObjectVector::CreateParameterFromIndex(uint32_t index, bool markModified)
{
    if (index >= ZSP::kParameterIndexLimit || Exists(ZSP::ParameterIndexToId(index)))
        return false;
    ZSP::ParameterRecord record;
    // Clearing also overwrites the index word, so it has to come before the index is set.
    record.Clear();
    record.SetIndexWord(index, 0, false);
    ImportParameter(record, nullptr);
    // Set after the import, once the object exists with its properties.
    if (markModified)
        MarkModified(ZSP::ParameterIndexToId(index));
    return true;
}

bool DravonParameterObjectVector::CreateMMIDataFromIndex(uint32_t index, bool markModified)
{
    if (index >= ZSP::kParameterIndexLimit || Exists(ZSP::MMIIndexToId(index)))
        return false;
    // The cleared record's index word is 0xFFFF: the new entry keeps group 31 and ucsel 1.
    ZSP::MMIRecord record;
    record.SetIndexWord(index, 0x1F, true);
    ImportMMIData(record, nullptr);
    if (markModified)
        MarkModified(ZSP::MMIIndexToId(index));
    return true;
}

// Only parameters and MMI entries can be created; another id type gives false, as does an index
// that is taken or too large.
bool DravonParameterObjectVector::CreateParameter(uint32_t idType, uint32_t index, bool markModified)
{
    if (idType == kParameterType)
        return CreateParameterFromIndex(index, markModified);
    if (idType == kMMIType)
        return CreateMMIDataFromIndex(index, markModified);
    return false;
}

void DravonParameterObjectVector::MoveFrom(lmx::ParameterObjectVector& source, const lmx::ParameterIdList* ids)
{
    // The ids are gathered before the move because they are needed again afterwards, when the
    // source can no longer be asked for them. A null list means everything in the source.
    lmx::ParameterIdList moved;
    if (ids != nullptr)
        moved = *ids;
    else
        source.CollectIds(moved, nullptr);
    InverterParameterObjectVector::MoveFrom(source, &moved);
    // Texts derived in the source may rest on another device name or other templates, so they are
    // derived anew for this vector.
    for (ParameterId id : moved)
        ApplyTemplateTexts(id);
}

wxString DravonParameterObjectVector::GetTemplateLabel(ParameterId id) const
{
    InverterParameterTemplates* templates = GetTemplates();
    // Empty without templates or without a label in them; ChooseLabel then falls back to the user
    // name.
    return templates != nullptr ? templates->GetTemplateVector().GetPropertyText(id, kLabel, wxString()) : wxString();
}

wxString DravonParameterObjectVector::ChooseLabel(const wxString& languageCode, const wxString& deviceName,
                                                  const wxString& defaultName, const wxString& userName,
                                                  const wxString& templateLabel)
{
    // The drive's own names are in English (user name) and in the language of
    // the device name (default name); other languages come from the templates.
    if (languageCode.StartsWith(wxS("en")))
        return userName;
    // The device name has to be the bare two-letter code to match: language "de_DE" with device
    // name "DE" takes the default name, while "fr_FR" goes on to the template label.
    if (languageCode.Left(2).Lower() == deviceName.Lower())
        return defaultName;
    return templateLabel.empty() ? userName : templateLabel;
}

// Derives the texts of one object from its names, address and template. MMI entries get a label
// only; parameters also get filter group, shown id and help text. Other types and ids that do not
// exist are left alone, so callers may pass whatever ids they have.
void DravonParameterObjectVector::ApplyTemplateTexts(ParameterId id)
{
    const uint32_t type = IdGroup(id);
    if ((type != kParameterType && type != kMMIType) || !Exists(id))
        return;
    // Derived values are set without an observer and marked unmodified at once; otherwise a change
    // of device name would look like edits by the user.
    auto setDerived = [&](const wxString& key, const lm::Variant& value) {
        SetProperty(id, key, value, SetMode::AssignOrCreate, nullptr);
        MarkPropertyUnmodified(id, key);
    };

    const wxString label =
        ChooseLabel(lmx::GetLanguageId(), GetDeviceName(), GetPropertyText(id, wxS("def_name"), wxS("???")),
                    GetPropertyText(id, wxS("usr_name"), wxS("???")), GetTemplateLabel(id));
    setDerived(kLabel, label.ToStdWstring());
    if (type != kParameterType)
        return;

    const int32_t group = GetPropertyLong(id, wxS("group"), -1);
    // Wide: ucsel and group from a file may be anything; a sum outside 32 bits is no filter group.
    const int64_t wideFilterGroup = int64_t{GetPropertyLong(id, wxS("ucsel"), 2)} * 32 + group;
    // The range is checked before narrowing. Ucsel 1 with group 3 gives 1 * 32 + 3 = 35.
    const int32_t filterGroup = wideFilterGroup >= INT32_MIN && wideFilterGroup <= INT32_MAX
                                    ? static_cast<int32_t>(wideFilterGroup)
                                    : -1;
    setDerived(wxS("filter_group"), filterGroup);
    // Filter group 2 with group index 7 becomes " 2.007"; the padding keeps one-digit and
    // two-digit groups aligned.
    const wxString shownId =
        wxString::Format(wxS("%2d.%03d"), static_cast<int>(filterGroup),
                         static_cast<int>(GetPropertyLong(id, wxS("group_index"), -1)));
    setDerived(wxS("dravon_id"), shownId.ToStdWstring());
    setDerived(wxS("helptext"), (shownId + wxS(" ") + label).ToStdWstring());

    // Parameters of group 31 name the filter groups: the value picks the group and ucsel its block
    // of 32. Ucsel 1 with value 5 gives 1 * 32 + 5 = 37, so this parameter's label becomes the
    // name of group 37. Numbers past the table are dropped.
    if (group == kGroupNameGroup) {
        // Wide, so that a large ucsel or value from a file cannot wrap into range.
        const uint64_t number = uint64_t{GetPropertyULong(id, wxS("ucsel"), 2)} * 32 +
                                ZSP::DoubleToUInt(GetPropertyDouble(id, kValue, 0));
        if (number < kMaxGroupNames)
            SetGroupName(static_cast<uint32_t>(number), label);
    }
}

// Brings the whole vector in line with the templates and the device name. The first pass copies
// label and value table from each template; the second derives the texts and so replaces the
// copied label of parameters and MMI entries. Without templates only the second pass has an
// effect.
void DravonParameterObjectVector::ApplyValueTables()
{
    const wxString kValueTable = wxS("value_table");
    InverterParameterTemplates* templates = GetTemplates();
    for (size_t i = 0; i < GetCount(); ++i) {
        const ParameterId id = GetIdAt(i);
        if (templates != nullptr && templates->GetTemplateVector().Exists(id)) {
            const lmx::PropertyMap& source = templates->GetTemplateVector().GetProperties(id);
            for (const wxString& key : {kLabel, kValueTable})
                SetPropertyFromMap(id, key, source, key, SetMode::AssignOrCreate, true, nullptr);
            MarkPropertyUnmodified(id, kValueTable);
        }
    }
    for (size_t i = 0; i < GetCount(); ++i) {
        const ParameterId id = GetIdAt(i);
        ApplyTemplateTexts(id);
        // Needed for the other id types: ApplyTemplateTexts returns early for them, and their
        // label copied from the template would otherwise stay marked as modified.
        MarkPropertyUnmodified(id, kLabel);
    }
}

// Links inputs to conversion parameters by comparing texts: a conversion belongs to an input when
// its value's table text equals the input's label. Labels and value tables must therefore be up to
// date before this runs.
void DravonParameterObjectVector::UpdateInfoTexts(lmx::ParameterObjectObserver* observer)
{
    struct Conversion {
        wxString name;
        wxString valueText;
    };
    ZSP::IdList conversionIds;
    ZSP::GetConversionParameterIds(conversionIds);
    std::vector<Conversion> conversions;
    // Collected once, so that the value tables are not looked up again for each input.
    for (ParameterId id : conversionIds)
        conversions.push_back({GetPropertyText(id, wxS("def_name"), wxString()),
                               GetValueTableText(id, kValue, wxString())});

    // The inputs' "infotext" names the conversion parameters set to them.
    ZSP::IdList inputIds;
    ZSP::GetInputIds(inputIds);
    for (ParameterId input : inputIds) {
        const wxString label = GetPropertyText(input, kLabel, wxString());
        if (!Exists(input) || label.empty())
            continue;
        wxString info;
        for (const Conversion& conversion : conversions) {
            // A conversion without a name is skipped too, as it would leave a stray comma in the
            // list.
            if (conversion.valueText.empty() || conversion.name.empty() || conversion.valueText != label)
                continue;
            if (!info.empty())
                info += wxS(", ");
            info += conversion.name;
        }
        // Written even when empty, so that an input no longer used loses its old text. Two
        // matching conversions named A and B give "A, B".
        SetProperty(input, wxS("infotext"), lm::Variant(info.ToStdWstring()), SetMode::AssignOrCreate, observer);
    }
}

wxString DravonParameterObjectVector::GetEtherCatDataTypeText(ParameterId id, const wxString& defaultText) const
{
    return LookUpTableText(id, wxS("ethercat_data_types"), kValue, defaultText);
}

// Adds to the list without clearing it and skips ids already there. A parameter without a group
// reads as -1 and matches no group.
void DravonParameterObjectVector::CollectParametersOfGroup(lmx::ParameterIdList& ids, uint16_t group) const
{
    for (size_t i = 0; i < GetCount(); ++i) {
        const ParameterId id = GetIdAt(i);
        if (IdGroup(id) == kParameterType && GetPropertyLong(id, wxS("group"), -1) == group)
            lmx::AddUniqueId(ids, id);
    }
}

void DravonParameterObjectVector::CollectMissingLanguageData(wxArrayString& problems) const
{
    // Hidden values, error history entries and counters need no text of their own.
    constexpr uint32_t kHiddenReadLevel = 5;
    InverterParameterTemplates* templates = GetTemplates();
    for (size_t i = 0; i < GetCount(); ++i) {
        const ParameterId id = GetIdAt(i);
        const uint32_t type = IdGroup(id);
        // An object without a read level counts as level 0 and is checked.
        if (GetPropertyULong(id, wxS("pwl_rd"), 0) >= kHiddenReadLevel || type == 11 || type == 15 || type == 19)
            continue;
        // Looks in the templates and not at the object's own label, because that one may have been
        // filled from the user name and would hide the gap. Without templates, each object that is
        // not skipped is reported.
        const bool hasLabel = templates != nullptr && templates->GetTemplateVector().HasProperty(id, kLabel);
        if (!hasLabel)
            problems.Add(g_textMissingLanguageData.Format(DescribeParameter(id)));
    }
}
