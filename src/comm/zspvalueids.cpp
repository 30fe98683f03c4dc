/*
 * Builds drive value ids from a group and an index, sorts ids into classes by testing their group
 * or number, and fills the lists of ids to be read. An id that needs a request is mapped to a
 * request key, so several values of one group can share a single read. The list functions append
 * to the caller's vector and do not clear it, so lists can be built up in steps. The last
 * functions tell how an oscilloscope channel's 32-bit word is read and which table number belongs
 * to it. Nothing here keeps state between calls.
 */
#include "src/comm/zspvalueids.h"

#include "src/comm/zspdatatypes.h"

#include <algorithm>
#include <initializer_list>

namespace ZSP {

// Only the low 16 bits count, so a complete id may be passed as well: 0x20005 gives index 5 and
// comes back as 0x20005. An index of 1024 or more gives 0, which callers must take as "no id".
uint32_t ParameterIndexToId(unsigned index)
{
    index &= 0xFFFF;
    return index < kParameterIndexLimit ? 0x20000 + index : 0;
}

uint32_t MMIIndexToId(unsigned index)
{
    index &= 0xFFFF;
    return index < kParameterIndexLimit ? 0xE0000 + index : 0;
}

uint32_t Group16IndexToId(unsigned index)
{
    index &= 0xFFFF;
    return index < kParameterIndexLimit ? 0x100000 + index : 0;
}

uint32_t IndexToId(unsigned group, unsigned index)
{
    // Groups 2 and 14 go through their own functions and can yield 0 for a large index. Any other
    // group is simply packed, with no limit but 16 bits: group 9, index 2 becomes 0x90002.
    if (group == 2)
        return ParameterIndexToId(index);
    if (group == 14)
        return MMIIndexToId(index);
    return (group << 16) | (index & 0xFFFF);
}

unsigned ParameterRecord::GetId() const
{
    return IndexToId(2, GetIndex());
}

unsigned MMIRecord::GetId() const
{
    return IndexToId(14, GetIndex());
}

int MMIRecord::Check() const
{
    // An invalid record is answered as out of range before its index is looked at.
    if (!IsValid())
        return kResultMMIIndexOutOfRange;
    return CheckMMIIndex(GetIndex());
}

bool IsValidParameterIndex(unsigned index)
{
    // This bound is tighter than the one for making ids: index 600 still gets an id from
    // ParameterIndexToId, but is not valid here.
    return (index & 0xFFFF) <= kLastParameterIndexInUse;
}

bool IsValidMMIIndex(unsigned index)
{
    return (index & 0xFFFF) < kParameterIndexLimit;
}

int CheckMMIIndex(unsigned index)
{
    // The index is compared unmasked, so a plain index is expected, not a whole id. The reserved
    // ones must be caught first, because 31 and 32 also lie below the limit and would pass as 0.
    if (index == 31 || index == 32)
        return kResultMMIIndexReserved;
    return index < kParameterIndexLimit ? 0 : kResultMMIIndexOutOfRange;
}

bool IsUserDefinableParameter(uint32_t id)
{
    // Parameter indices 70 to 79 and 144 to 153, both ends included.
    return (id >= 0x20046 && id <= 0x2004F) || (id >= 0x20090 && id <= 0x20099);
}

bool IsWritableValueId(uint32_t id)
{
    const unsigned group = GetIdGroup(id);
    return group == 2 || group == 14 || group == 24 || group == 25;
}

bool IsErrorWordId(uint32_t id)
{
    return id == 0x70075 || id == 0x70076 || id == 0x70077 || id == 0x7008D;
}

bool NeedsValueRequest(uint32_t id)
{
    // Ids without a group part, up to 0xFFFF, are never requested.
    if (id <= 0xFFFF)
        return false;
    const unsigned group = GetIdGroup(id);
    return group != 1 && group != 2 && group != 14 && group != 15 && group != 16;
}

uint32_t GetValueRequestKey(uint32_t id)
{
    // Outside groups 3 to 21 the id is its own key.
    if (id < 0x30000 || id > 0x15FFFF)
        return id;
    const unsigned group = GetIdGroup(id);
    switch (group) {
    case 3:
    case 4:
    case 5:
    case 8:
    case 9:
    case 10:
    case 12:
        // Values of these groups share one key: 0x30001 and 0x3000F both give 0x30000.
        return group << 16;
    case 16:
        // Group 16 is read through the parameter of the same index: 0x100005 gives 0x20005. An
        // index of 1024 or more gives 0.
        return ParameterIndexToId(id & 0xFFFF);
    case 21:
        return 0x150000;
    default:
        return id;
    }
}

// ---- Id lists

bool AddUniqueId(IdList& ids, uint32_t id)
{
    if (ContainsId(ids, id))
        return false;
    ids.push_back(id);
    return true;
}

int AddUniqueIds(IdList& ids, const IdList& more)
{
    int added = 0;
    // The check runs against the growing list, so an id repeated within more is added and counted
    // once.
    for (uint32_t id : more)
        added += AddUniqueId(ids, id) ? 1 : 0;
    return added;
}

bool ContainsId(const IdList& ids, uint32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool AddUniqueGroup(GroupList& groups, uint32_t group)
{
    return AddUniqueId(groups, group);
}

int AddUniqueGroups(GroupList& groups, const GroupList& more)
{
    return AddUniqueIds(groups, more);
}

bool ContainsGroup(const GroupList& groups, uint32_t group)
{
    return ContainsId(groups, group);
}

namespace {

void Append(IdList& ids, std::initializer_list<uint32_t> more)
{
    ids.insert(ids.end(), more.begin(), more.end());
}

void AddUnique(IdList& ids, std::initializer_list<uint32_t> more)
{
    for (uint32_t id : more)
        AddUniqueId(ids, id);
}

void AddUniqueRange(IdList& ids, uint32_t first, uint32_t last)
{
    for (uint32_t id = first; id <= last; ++id)
        AddUniqueId(ids, id);
}

} // namespace

void AddParameterIds(IdList& ids)
{
    // Appends 481 ids, 0x20000 to 0x201E0, without looking for duplicates; calling it twice on one
    // list repeats them all.
    for (unsigned index = 0; index <= kLastParameterIndexInUse; ++index)
        ids.push_back(ParameterIndexToId(index));
}

void AddStatusRecordIds(IdList& ids)
{
    for (uint32_t id = 0xB0000; id <= 0xB0013; ++id)
        ids.push_back(id);
}

void AddErrorWordIds(IdList& ids)
{
    Append(ids, {0x7008D, 0x70075, 0x70076, 0x70077});
}

void AddIdentificationKeys(IdList& ids)
{
    Append(ids, {0x40000, 0x50000, 0xC0000});
}

void AddStatusValueIds(IdList& ids)
{
    Append(ids, {0x30001, 0x30002, 0x30003, 0x30004, 0x3000F, 0x90001, 0x90002, 0x150011, 0x150012});
}

void AddGroup13BaseIds(IdList& ids)
{
    Append(ids, {0xD0001, 0xD0002, 0xD000B, 0xD000C, 0xD000D, 0xD000E, 0xD0015, 0xD001F, 0xD0020, 0xD0029, 0xD002A});
}

void GetConversionParameterIds(IdList& ids)
{
    Append(ids, {0x20005, 0x20007, 0x20029, 0x20035});
}

void GetIOStimulationIds(IdList& ids)
{
    Append(ids, {0xD0001, 0xD0002, 0xD000B, 0xD000C, 0xD000D, 0xD000E, 0xD0015, 0xD001F, 0xD0020, 0xD0029, 0xD002A});
}

void GetInputIds(IdList& ids)
{
    Append(ids, {0x30001, 0x30002, 0x30003, 0x30004, 0x3000F, 0x90001, 0x90002, 0x150011, 0x150012});
}

void AddDeviceInfoIds(IdList& ids)
{
    AddUnique(ids, {0x50001, 0x50002, 0x50003, 0x50004, 0x50005, 0x5000A, 0x50006, 0x5000C, 0x50007, 0x50008,
                    0x50009, 0x5000B});
}

void AddGroupIds(unsigned group, IdList& ids)
{
    // Group 2 is appended unchecked, while the other groups skip ids already present. An unknown
    // group leaves the list as it was.
    switch (group) {
    case 2:
        AddParameterIds(ids);
        break;
    case 3:
        AddUnique(ids, {0x30001, 0x30002, 0x30003, 0x30004, 0x3000F, 0x30005, 0x30021, 0x30022, 0x30023, 0x30007,
                        0x30008, 0x30009});
        break;
    case 4:
        AddUniqueRange(ids, 0x40001, 0x40007);
        break;
    case 5:
        AddDeviceInfoIds(ids);
        break;
    case 8:
        AddUniqueRange(ids, 0x80001, 0x80005);
        break;
    case 9:
        AddUniqueRange(ids, 0x90001, 0x90006);
        break;
    case 10:
        AddUniqueRange(ids, 0xA0001, 0xA0003);
        break;
    case 11:
        AddUniqueRange(ids, 0xB0000, 0xB0013);
        break;
    case 12:
        AddUniqueRange(ids, 0xC0001, 0xC0003);
        break;
    case 13:
        AddUnique(ids, {0xD0001, 0xD0002, 0xD000B, 0xD000C, 0xD000D, 0xD000E, 0xD0015, 0xD001F, 0xD0020, 0xD0029,
                        0xD002A, 0xD005B, 0xD005C, 0xD005D, 0xD005E});
        break;
    case 21:
        AddUnique(ids, {0x150011, 0x150012});
        break;
    case 22:
        AddUnique(ids, {0x160001});
        break;
    default:
        break;
    }
}

int AddIdsOfGroups(const GroupList& groups, IdList& ids)
{
    for (uint32_t group : groups)
        AddGroupIds(group, ids);
    // The result counts the groups passed in, repeated and unknown ones included, not the ids
    // added.
    return static_cast<int>(groups.size());
}

void AddBaseReadIds(IdList& ids)
{
    // The leading entries ending in 0000 are keys as GetValueRequestKey returns them, each
    // standing for a whole group.
    Append(ids, {0x150000, 0x30000, 0x40000, 0x50000, 0x80000, 0x90000, 0xA0000, 0xC0000, 0x70058, 0x7008D, 0x70075,
                 0x70076, 0x70077});
    AddStatusRecordIds(ids);
    ids.push_back(0x130000);
    AddUnique(ids, {0x180000, 0x190051, 0x190052, 0x190000, 0x19000A, 0x190014, 0x19001E, 0x190028, 0x190032,
                    0x19003C, 0x190046, 0x190064, 0x190190});
}

void GetReadIdList(IdList& ids)
{
    AddBaseReadIds(ids);
    AddParameterIds(ids);
}

// ---- Internal oscilloscope channels

namespace {
bool IsStatusBitChannel(uint32_t id)
{
    return (id >= 0x30001 && id <= 0x30008) || id == 0x3000F;
}
bool IsStatusFlagChannel(uint32_t id)
{
    return id >= 0x80001 && id <= 0x80005;
}
} // namespace

int GetScopeChannelKind(uint32_t id)
{
    if (IsStatusBitChannel(id) || IsStatusFlagChannel(id))
        return kScopeChannelStatusBit;
    if (id == 0x70098 || id == 0x700B9)
        return kScopeChannelUnsigned;
    return kScopeChannelFloat;
}

unsigned GetScopeChannelTable(const wxString& boardTypeText, int32_t version, uint32_t id)
{
    if (IsStatusBitChannel(id))
        return 79;
    if (IsStatusFlagChannel(id)) {
        // On this board the version picks the table: up to 0x30042 it is 114, from 0x30043 to
        // 0x30045 it is 186, later 187. Other boards get 187 whatever their version.
        const bool firstBoard = boardTypeText == wxT("GA/GB");
        if (firstBoard && version <= 0x30042)
            return 114;
        if (firstBoard && version <= 0x30045)
            return 186;
        return 187;
    }
    switch (id) {
    case 0x90001:
    case 0x90005:
        return 135;
    case 0x90002:
    case 0x90006:
        return 136;
    case 0x90003:
        return 148;
    default:
        // Other channels use the low byte of their id: 0x70098 gives 152.
        return id & 0xFF;
    }
}

bool GetScopeChannelBit(const wxString& boardTypeText, int32_t version, uint32_t statusWord, uint32_t id)
{
    if (id >= 0x30001 && id <= 0x30008)
        return (statusWord >> (id - 0x30001)) & 1;
    // Bit 14 follows the same rule as above, since 0x3000F - 0x30001 is 14; the ids between are no
    // status bits.
    if (id == 0x3000F)
        return (statusWord >> 14) & 1;
    if (id >= 0x80001 && id <= 0x80004) {
        const unsigned n = id - 0x80001;
        // Older first-board firmware reports each flag as a whole byte.
        if (boardTypeText == wxT("GA/GB") && version < 0x30043)
            return ((statusWord >> (8 * n)) & 0xFF) != 0;
        // One bit per flag: 0x80003 gives n = 2 and reads bit 2, where the byte layout above tests
        // bits 16 to 23.
        return (statusWord >> n) & 1;
    }
    if (id == 0x80005)
        return (statusWord >> 4) & 1;
    return false;
}

} // namespace ZSP
