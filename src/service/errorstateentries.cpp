/*
 * Turns what the document holds of a drive's error parameters into the entries and columns that
 * the error lists show, and sends the requests that renew those values. The functions keep no
 * state between calls, and the readers send no requests themselves, so a result is as fresh as the
 * last finished round. A caller therefore calls RequestErrorValues, waits for the tick on kRoundId
 * and then reads again.
 */
#include "src/service/errorstateentries.h"

#include "src/documents/inverterdocument.h"

#include "common.wx/lmxparameterkeys.h"

namespace errorstate {

namespace {

struct ColumnSource {
    const wxChar* key;
    lmx::ParameterId describingId;
    bool extendedOnly;
};

// The order here is the order of the columns on screen, because MakeValueColumns keeps it and the
// rows are filled in that same order.
constexpr ColumnSource kColumnSources[] = {
    {wxT("f_soll"), 0x6004E, false},       {wxT("f_soll_ramp"), 0x60068, true}, {wxT("f_mech_filter"), 0x60049, false},
    {wxT("i_motor"), 0x6004B, false},      {wxT("u_motor"), 0x6004A, false},    {wxT("u_zk"), 0x6004D, false},
    {wxT("p_zk"), 0x60061, false},         {wxT("u_netz"), 0x60060, false},     {wxT("n_act"), 0x6009E, true},
    {wxT("torque"), 0x60065, true},        {wxT("igbt_temp"), 0x6004C, false},  {wxT("innentemp"), 0x60066, false},
};

constexpr lmx::ParameterId kErrorWordIds[] = {0x7008D, 0x70076, 0x70075, kErrorWordsId};

ErrorHistoryEntry ReadHistoryEntry(const InverterDocument& document, lmx::ParameterId id)
{
    // The fallbacks decide what a lacking property means: a time stamp of 0 makes IsListed drop
    // the entry, while a visibility of 1 keeps it listed at each access level.
    ErrorHistoryEntry entry;
    entry.errorNumber = document.GetPropertyULong(id, lmx::kKeyValue, 0);
    entry.timeStamp = document.GetPropertyULong(id, wxT("time_stamp"), 0);
    entry.activeTime = document.GetPropertyULong(id, wxT("drive_active"), 0);
    entry.visibleToCustomer = document.GetPropertyULong(id, wxT("visible_to_customer"), 1);
    entry.id = id;
    return entry;
}

bool IsListed(const ErrorHistoryEntry& entry, int accessLevel)
{
    if (entry.errorNumber == kNoErrorNumber || entry.timeStamp == 0)
        return false;
    // A visibility other than 1 hides the entry up to level 3: with 0 it is left out at level 3
    // and listed at level 4.
    return entry.visibleToCustomer == 1 || accessLevel > 3;
}

// Newest first. The slots are read in id order, so of two equal time stamps
// the later slot holds the later error, except that the last slot wraps round
// to the first.
void InsertByTime(std::vector<ErrorHistoryEntry>& entries, const ErrorHistoryEntry& entry)
{
    // An entry goes in front of the first older one. With slots 0xB0000 and 0xB0001 both at time
    // 50, the second lands in front; with only 0xB0000 and 0xB0013 at 50, the last slot passes the
    // first and lands behind it.
    auto position = entries.begin();
    for (; position != entries.end(); ++position) {
        if (position->timeStamp < entry.timeStamp)
            break;
        if (position->timeStamp == entry.timeStamp &&
            !(position->id == kFirstHistoryId && entry.id == kLastHistoryId))
            break;
    }
    entries.insert(position, entry);
}

} // namespace

bool ErrorHistoryEntry::operator==(const ErrorHistoryEntry& other) const
{
    return errorNumber == other.errorNumber && timeStamp == other.timeStamp && activeTime == other.activeTime &&
           visibleToCustomer == other.visibleToCustomer && id == other.id;
}

bool ErrorCounterEntry::operator==(const ErrorCounterEntry& other) const
{
    return errorNumber == other.errorNumber && count == other.count && id == other.id;
}

std::vector<ErrorHistoryEntry> ReadHistory(const InverterDocument& document, int accessLevel)
{
    std::vector<ErrorHistoryEntry> entries;
    // Both ends count, so 0xB0000 to 0xB0013 are 20 slots; a slot the document lacks is passed
    // over.
    for (lmx::ParameterId id = kFirstHistoryId; id <= kLastHistoryId; ++id) {
        if (!document.ParameterExists(id))
            continue;
        const ErrorHistoryEntry entry = ReadHistoryEntry(document, id);
        if (IsListed(entry, accessLevel))
            InsertByTime(entries, entry);
    }
    return entries;
}

std::vector<ErrorCounterEntry> ReadCounters(const InverterDocument& document)
{
    std::vector<ErrorCounterEntry> entries;
    for (lmx::ParameterId id = kFirstCounterId; id <= kLastCounterId; ++id) {
        if (!document.ParameterExists(id))
            continue;
        ErrorCounterEntry entry;
        entry.errorNumber = document.GetPropertyULong(id, lmx::kKeyValue, 0);
        entry.count = document.GetPropertyULong(id, wxT("count"), 0);
        entry.id = id;
        if (entry.count != 0)
            entries.push_back(entry);
    }
    return entries;
}

bool HasExtendedHistory(const InverterDocument& document)
{
    return document.IsKindGD() || document.IsKindGDS();
}

std::vector<ErrorValueColumn> MakeValueColumns(const InverterDocument& document)
{
    std::vector<ErrorValueColumn> columns;
    if (!document.IsDravon())
        return columns;
    const bool extended = HasExtendedHistory(document);
    for (const ColumnSource& source : kColumnSources) {
        if ((source.extendedOnly && !extended) || !document.IsParameterReadable(source.describingId))
            continue;
        ErrorValueColumn column;
        column.key = source.key;
        column.unit = document.GetDisplayUnit(source.describingId, lmx::kKeyValue);
        column.decimals = document.GetPropertyLong(source.describingId, wxT("prec"), -1);
        column.title = document.GetParameterLabel(source.describingId);
        columns.push_back(column);
    }
    return columns;
}

wxString FormatErrorTime(uint32_t seconds)
{
    // 3725 seconds give 1:02:05: 3725 / 3600 is 1, the remainder 125 holds 2 full minutes, and
    // 3725 % 60 leaves 5.
    return wxString::Format(wxT("%u:%02u:%02u"), seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

void RequestErrorValues(InverterDocument& document, bool withHistory)
{
    for (lmx::ParameterId id : kErrorWordIds)
        document.RequestValue(id);
    if (withHistory) {
        document.RequestValue(kCounterHeaderId);
        document.RequestErrorHistory();
        document.RequestValue(kHistoryHeaderItemId);
    }
    // This must stay the last request, with or without the history: its tick makes the listeners
    // read again, and sent earlier it would have them read values of the round before.
    document.RequestValue(kRoundId);
}

} // namespace errorstate
