// The display text of a value that comes with a property list: a value-table entry,
// an item of a choice list, or the number formatted by the display keys.
#pragma once

#include "common.wx/lmxpropertymap.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdint>

namespace lmx {

// Display keys of a property list.
constexpr wchar_t kKeyPrecision[] = L"prec";
constexpr wchar_t kKeyDisplayIntAsHex[] = L"display int as hex";
constexpr wchar_t kKeyDisplayIntUnit[] = L"display int unit";
constexpr wchar_t kKeyDisplayDoubleWidth[] = L"display double width";
constexpr wchar_t kKeyDisplayIntPrecision[] = L"display int precision";
constexpr wchar_t kKeyDisplayHexPrefix[] = L"display hex base prefix";
constexpr wchar_t kKeyDisplayHexSuffix[] = L"display hex base suffix";
constexpr wchar_t kKeyDisplayNanText[] = L"display NAN text";
constexpr wchar_t kKeyDisplayTimeFormat[] = L"display time format";
constexpr wchar_t kKeyDisplayUnitPrefix[] = L"display unit prefix";
constexpr wchar_t kKeyDisplayUnitSuffix[] = L"display unit suffix";
constexpr wchar_t kKeyDisplayGroupSeparator[] = L"display group separator";
constexpr wchar_t kKeyChoiceList[] = L"choice_list";
constexpr wchar_t kKeyValueTableTemplate[] = L"value_table_generate_template";

// Display settings; users may change the fields between construction and formatting.
struct DisplayFormat {
    DisplayFormat() = default;
    // The defaults, then every display key, "unit" and "prec" the properties hold.
    explicit DisplayFormat(const PropertyMap& properties);

    wxString FormatValue(const lm::Variant& value) const;
    wxString FormatDouble(double x) const;
    wxString FormatLong(int32_t v) const;
    wxString FormatInt64(int64_t v) const;
    wxString FormatUInt64(uint64_t v) const;
    wxString FormatBool(bool b) const { return b ? trueText : falseText; }
    wxString FormatTime(const wxDateTime& t) const;

    wxString falseText = wxT("0");
    wxString trueText = wxT("1");
    int32_t intDigits = -1; // -1: no leading zeros
    wxString hexPrefix;
    wxString hexSuffix = wxT("H");
    wxString nanText;
    int32_t precision = -1; // -1: automatic
    int32_t doubleWidth = -1;
    wxString groupSeparator;
    bool intAsHex = false;
    bool intWithUnit = false;
    wxString timeFormat = wxT("%x %X");
    wxString unit;
    wxString unitPrefix;
    wxString unitSuffix;

private:
    wxString UnitPart() const { return unitPrefix + unit + unitSuffix; }
    wxString WithIntUnit(const wxString& number) const;
};

// "value_table" first, then "choice_list", then the display format.
wxString FormatValueForDisplay(const lm::Variant& value, const PropertyMap& properties);
wxString FormatPropertyForDisplay(const PropertyMap& properties, const wxString& key);

} // namespace lmx
