/*
 * Packs and unpacks value ids: the upper 16 bits hold the group, the lower 16 a signed number made
 * of element, menu and number. MakeId puts the two halves together, GroupOf and LowPart take them
 * apart, and the request and split functions build on these. The functions keep no state and
 * change only their arguments.
 */
#include "src/params/solmaraids.h"

#include <algorithm>

namespace Solmara {

namespace {

constexpr uint32_t kParameterGroup = 2;
constexpr unsigned kParameterIndexLimit = 4000;
constexpr lmx::ParameterId kStateWordId = 0x70058;
constexpr lmx::ParameterId kDriveVariableValueId = 0x70102;
constexpr lmx::ParameterId kDriveVariablesRequestId = 0x170000;
constexpr lmx::ParameterId kDriveInfoRequestId = 0x50000;

// Actual values whose elements the drive reads one by one.
constexpr int32_t kElementWiseActualValues[] = {13, 15, 16, 17, 18, 47};

uint32_t GroupOf(lmx::ParameterId id)
{
    return id >> 16;
}

bool IsElementWiseActualValue(int32_t number)
{
    return std::find(std::begin(kElementWiseActualValues), std::end(kElementWiseActualValues), number)
        != std::end(kElementWiseActualValues);
}

} // namespace

lmx::ParameterId IndexToId(unsigned group, unsigned index)
{
    // Cut to 16 bits before the limit check, so index 0x10005 counts as 5 and not as out of range.
    index &= 0xFFFF;
    if (group == kParameterGroup)
        return index < kParameterIndexLimit ? 0x20000 + index : 0;
    return (group << 16) | index;
}

lmx::ParameterId MakeId(uint32_t group, int32_t low)
{
    // The mask keeps the sign bits of a negative low out of the group: group 6 with -1 gives
    // 0x6FFFF.
    return (group << 16) | (static_cast<uint32_t>(low) & 0xFFFF);
}

int32_t LowPart(lmx::ParameterId id)
{
    return static_cast<int16_t>(id & 0xFFFF);
}

int32_t ElementOf(lmx::ParameterId id)
{
    return LowPart(id) / 1000;
}

int32_t NumberOf(lmx::ParameterId id)
{
    return LowPart(id) % 100;
}

int32_t MenuOf(lmx::ParameterId id)
{
    // With f = 3402 the element is 3, so 34 - 30 gives menu 4.
    return LowPart(id) / 100 - 10 * ElementOf(id);
}

bool IsStandardDriveId(uint32_t driveWord)
{
    // Bits 8 to 11 are masked out, so 0x0302 matches like 0x0002.
    return (driveWord & 0xF0FF) == 2;
}

bool IsEDriveId(uint32_t driveWord)
{
    return (driveWord & 0xF000) == 0x1000;
}

lmx::ParameterId GetRequestId(lmx::ParameterId id)
{
    const int32_t f = LowPart(id);
    switch (GroupOf(id)) {
    case 2:
        return MakeId(2, f % 1000);
    case 3:
    case 8:
        return kStateWordId;
    case 5:
        return kDriveInfoRequestId;
    case 6:
        // Id 0x603FC (f = 1020) is read through 0x60014, while 0x603F5 (f = 1013) is its own
        // request because 13 is listed.
        return IsElementWiseActualValue(f % 100) ? id : MakeId(6, f % 1000);
    case 7:
        return id == kDriveVariableValueId ? kDriveVariablesRequestId : kStateWordId;
    default:
        return id;
    }
}

void SplitStandardId(lmx::ParameterId id, int32_t& a, int32_t& b, int32_t& c)
{
    if (GroupOf(id) == 2) {
        a = NumberOf(id);
        b = 0;
        c = 0;
    } else if (GroupOf(id) == 6) {
        a = 0;
        b = NumberOf(id);
        c = ElementOf(id);
    }
}

void SplitEId(lmx::ParameterId id, int32_t& menu, int32_t& number, int32_t& element)
{
    if (GroupOf(id) != 2 && GroupOf(id) != 6)
        return;
    menu = GroupOf(id) == 2 ? MenuOf(id) : 0;
    number = NumberOf(id);
    element = ElementOf(id);
}

void AppendStateIds(lmx::ParameterIdList& ids)
{
    // The last five are f = 13, 1013, 2013, 3013 and 4013: value 13 is read element by element, so
    // each needs its own id.
    ids.insert(ids.end(), {kDriveInfoRequestId, kStateWordId, kDriveVariablesRequestId, 0x6000D, 0x603F5, 0x607DD,
                           0x60BC5, 0x60FAD});
}

void RemoveId(lmx::ParameterIdList& ids, lmx::ParameterId id)
{
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

} // namespace Solmara
