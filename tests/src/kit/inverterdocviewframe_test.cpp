/*
 * Checks the helpers that build and convert parameter ids, which hold the group above the low 16
 * bits and the index within them.
 */
#include "src/kit/inverterdocviewframe.h"

#include <gtest/gtest.h>

namespace {

TEST(ParameterIdHelpersTest, GroupsAndIndexesAreComposedAndMapped)
{
    // In 0x100005 the group is 0x10, that is 16, and the index 5, so replacing group 16 by 2 gives
    // 0x20005. An id in another group comes back unchanged.
    struct Case {
        const char* what;
        lmx::ParameterId result;
        lmx::ParameterId expected;
    };
    const Case cases[] = {
        // Group 0x16 is 22, not 16.
        {"ReplaceIdGroup(0x160005, 16, 2)", ReplaceIdGroup(0x160005, 16, 2), 0x160005},
        {"ReplaceIdGroup(0x100005, 16, 2)", ReplaceIdGroup(0x100005, 16, 2), 0x20005},
        {"DataSet2IdToParameterId(0x100005)", DataSet2IdToParameterId(0x100005), 0x20005},
        {"DataSet2IdToParameterId(0x20005)", DataSet2IdToParameterId(0x20005), 0x20005},
        {"DataSet2IdToParameterId(0x10FFFF)", DataSet2IdToParameterId(0x10FFFF), 0x2FFFF},
        // Only the low 16 bits of the index count.
        {"MakeParameterId(2, 0x12345)", MakeParameterId(2, 0x12345), 0x22345},
        {"MakeParameterId(0x15, 0x11)", MakeParameterId(0x15, 0x11), 0x150011},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
}

} // namespace
