// The id scheme of second-family values: which id a value has, which read
// delivers it, how the drive-support library numbers it, and which variant a
// drive identification word names.
#pragma once

#include "common.wx/lmxparameterobject.h"

#include <cstdint>

namespace Solmara {

// Group 2 (parameters) covers indices 0..3999 and gives 0 (no id) outside;
// any other group is group << 16 | the low 16 bits of the index.
lmx::ParameterId IndexToId(unsigned group, unsigned index);
// group << 16 | the low 16 bits of a signed low part.
lmx::ParameterId MakeId(uint32_t group, int32_t low);

// The low 16 bits of an id read as a signed number f = 1000 * element + 100 * menu + number.
int32_t LowPart(lmx::ParameterId id);
// f / 1000: 0 for a parameter itself, 1..n for an array element or a piece of a packed parameter.
int32_t ElementOf(lmx::ParameterId id);
// f % 100.
int32_t NumberOf(lmx::ParameterId id);
// The E variant's menu digit of a parameter: f / 100 - 10 * element.
int32_t MenuOf(lmx::ParameterId id);

// The parameter whose 1 starts the motor measurement of self-commissioning:
// P-52 of a standard drive, P-402 of an E drive.
constexpr lmx::ParameterId kSelfCommissioningStandardId = 0x20034;
constexpr lmx::ParameterId kSelfCommissioningEId = 0x20192;

bool IsStandardDriveId(uint32_t driveWord);
bool IsEDriveId(uint32_t driveWord);

// The id whose read delivers this id's value.
lmx::ParameterId GetRequestId(lmx::ParameterId id);

// The three numbers the drive-support library takes for an id; ids of groups
// other than 2 and 6 leave the outputs as they are.
void SplitStandardId(lmx::ParameterId id, int32_t& a, int32_t& b, int32_t& c);
void SplitEId(lmx::ParameterId id, int32_t& menu, int32_t& number, int32_t& element);

// Appends the ids that together give the drive's state, without a duplicate check.
void AppendStateIds(lmx::ParameterIdList& ids);
// Removes every occurrence, keeping the order of the rest.
void RemoveId(lmx::ParameterIdList& ids, lmx::ParameterId id);

} // namespace Solmara
