/*
 * Keeps integer values with their texts in two parallel arrays, m_values and m_texts, where the
 * same position belongs to the same entry. The values stay ascending and unique because insertion
 * goes through Set, which finds the place by binary search; Remove and Limit erase from both
 * arrays together. Parse feeds the text form through ForEachItem into Set and Remove, and ToString
 * writes it. The display functions fill a pattern from an entry without changing the table.
 */
#include "common.wx/lmxvaluetable.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cwchar>
#include <limits>

namespace lmx {

namespace {

// The whole text as a signed 32-bit decimal number: leading blanks and a sign allowed,
// nothing after the digits.
bool ParseItemNumber(const wxString& text, int32_t& value)
{
    if (text.empty())
        return false;
    const std::wstring wide = text.ToStdWstring();
    wchar_t* end = nullptr;
    errno = 0;
    const long long number = std::wcstoll(wide.c_str(), &end, 10);
    // Rejects a text without digits, trailing characters and numbers outside 32 bits: " 12" gives
    // 12, while "12 " and "2147483648" fail. On failure the caller's value stays untouched.
    if (end == wide.c_str() || *end != L'\0' || errno == ERANGE || number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

} // namespace

ValueTable::ValueTable(const wxString& text) { Parse(text); }

ValueTable::ValueTable(int32_t first, int32_t last) { AddRange(first, last); }

size_t ValueTable::LowerBound(int32_t value) const
{
    return static_cast<size_t>(std::lower_bound(m_values.begin(), m_values.end(), value) - m_values.begin());
}

bool ValueTable::Set(int32_t value, const wxString& text)
{
    const size_t position = LowerBound(value);
    if (position < m_values.size() && m_values[position] == value) {
        m_texts[position] = text;
        return false;
    }
    // Both arrays must grow at the same position, or later texts would belong to the wrong values.
    // Setting 3 in a table of 1 and 5 inserts at position 1.
    m_values.insert(m_values.begin() + static_cast<std::ptrdiff_t>(position), value);
    m_texts.Insert(text, position);
    return true;
}

bool ValueTable::Add(int32_t value, const wxString& text) { return !HasValue(value) && Set(value, text); }

// Values already present in the range lose their text, because Set overwrites it. Nothing is added
// when first is greater than last.
void ValueTable::AddRange(int32_t first, int32_t last)
{
    // Counted in 64 bits so that a range ending at the largest value stops after it.
    for (int64_t v = first; v <= last; ++v)
        Set(static_cast<int32_t>(v), wxString());
}

bool ValueTable::Remove(int32_t value)
{
    const size_t position = LowerBound(value);
    if (position >= m_values.size() || m_values[position] != value)
        return false;
    m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(position));
    m_texts.RemoveAt(position);
    return true;
}

int ValueTable::Limit(int32_t min, int32_t max)
{
    if (max < min)
        return 0;
    int removed = 0;
    for (size_t position = 0; position < m_values.size();) {
        if (m_values[position] < min || m_values[position] > max) {
            // The next entry moves into this position, so the position does not advance. Limiting
            // 1, 5, 9 to 2..8 leaves 5 and returns 2.
            m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(position));
            m_texts.RemoveAt(position);
            ++removed;
        } else {
            ++position;
        }
    }
    return removed;
}

void ValueTable::Clear()
{
    m_values.clear();
    m_texts.Clear();
    m_parseError = false;
}

template <typename Apply> bool ValueTable::ForEachItem(const wxString& text, Apply apply)
{
    size_t pos = 0;
    while (pos < text.length()) {
        // The first colon ends the number and further ones belong to the text, so "3:a:b" gives 3
        // and "a:b". An empty text has no items and is well-formed, and a separator after the last
        // item is accepted.
        const size_t colon = text.find(wxT(':'), pos);
        int32_t value = 0;
        if (colon == wxString::npos || !ParseItemNumber(text.substr(pos, colon - pos), value))
            return false;
        const size_t separator = text.find(kItemSeparator, colon + 1);
        const size_t textEnd = separator == wxString::npos ? text.length() : separator;
        apply(value, text.substr(colon + 1, textEnd - colon - 1));
        pos = separator == wxString::npos ? text.length() : separator + 1;
    }
    return true;
}

// Merges into the present entries rather than replacing them; call Clear first for a fresh table.
// When a value occurs twice, the later item wins.
bool ValueTable::Parse(const wxString& text)
{
    m_parseError = !ForEachItem(text, [this](int32_t value, const wxString& itemText) {
        if (itemText == wxT("-"))
            Remove(value);
        else
            Set(value, itemText);
    });
    return !m_parseError;
}

bool ValueTable::IsValid(const wxString& text)
{
    return ForEachItem(text, [](int32_t, const wxString&) {});
}

bool ValueTable::HasValue(int32_t value) const
{
    const size_t position = LowerBound(value);
    return position < m_values.size() && m_values[position] == value;
}

bool ValueTable::HasText(const wxString& text) const { return m_texts.Index(text, true) != wxNOT_FOUND; }

// A result of 0 can also mean the first entry; HasValue tells the two apart.
int ValueTable::GetIndex(int32_t value) const
{
    return HasValue(value) ? static_cast<int>(LowerBound(value)) : 0;
}

int32_t ValueTable::GetValue(size_t position) const { return position < m_values.size() ? m_values[position] : 0; }

// Returns a reference to the stored text or to the caller's defaultText. Do not keep it beyond a
// change to the table, nor beyond the statement when defaultText is a temporary.
const wxString& ValueTable::GetText(int32_t value, const wxString& defaultText) const
{
    return HasValue(value) ? m_texts[LowerBound(value)] : defaultText;
}

wxString ValueTable::GetTextAt(size_t position, const wxString& defaultText) const
{
    return position < m_texts.size() ? m_texts[position] : defaultText;
}

wxString ValueTable::ToString() const
{
    wxString text;
    for (size_t i = 0; i < m_values.size(); ++i) {
        if (i > 0)
            text += kItemSeparator;
        text << wxString::Format(wxT("%d:"), static_cast<int>(m_values[i])) << m_texts[i];
    }
    return text;
}

wxString ValueTable::FormatEntry(int32_t value, const wxString& text, const wxString& pattern)
{
    // With the default pattern, 3 and "On" go from "3:_$" over "3:_On" to "3: On"; an empty text
    // gives "3:".
    wxString result = pattern.empty() ? wxString(wxT("#:_$")) : pattern;
    result.Replace(wxT("#"), wxString::Format(wxT("%d"), static_cast<int>(value)));
    result.Replace(wxT("$"), text);
    result.Replace(wxT("_"), text.empty() ? wxString() : wxString(wxT(" ")));
    return result;
}

wxString ValueTable::GetDisplayText(int32_t value, const wxString& pattern) const
{
    return FormatEntry(value, GetText(value, wxString()), pattern);
}

void ValueTable::GetDisplayTexts(wxArrayString& out, const wxString& pattern) const
{
    // Appends in ascending value order; entries already in out stay.
    for (size_t i = 0; i < m_values.size(); ++i)
        out.Add(FormatEntry(m_values[i], m_texts[i], pattern));
}

int RoundToInt(double x)
{
    // NaN compares false with everything and would slip past both clamps below.
    if (std::isnan(x))
        return 0;
    // The cast below cuts off the fraction, so 2.5 becomes 3.0 and gives 3, 2.4 becomes 2.9 and
    // gives 2, and -2.5 gives -3. Clamping comes before the cast because converting a double
    // outside the range of int is undefined.
    const double rounded = x > 0 ? x + 0.5 : x - 0.5;
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

} // namespace lmx
