/*
 * Type goes in the upper 16 bits, the index, cut to 16 bits, below; type 2 takes indexes up to
 * 3999 and gives 0 at 4000.
 */
#include "src/family2/solmaraids.h"

#include <gtest/gtest.h>

namespace {

TEST(SolmaraIds, IndexToId)
{
    struct Case {
        unsigned type;
        unsigned index;
        uint32_t id;
    };
    const Case cases[] = {
        {2, 0, 0x20000},       {2, 3999, 0x20F9F}, {2, 4000, 0},         {2, 0x10005, 0x20005},
        {6, 0x12345, 0x62345}, {14, 2000, 0xE07D0}, {7, 0xFFFF, 0x7FFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SolmaraIndexToId(c.type, c.index), c.id) << c.type << " " << c.index;
}

} // namespace
