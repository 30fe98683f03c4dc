// Error history data in documents of the test family: history slots, error
// counters and the parameters that describe the measured values.
#pragma once

#include "tests/support/testfamilydocument.h"

#include <cstdint>
#include <vector>

namespace fakedrive {
class FakeDrive;
}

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

// One error in a first-family drive's chronology: its number, time stamp and
// active time, and the DC-link voltage among the measured values.
struct DriveHistoryEntry {
    uint32_t errorNumber;
    uint32_t timeStamp;
    uint32_t activeTime;
    float dcLink;
};
// The fake drive's chronology: these errors, visible to customers, in its
// first slots, the rest of the slots unused.
void GiveDriveHistory(fakedrive::FakeDrive& drive, const std::vector<DriveHistoryEntry>& entries);

// Clicks the button as the toolkit does: its command event, from the button.
void ClickButton(wxWindow* button);

} // namespace lmtest
