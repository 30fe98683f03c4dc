// Ids of second-family values.
#pragma once

#include <cstdint>

// Type 2 (parameters) covers indices 0..3999 and gives 0 outside; any other
// type is type << 16 | the low 16 bits of the index.
uint32_t SolmaraIndexToId(unsigned type, unsigned index);
