// Error history data in documents of the test family: history slots, error
// counters and the parameters that describe the measured values.
#pragma once

#include "tests/support/testfamilydocument.h"

#include <cstdint>

namespace lmtest {

struct HistorySlot {
    lmx::ParameterId id;
    uint32_t errorNumber;
    uint32_t timeStamp;
    uint32_t activeTime = 0;
    uint32_t visibleToCustomer = 1;
};

// Creates the parameter when it is missing and sets one property.
void SetTestProperty(TestFamilyDocument& doc, lmx::ParameterId id, const wxString& key, const lm::Variant& value);
void AddHistorySlot(TestFamilyDocument& doc, const HistorySlot& slot);
void AddCounter(TestFamilyDocument& doc, lmx::ParameterId id, uint32_t errorNumber, uint32_t count);
// A describing parameter of a measured value: label, unit, decimals and read level.
void AddDescribingParameter(TestFamilyDocument& doc, lmx::ParameterId id, const wxString& label,
                            const wxString& unit, int32_t decimals, int32_t readLevel = 0);

// Clicks the button as the toolkit does: its command event, from the button.
void ClickButton(wxWindow* button);

} // namespace lmtest
