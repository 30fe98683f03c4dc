// The named values of a parameter ("value_table"): entries kept in ascending value
// order, a text form of items "value:text" separated by U+001F, and display texts
// from a pattern in which "#" is the value, "$" the text and "_" a blank before a
// non-empty text.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace lmx {

class ValueTable {
public:
    // Separates the items of the text form.
    static constexpr wchar_t kItemSeparator = 0x1F;

    ValueTable() = default;
    // Parses the text form; the result is kept only in HasParseError.
    explicit ValueTable(const wxString& text);
    // Every value from first to last with an empty text.
    ValueTable(int32_t first, int32_t last);

    // A present value gets the new text (false); otherwise the pair is inserted in order (true).
    bool Set(int32_t value, const wxString& text);
    // False without change when the value is present.
    bool Add(int32_t value, const wxString& text);
    void AddRange(int32_t first, int32_t last);
    bool Remove(int32_t value);
    // Removes the entries outside min..max and returns how many; nothing when max < min.
    int Limit(int32_t min, int32_t max);
    void Clear();
    // Applies the items to the table (an item whose text is "-" removes its value);
    // false at the first malformed item, whose predecessors stay applied.
    bool Parse(const wxString& text);
    bool HasParseError() const { return m_parseError; }

    size_t GetCount() const { return m_values.size(); }
    bool HasValue(int32_t value) const;
    bool HasText(const wxString& text) const;
    // The position of the value; 0 when it is missing.
    int GetIndex(int32_t value) const;
    // 0 for a position at or past the end.
    int32_t GetValue(size_t position) const;
    const wxString& GetText(int32_t value, const wxString& defaultText) const;
    wxString GetTextAt(size_t position, const wxString& defaultText) const;

    wxString ToString() const;
    // An empty pattern means "#:_$".
    static wxString FormatEntry(int32_t value, const wxString& text, const wxString& pattern);
    // A value that the table lacks is formatted with an empty text.
    wxString GetDisplayText(int32_t value, const wxString& pattern) const;
    void GetDisplayTexts(wxArrayString& out, const wxString& pattern) const;
    // Whether Parse would accept the whole text.
    static bool IsValid(const wxString& text);

private:
    // Position of the first entry not below the value.
    size_t LowerBound(int32_t value) const;
    // Walks the items of the text form, calling apply(value, text) for each well-formed one.
    template <typename Apply> static bool ForEachItem(const wxString& text, Apply apply);

    wxArrayString m_texts;
    std::vector<int32_t> m_values;
    bool m_parseError = false;
};

// Halves go away from zero; NaN gives 0 and values beyond int are clamped.
int RoundToInt(double x);

} // namespace lmx
