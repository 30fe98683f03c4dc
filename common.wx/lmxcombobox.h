// A read-only combo box whose items carry the values of a value table.
#pragma once

#include <wx/clntdata.h>
#include <wx/combobox.h>

#include <cstdint>

namespace lmx {

// The value an item of ComboBox stands for; owned by the item.
class LongValueData : public wxClientData {
public:
    explicit LongValueData(int32_t value) : m_value(value) {}
    int32_t GetValue() const { return m_value; }

private:
    int32_t m_value;
};

class ComboBox : public wxComboBox {
public:
    ComboBox() = default;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& valueTable, const wxString& value);

    // Makes the items equal to the table's entries in value order, keeping
    // items whose text is already in place.
    void SetValueTable(const wxString& valueTable);

    bool HasSelection() const;
    // The selected item's value; the default value without a selection.
    int32_t GetSelectedValue() const;
    // Selects the first item holding the value; false (selection kept) when none does.
    bool SelectValue(int32_t value);
    void SetDefaultValue(int32_t value) { m_defaultValue = value; }

private:
    const LongValueData* ValueDataAt(unsigned int position) const;

    int32_t m_defaultValue = -1;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ComboBox);
};

} // namespace lmx
