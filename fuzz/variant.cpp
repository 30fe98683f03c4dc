// Feeds arbitrary text to the number, duration and date readers (writing the
// numbers read back as text) and to the value type's reading from a type name
// and a text, then converts the value into every type and back to text.
#include "core/lmformat.h"
#include "core/lmparse.h"
#include "core/lmvariant.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const lm::Variant::Type kAllTypes[] = {
    lm::Variant::kNull,  lm::Variant::kInt64,  lm::Variant::kUInt64, lm::Variant::kDouble, lm::Variant::kString,
    lm::Variant::kBool,  lm::Variant::kInt8,   lm::Variant::kUInt8,  lm::Variant::kInt16,  lm::Variant::kUInt16,
    lm::Variant::kLong,  lm::Variant::kULong,  lm::Variant::kFloat,  lm::Variant::kError,
};

// Bytes become 16-bit code units in pairs; a lone last byte is one unit.
std::wstring WideText(const uint8_t* data, size_t size)
{
    std::wstring text;
    for (size_t i = 0; i < size; i += 2) {
        unsigned unit = data[i];
        if (i + 1 < size)
            unit |= static_cast<unsigned>(data[i + 1]) << 8;
        text.push_back(static_cast<wchar_t>(unit == 0 ? 0x20 : unit));
    }
    return text;
}

void ReadNumbers(const std::wstring& text, const std::string& narrow)
{
    const wchar_t* wide = text.c_str();
    lm::ParseInt64(wide, 0, 0);
    lm::ParseInt64(wide, 16, 0);
    lm::ParseUInt64(wide, 10, 0);
    const double number = lm::ParseDouble(wide, 0, 15).value;
    // What was read must also write back without fault.
    lm::FormatReal(number, -1, 0xFFFF, 3, L",");
    lm::FormatReal(number, 107, lm::kFormatWithExponent);
    lm::WriteFixed(number, 15, lm::kFormatTrimZeros, 3, L" ");
    lm::FormatDaysHms(number, 3, 0);
    lm::FormatDateTime(number, -1, 0);
    for (int set = 0; set < 3; ++set) {
        const lm::RadixNotationList notations(set);
        lm::ParseInt64WithNotation(wide, notations, 8, 0);
        lm::ParseUInt64WithNotation(wide, notations, 0);
    }
    wchar_t separator = 0;
    const wchar_t* end = nullptr;
    lm::ClassifyNumberText(wide, separator, &end);
    char narrowSeparator = 0;
    lm::ClassifyNumberText(narrow.c_str(), narrowSeparator, nullptr);
    lm::ParseDuration(wide);
    lm::ParseDate(wide);
    lm::ParseDaysDuration(wide);
    lm::ParseDuration(narrow.c_str());
    lm::ParseDate(narrow.c_str());
    lm::ParseDaysDuration(narrow.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string narrow(reinterpret_cast<const char*>(data + 1), size - 1);
    for (char& c : narrow)
        if (c == 0)
            c = ' ';
    const std::wstring text = WideText(data + 1, size - 1);
    ReadNumbers(text, narrow);
    ReadNumbers(std::wstring(narrow.begin(), narrow.end()), narrow);

    const lm::Variant::Type type = kAllTypes[data[0] % 14];
    for (const std::wstring& source : {text, std::wstring(narrow.begin(), narrow.end())}) {
        const lm::Variant value = lm::Variant::FromTypeAndText(lm::Variant::TypeName(type), source);
        for (lm::Variant::Type target : kAllTypes) {
            lm::Variant converted(value);
            converted.ChangeType(target);
            converted.ToString(L"");
            converted.Compare(value);
            value.Compare(converted);
            converted.GetLong(0);
            converted.GetFloat(0);
            converted.GetBool(false);
        }
    }
    return 0;
}
