#include "common.wx/lmxdisplayformat.h"

#include "common.wx/lmxcsvstring.h"
#include "common.wx/lmxnumberformat.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxvaluetable.h"

#include <cmath>

namespace lmx {

DisplayFormat::DisplayFormat(const PropertyMap& properties)
{
    intAsHex = properties.GetBool(kKeyDisplayIntAsHex, intAsHex);
    intWithUnit = properties.GetBool(kKeyDisplayIntUnit, intWithUnit);
    precision = properties.GetLong(kKeyPrecision, precision);
    doubleWidth = properties.GetLong(kKeyDisplayDoubleWidth, doubleWidth);
    intDigits = properties.GetLong(kKeyDisplayIntPrecision, intDigits);
    unit = properties.GetString(kKeyUnit, unit);
    hexPrefix = properties.GetString(kKeyDisplayHexPrefix, hexPrefix);
    hexSuffix = properties.GetString(kKeyDisplayHexSuffix, hexSuffix);
    nanText = properties.GetString(kKeyDisplayNanText, nanText);
    timeFormat = properties.GetString(kKeyDisplayTimeFormat, timeFormat);
    unitPrefix = properties.GetString(kKeyDisplayUnitPrefix, unitPrefix);
    unitSuffix = properties.GetString(kKeyDisplayUnitSuffix, unitSuffix);
    groupSeparator = properties.GetString(kKeyDisplayGroupSeparator, groupSeparator);
}

wxString DisplayFormat::FormatValue(const lm::Variant& value) const
{
    switch (value.GetType()) {
    case lm::Variant::kDouble: return FormatDouble(value.GetDouble(0.0));
    case lm::Variant::kString: return wxString(value.ToString());
    case lm::Variant::kBool: return FormatBool(value.GetBool(false));
    case lm::Variant::kLong: return FormatLong(value.GetLong(0));
    case lm::Variant::kULong: return FormatUInt64(value.GetULong(0));
    default: return wxString(value.ToString());
    }
}

wxString DisplayFormat::FormatDouble(double x) const
{
    if (std::isnan(x))
        return unit.empty() ? nanText : nanText + UnitPart();
    return lmx::FormatDouble(x, precision, doubleWidth, unit, groupSeparator, unitPrefix, unitSuffix);
}

wxString DisplayFormat::FormatLong(int32_t v) const
{
    if (intAsHex)
        return FormatUInt64(static_cast<uint32_t>(v));
    return FormatInt64(v);
}

wxString DisplayFormat::WithIntUnit(const wxString& number) const
{
    return intWithUnit && !unit.empty() ? number + UnitPart() : number;
}

wxString DisplayFormat::FormatInt64(int64_t v) const
{
    return WithIntUnit(intAsHex ? FormatHexInt64(intDigits, v, hexPrefix, hexSuffix) : lmx::FormatInt64(v));
}

wxString DisplayFormat::FormatUInt64(uint64_t v) const
{
    return WithIntUnit(intAsHex ? FormatHexUInt64(intDigits, v, hexPrefix, hexSuffix) : lmx::FormatUInt64(v));
}

wxString DisplayFormat::FormatTime(const wxDateTime& t) const { return t.Format(timeFormat, wxDateTime::Local); }

namespace {

wxString StringPropertyOrEmpty(const PropertyMap& properties, const wxString& key)
{
    return properties.GetStringStrict(key, wxString());
}

} // namespace

wxString FormatValueForDisplay(const lm::Variant& value, const PropertyMap& properties)
{
    if (properties.HasKey(kKeyValueTable)) {
        const ValueTable table(StringPropertyOrEmpty(properties, kKeyValueTable));
        return table.GetDisplayText(value.GetLong(0), StringPropertyOrEmpty(properties, kKeyValueTableTemplate));
    }
    if (properties.HasKey(kKeyChoiceList)) {
        const int32_t n = value.GetLong(0);
        wxArrayString items;
        CsvString::Split(StringPropertyOrEmpty(properties, kKeyChoiceList), items, wxT(","), wxT("\""));
        return n >= 0 && static_cast<size_t>(n) < items.size() ? items[static_cast<size_t>(n)] : wxString();
    }
    return DisplayFormat(properties).FormatValue(value);
}

wxString FormatPropertyForDisplay(const PropertyMap& properties, const wxString& key)
{
    return FormatValueForDisplay(lm::Variant(properties.GetValue(key)), properties);
}

} // namespace lmx
