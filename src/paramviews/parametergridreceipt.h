// The grid's report of a value its document refused at once. The grid posts it
// to itself, so that it is handled after the cell editor has closed and in
// queue order with the document's own notifications.
#pragma once

#include "common.wx/lmxparameterobjectvector.h"

#include <wx/event.h>

struct ChangeParameterReceipt {
    // The document's parameter error; never 0 in a posted receipt.
    int result = 0;
    // The property key of the written cell (its column key).
    wxString key;
    lmx::ParameterId id = 0;
};

class ChangeParameterReceiptEvent : public wxCommandEvent {
public:
    explicit ChangeParameterReceiptEvent(const ChangeParameterReceipt& receipt);
    ChangeParameterReceiptEvent(const ChangeParameterReceiptEvent& other) = default;

    const ChangeParameterReceipt& GetReceipt() const { return m_receipt; }
    wxEvent* Clone() const override { return new ChangeParameterReceiptEvent(*this); }

private:
    ChangeParameterReceipt m_receipt;

    wxDECLARE_ABSTRACT_CLASS(ChangeParameterReceiptEvent);
};

wxDECLARE_EVENT(EVT_CHANGE_PARAMETER_RECEIPT, ChangeParameterReceiptEvent);
