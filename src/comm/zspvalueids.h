// Value ids of first-family drives: which group a value belongs to, how ids
// are made from indices, and the lists of ids that documents request.
//
// An id is group << 16 | index; the group decides the table that holds the
// value and the key under which a read is queued.
#pragma once

#include "src/comm/commresults.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace ZSP {

using IdList = std::vector<uint32_t>;
using GroupList = std::vector<uint32_t>;

// The program's own results for MMI indices that cannot be used.
constexpr int kResultMMIIndexOutOfRange = CommResult::kMMIIndexOutOfRange;
constexpr int kResultMMIIndexReserved = CommResult::kMMIIndexReserved;

constexpr unsigned kParameterIndexLimit = 1024;
constexpr unsigned kLastParameterIndexInUse = 480;

inline unsigned GetIdGroup(uint32_t id)
{
    return id >> 16;
}

uint32_t ParameterIndexToId(unsigned index);
uint32_t MMIIndexToId(unsigned index);
uint32_t Group16IndexToId(unsigned index);
uint32_t IndexToId(unsigned group, unsigned index);

bool IsValidParameterIndex(unsigned index);
bool IsValidMMIIndex(unsigned index);
int CheckMMIIndex(unsigned index);
bool IsUserDefinableParameter(uint32_t id);
bool IsWritableValueId(uint32_t id);
bool IsErrorWordId(uint32_t id);
bool NeedsValueRequest(uint32_t id);
uint32_t GetValueRequestKey(uint32_t id);

bool AddUniqueId(IdList& ids, uint32_t id);
int AddUniqueIds(IdList& ids, const IdList& more);
bool ContainsId(const IdList& ids, uint32_t id);
bool AddUniqueGroup(GroupList& groups, uint32_t group);
int AddUniqueGroups(GroupList& groups, const GroupList& more);
bool ContainsGroup(const GroupList& groups, uint32_t group);

void AddParameterIds(IdList& ids);
void AddStatusRecordIds(IdList& ids);
void AddErrorWordIds(IdList& ids);
void AddIdentificationKeys(IdList& ids);
void AddStatusValueIds(IdList& ids);
void AddGroup13BaseIds(IdList& ids);
void GetConversionParameterIds(IdList& ids);
// The manual-control values of the drive's inputs and outputs (I/O stimulation).
void GetIOStimulationIds(IdList& ids);
// The drive inputs whose value text may name a conversion parameter.
void GetInputIds(IdList& ids);
void AddDeviceInfoIds(IdList& ids);
void AddGroupIds(unsigned group, IdList& ids);
int AddIdsOfGroups(const GroupList& groups, IdList& ids);
void AddBaseReadIds(IdList& ids);
void GetReadIdList(IdList& ids);

// Channels of the drive's internal oscilloscope: how a channel's 32-bit value reads.
enum ScopeChannelKind : int {
    kScopeChannelFloat = 0,
    kScopeChannelStatusBit = 1,
    kScopeChannelUnsigned = 2,
};
int GetScopeChannelKind(uint32_t id);
unsigned GetScopeChannelTable(const wxString& boardTypeText, int32_t version, uint32_t id);
bool GetScopeChannelBit(const wxString& boardTypeText, int32_t version, uint32_t statusWord, uint32_t id);

} // namespace ZSP
