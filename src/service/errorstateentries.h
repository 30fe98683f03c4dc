// What the error history shows of a drive, read from its document: the
// chronology of the last errors, the error counters and the measured values
// beside each error, and the requests that bring them up to date.
#pragma once

#include "common.wx/lmxparameterobject.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

class InverterDocument;

namespace errorstate {

constexpr lmx::ParameterId kFirstHistoryId = 0xB0000;
constexpr lmx::ParameterId kLastHistoryId = 0xB0013;
constexpr lmx::ParameterId kCounterPresenceId = 0x130001;
constexpr lmx::ParameterId kFirstCounterId = 0x130002;
constexpr lmx::ParameterId kLastCounterId = 0x13003F;
constexpr lmx::ParameterId kCounterHeaderId = 0x130000;
constexpr lmx::ParameterId kErrorWordsId = 0x70077;
constexpr lmx::ParameterId kHistoryHeaderItemId = 0x40001;
// The tick that tells the document a round of requests is through.
constexpr lmx::ParameterId kRoundId = 0x10003;
// An error number that marks an unused slot of the chronology.
constexpr uint32_t kNoErrorNumber = 0xFFFFFFFF;

struct ErrorHistoryEntry {
    uint32_t errorNumber = 0;
    uint32_t timeStamp = 0;
    uint32_t activeTime = 0;
    uint32_t visibleToCustomer = 1;
    lmx::ParameterId id = 0;
    bool operator==(const ErrorHistoryEntry& other) const;
    bool operator!=(const ErrorHistoryEntry& other) const { return !(*this == other); }
};

struct ErrorCounterEntry {
    uint32_t errorNumber = 0;
    uint32_t count = 0;
    lmx::ParameterId id = 0;
    bool operator==(const ErrorCounterEntry& other) const;
    bool operator!=(const ErrorCounterEntry& other) const { return !(*this == other); }
};

// One measured value shown beside each history entry: the history
// parameters' property named key, with the describing parameter's unit,
// decimals and label.
struct ErrorValueColumn {
    wxString key;
    wxString unit;
    int decimals = -1;
    wxString title;
};

// The chronology, newest first; unused slots and, up to access level 3,
// entries not meant for customers are left out.
std::vector<ErrorHistoryEntry> ReadHistory(const InverterDocument& document, int accessLevel);
// The counters that counted something, in id order.
std::vector<ErrorCounterEntry> ReadCounters(const InverterDocument& document);
// The value columns of a first-family document whose describing parameter is
// readable; none for any other document.
std::vector<ErrorValueColumn> MakeValueColumns(const InverterDocument& document);
// "h:mm:ss" with as many hours as there are.
wxString FormatErrorTime(uint32_t seconds);
// The error words, then (with the history) the counters, the chronology and
// its header value, and last the round's end.
void RequestErrorValues(InverterDocument& document, bool withHistory);
// A "GD" or "GDS" drive: active time, extra value columns and the Delete button.
bool HasExtendedHistory(const InverterDocument& document);

} // namespace errorstate
