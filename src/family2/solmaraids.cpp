/*
 * Packs type and index into one id; the index is cut to 16 bits first, so parameter 0x10005 gives
 * 0x20005.
 */
#include "src/family2/solmaraids.h"

namespace {

constexpr unsigned kParameterType = 2;
constexpr unsigned kParameterIndexLimit = 4000;

} // namespace

uint32_t SolmaraIndexToId(unsigned type, unsigned index)
{
    index &= 0xFFFF;
    if (type == kParameterType)
        return index < kParameterIndexLimit ? 0x20000 + index : 0;
    return (type << 16) | index;
}
