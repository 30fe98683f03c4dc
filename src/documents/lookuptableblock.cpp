#include "src/documents/lookuptableblock.h"

#include "common.wx/lmxparameterobjectvector.h"
#include "src/comm/dravoncommands.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/zspdatatypes.h"
#include "src/comm/zsptableops.h"
#include "src/params/inverterparameterobjectvector.h"

#include <wx/event.h>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace lookuptable {

namespace {

const wxString kValue = wxT("value");

// Table offsets.
constexpr size_t kPointsOffset = 8;
constexpr size_t kFirstListOffset = 264;
constexpr size_t kSecondListOffset = 1288;
// Header offsets.
constexpr size_t kNameOffset = 16;
constexpr size_t kNameLength = 16;
// The reply kind of the block's write, as the drive's command reports it.
constexpr int32_t kBlockReplyKind = 1;

void PutU16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t* at, uint32_t value)
{
    PutU16(at, value & 0xFFFF);
    PutU16(at + 2, value >> 16);
}

// A double as a single-precision float; false for NaN, an infinity and a
// number beyond the float range.
bool ToFloatBits(double value, uint32_t& bits)
{
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(FLT_MAX))
        return false;
    const float narrowed = static_cast<float>(value);
    std::memcpy(&bits, &narrowed, sizeof bits);
    return true;
}

// A list value as its 32-bit word; a negative one as two's complement. False
// for NaN, for a fraction (the word holds whole numbers only, and a value is
// never cut to another one) and for numbers that 32 bits cannot hold.
bool ToListWord(double value, uint32_t& word)
{
    if (std::isnan(value))
        return false;
    const double whole = std::trunc(value);
    if (whole != value || whole > 4294967295.0 || whole < -2147483648.0)
        return false;
    word = whole < 0 ? static_cast<uint32_t>(static_cast<int32_t>(whole)) : static_cast<uint32_t>(whole);
    return true;
}

// The value of id as a number, checked as a typed value is: a value that is
// there must be a finite number, and where the vector knows its parameters,
// one that the parameter's field and limits take. A missing value counts as 0,
// as a cleared table holds it.
bool ReadValue(const lmx::ParameterObjectVector& values, lmx::ParameterId id, double& number)
{
    number = 0.0;
    const lm::Variant value = values.GetPropertyValue(id, kValue, lm::Variant());
    if (value.IsNull())
        return true;
    const auto* parameters = dynamic_cast<const InverterParameterObjectVector*>(&values);
    if (parameters != nullptr && !parameters->CanWriteValue(id, value))
        return false;
    return InverterParameterObjectVector::ReadFiniteNumber(value, number);
}

bool PutFloat(const lmx::ParameterObjectVector& values, lmx::ParameterId id, uint8_t* at,
              lmx::ParameterId& refusedId)
{
    uint32_t bits = 0;
    double value = 0.0;
    if (!ReadValue(values, id, value) || !ToFloatBits(value, bits)) {
        refusedId = id;
        return false;
    }
    PutU32(at, bits);
    return true;
}

bool PutPoints(const lmx::ParameterObjectVector& values, uint8_t* at, lmx::ParameterId& refusedId)
{
    size_t slot = 0;
    for (lmx::ParameterId id = kFirstPointCandidate; id <= kLastPointCandidate && slot < kPointCount; ++id) {
        if (!IsPointId(id) || !values.Exists(id))
            continue;
        if (!PutFloat(values, id, at + 4 * slot, refusedId))
            return false;
        ++slot;
    }
    return true;
}

// Fills the list from the existing ids of [first, last] until count entries or
// the list's length are reached.
bool PutList(const lmx::ParameterObjectVector& values, uint32_t count, lmx::ParameterId first,
             lmx::ParameterId last, uint8_t* at, lmx::ParameterId& refusedId)
{
    const size_t wanted = std::min<size_t>(count, kListLength);
    size_t slot = 0;
    for (lmx::ParameterId id = first; id <= last && slot < wanted; ++id) {
        if (!values.Exists(id))
            continue;
        uint32_t word = 0;
        double value = 0.0;
        if (!ReadValue(values, id, value) || !ToListWord(value, word)) {
            refusedId = id;
            return false;
        }
        PutU32(at + 4 * slot, word);
        ++slot;
    }
    return true;
}

uint32_t HeaderValue(const lmx::ParameterObjectVector& values, lmx::ParameterId id)
{
    return values.GetPropertyULong(id, kValue, 0);
}

// A list's count as the header holds it: the low 16 bits, so that the table
// never has more entries than the drive reads from the header.
uint32_t ListCount(const lmx::ParameterObjectVector& values, lmx::ParameterId id)
{
    return HeaderValue(values, id) & 0xFFFF;
}

// The header's number fields hold 32 bits, its two counts 16: a value beyond
// them is refused, never cut to its low bits.
bool IsHeaderHeld(const lmx::ParameterObjectVector& values, lmx::ParameterId& refusedId)
{
    for (lmx::ParameterId id = kFirstHeaderId; id < kNameId; ++id) {
        if (!values.HasProperty(id, kValue))
            continue;
        const lm::Variant value = values.GetPropertyValue(id, kValue, lm::Variant());
        const bool count = id == kFirstCountId || id == kSecondCountId;
        double number = 0.0;
        if (!InverterParameterObjectVector::IsUnsigned32(value) || !ReadValue(values, id, number) ||
            (count && number > 0xFFFF)) {
            refusedId = id;
            return false;
        }
    }
    return true;
}

} // namespace

bool IsPointId(lmx::ParameterId id)
{
    return (id & 0xFFFF) % 10 != 0;
}

Header BuildHeader(const lmx::ParameterObjectVector* values)
{
    Header header{};
    if (values == nullptr)
        return header;
    PutU32(&header[0], HeaderValue(*values, kFirstHeaderId));
    PutU16(&header[4], ListCount(*values, kFirstCountId));
    PutU16(&header[6], ListCount(*values, kSecondCountId));
    PutU32(&header[8], HeaderValue(*values, 0x180004));
    PutU32(&header[12], HeaderValue(*values, 0x180005));
    // Bounded: a 16-character name fills the field without a terminator, a longer one is cut.
    ZSP::StringToChars(values->GetPropertyText(kNameId, kValue, wxString()),
                       reinterpret_cast<char*>(&header[kNameOffset]), kNameLength);
    return header;
}

bool BuildTable(const lmx::ParameterObjectVector* values, Table& table, lmx::ParameterId& refusedId)
{
    table.fill(0);
    if (values == nullptr)
        return true;
    const bool held = PutFloat(*values, kTableValueIds[0], &table[0], refusedId) &&
                      PutFloat(*values, kTableValueIds[1], &table[4], refusedId) &&
                      PutPoints(*values, &table[kPointsOffset], refusedId) &&
                      PutList(*values, ListCount(*values, kFirstCountId), kFirstListStart, kFirstListEnd,
                              &table[kFirstListOffset], refusedId) &&
                      PutList(*values, ListCount(*values, kSecondCountId), kSecondListStart, kSecondListEnd,
                              &table[kSecondListOffset], refusedId);
    if (!held)
        table.fill(0);
    return held;
}

bool BuildBlock(const lmx::ParameterObjectVector* values, Block& block, lmx::ParameterId& refusedId)
{
    block.fill(0);
    Table table{};
    if ((values != nullptr && !IsHeaderHeld(*values, refusedId)) || !BuildTable(values, table, refusedId))
        return false;
    const Header header = BuildHeader(values);
    std::memcpy(block.data(), table.data(), table.size());
    std::memcpy(block.data() + table.size(), header.data(), header.size());
    return true;
}

DravonParameterSetWxEvent MakeRefusalReply(const lmx::ParameterObjectVector* values, lmx::ParameterId refusedId)
{
    DravonParameterSetWxEvent reply;
    reply.SetKind(kBlockReplyKind);
    reply.GetValueBlock().SetId(kBlockId);
    reply.GetValueBlock().SetResult(kResultValueNotHeld);
    reply.SetString(InverterDocument::GetParameterName(values, refusedId));
    reply.SetExtraLong(static_cast<long>(refusedId));
    return reply;
}

bool QueueOnThread(DravonComThread* thread, const Block& block)
{
    ZSP::LookupTableData table;
    ZSP::LookupTableHeader header;
    std::memcpy(table, block.data(), sizeof table);
    std::memcpy(header, block.data() + sizeof table, sizeof header);
    return DravonSendLookupTable(thread, table, header);
}

bool SendToDrive(InverterDocument* document)
{
    if (document == nullptr)
        return false;
    const lmx::ParameterObjectVector* values = document->GetParameterVector();
    Block block{};
    lmx::ParameterId refusedId = 0;
    if (!BuildBlock(values, block, refusedId)) {
        DravonParameterSetWxEvent reply = MakeRefusalReply(values, refusedId);
        document->AddPendingEvent(reply);
        return false;
    }
    return document->SendLUT(block);
}

} // namespace lookuptable
