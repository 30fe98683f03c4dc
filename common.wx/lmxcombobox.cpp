/*
 * Fills a read-only combo box from a value table and translates between its selection and the
 * table's numbers. SetValueTable attaches a LongValueData to each item, and GetSelectedValue and
 * SelectValue read it back through ValueDataAt.
 */
#include "common.wx/lmxcombobox.h"

#include "common.wx/lmxvaluetable.h"

namespace lmx {

wxIMPLEMENT_DYNAMIC_CLASS(ComboBox, wxComboBox);

bool ComboBox::Create(wxWindow* parent, wxWindowID id, const wxString& valueTable, const wxString& value)
{
    const bool created = wxComboBox::Create(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                            wxCB_READONLY, wxDefaultValidator, wxT("lmxComboBox"));
    // The items must exist before the value is set, since a read-only box accepts only the text of
    // one of its items.
    SetValueTable(valueTable);
    SetValue(value);
    return created;
}

void ComboBox::SetValueTable(const wxString& valueTable)
{
    const ValueTable table(valueTable);
    const unsigned int count = static_cast<unsigned int>(table.GetCount());
    for (unsigned int i = 0; i < count; ++i) {
        const int32_t value = table.GetValue(i);
        const wxString text = table.GetTextAt(i, wxString());
        if (i < GetCount() && GetString(i) == text) {
            SetClientObject(i, new LongValueData(value));
            continue;
        }
        // A match further down is moved up by deleting the items before it: with A, B, C shown and
        // a table of B, C, A is deleted and B and C stay. A deleted text that the table holds
        // later is inserted again at its turn.
        const int found = FindString(text);
        if (found != wxNOT_FOUND && static_cast<unsigned int>(found) > i) {
            for (int n = found - static_cast<int>(i); n > 0; --n)
                Delete(i);
            SetClientObject(i, new LongValueData(value));
        } else {
            Insert(text, i, new LongValueData(value));
        }
    }
    // After the loop the first count items follow the table, so whatever is left behind them is
    // surplus.
    while (GetCount() > count)
        Delete(GetCount() - 1);
}

bool ComboBox::HasSelection() const { return GetSelection() != wxNOT_FOUND; }

const LongValueData* ComboBox::ValueDataAt(unsigned int position) const
{
    return dynamic_cast<const LongValueData*>(GetClientObject(position));
}

int32_t ComboBox::GetSelectedValue() const
{
    const int selection = GetSelection();
    if (selection == wxNOT_FOUND)
        return m_defaultValue;
    const LongValueData* data = ValueDataAt(static_cast<unsigned int>(selection));
    return data != nullptr ? data->GetValue() : m_defaultValue;
}

bool ComboBox::SelectValue(int32_t value)
{
    for (unsigned int i = 0; i < GetCount(); ++i) {
        const LongValueData* data = ValueDataAt(i);
        if (data != nullptr && data->GetValue() == value) {
            SetSelection(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

} // namespace lmx
