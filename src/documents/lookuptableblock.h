// The lookup-table block of a first-family drive: a 32-byte header and a
// 2312-byte table assembled from the header parameters (group 0x18) and the
// table parameters (group 0x19) of a parameter vector. The block as passed to
// the document is the table followed by the header; the drive stores the
// header first.
#pragma once

#include "common.wx/lmxparameterobject.h"
#include "src/documents/inverterdocument.h"

#include <wx/string.h>

#include <array>
#include <cstddef>
#include <cstdint>

class DravonComThread;
class DravonParameterSetWxEvent;

namespace lmx {
class ParameterObjectVector;
}

namespace lookuptable {

constexpr size_t kHeaderSize = 32;
constexpr size_t kTableSize = 2312;
using Header = std::array<uint8_t, kHeaderSize>;
using Table = std::array<uint8_t, kTableSize>;
using Block = InverterDocument::LookupTable;
static_assert(sizeof(Block) == kTableSize + kHeaderSize, "the block is the table followed by the header");

// The id the block is written under and its reply comes back for.
constexpr lmx::ParameterId kBlockId = 0x180001;
// The header parameters 0x180001 .. 0x180006; 0x180006 is the table name.
constexpr lmx::ParameterId kFirstHeaderId = 0x180001;
constexpr lmx::ParameterId kNameId = 0x180006;
constexpr lmx::ParameterId kFirstCountId = 0x180002;
constexpr lmx::ParameterId kSecondCountId = 0x180003;
// The two table values.
constexpr lmx::ParameterId kTableValueIds[] = {0x190051, 0x190052};
// The points: ids 0x190000 .. 0x19004E without those whose number is a multiple of 10.
constexpr lmx::ParameterId kFirstPointCandidate = 0x190000;
constexpr lmx::ParameterId kLastPointCandidate = 0x19004E;
constexpr size_t kPointCount = 64;
// The two lists, each walked from its first id to its last.
constexpr lmx::ParameterId kFirstListStart = 0x190064;
constexpr lmx::ParameterId kFirstListEnd = 0x190164;
constexpr lmx::ParameterId kSecondListStart = 0x190190;
constexpr lmx::ParameterId kSecondListEnd = 0x190290;
constexpr size_t kListLength = 256;

// A value the block cannot hold is refused with the protocol's invalid-argument
// code, which the user sees as an invalid parameter.
constexpr int kResultValueNotHeld = 8;

// Whether the point candidate takes a slot: ids whose number is a multiple of
// 10 are the rows' ids, not points.
bool IsPointId(lmx::ParameterId id);

// The 32-byte header; all zero without a vector.
Header BuildHeader(const lmx::ParameterObjectVector* values);

// The 2312-byte table; all zero without a vector. A value that the table
// cannot hold (one that is no finite number, a list value with a fraction or
// beyond 32 bits, a float value beyond the float range, and where the vector
// knows its parameters a value their field or limits do not take) refuses the
// table: false, with refusedId naming the value.
bool BuildTable(const lmx::ParameterObjectVector* values, Table& table, lmx::ParameterId& refusedId);

// The whole block: the table followed by the header. False as BuildTable, and
// for a header number that is no whole number of 0..4294967295, or a count
// beyond the 16 bits of its field (refusedId names it).
bool BuildBlock(const lmx::ParameterObjectVector* values, Block& block, lmx::ParameterId& refusedId);

// The parameter-set reply for the block id that tells a refused block: the
// result kResultValueNotHeld and, as the event's string, the refused value's name.
DravonParameterSetWxEvent MakeRefusalReply(const lmx::ParameterObjectVector* values, lmx::ParameterId refusedId);

// Queues the block's write on a first-family thread; true when queued.
bool QueueOnThread(DravonComThread* thread, const Block& block);

// Builds the block from the document's values and hands it to the document.
// A refused block is not sent: the refusal reply goes to the document instead,
// and false is returned. Without a document nothing happens (false).
bool SendToDrive(InverterDocument* document);

} // namespace lookuptable
