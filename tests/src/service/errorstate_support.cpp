#include "tests/src/service/errorstate_support.h"

#include "common.wx/lmxparameterkeys.h"

namespace lmtest {

void SetTestProperty(TestFamilyDocument& doc, lmx::ParameterId id, const wxString& key, const lm::Variant& value)
{
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    if (!doc.ParameterExists(id))
        vector.Create(id, nullptr);
    vector.SetProperty(id, key, value, lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
}

void AddHistorySlot(TestFamilyDocument& doc, const HistorySlot& slot)
{
    SetTestProperty(doc, slot.id, lmx::kKeyValue, lm::Variant(slot.errorNumber));
    SetTestProperty(doc, slot.id, wxT("time_stamp"), lm::Variant(slot.timeStamp));
    SetTestProperty(doc, slot.id, wxT("drive_active"), lm::Variant(slot.activeTime));
    SetTestProperty(doc, slot.id, wxT("visible_to_customer"), lm::Variant(slot.visibleToCustomer));
}

void AddCounter(TestFamilyDocument& doc, lmx::ParameterId id, uint32_t errorNumber, uint32_t count)
{
    SetTestProperty(doc, id, lmx::kKeyValue, lm::Variant(errorNumber));
    SetTestProperty(doc, id, wxT("count"), lm::Variant(count));
}

void AddDescribingParameter(TestFamilyDocument& doc, lmx::ParameterId id, const wxString& label,
                            const wxString& unit, int32_t decimals, int32_t readLevel)
{
    SetTestProperty(doc, id, wxT("label"), lm::Variant(label.ToStdWstring()));
    SetTestProperty(doc, id, lmx::kKeyUnit, lm::Variant(unit.ToStdWstring()));
    SetTestProperty(doc, id, wxT("prec"), lm::Variant(decimals));
    SetTestProperty(doc, id, wxT("pwl_rd"), lm::Variant(readLevel));
}

void ClickButton(wxWindow* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

} // namespace lmtest
