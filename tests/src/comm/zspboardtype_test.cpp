/*
 * Checks how a board type number is tested against a bit mask, and that a number outside the known
 * types is reported yet still matches. A message recorder in each test counts the reports.
 */
#include "src/comm/zspdatatypes.h"

#include "tests/support/messagerecorder.h"

#include <gtest/gtest.h>

namespace {

TEST(ApplBoardType, MatchesTheBitOfItsTypeInTheMask)
{
    lmtest::MessageRecorder recorder(wxID_CLOSE);
    struct Case {
        uint32_t boardType;
        uint32_t mask;
        bool matches;
    };
    // The mask 25 is 1 + 8 + 16, so bits 0, 3 and 4 are set: types 0, 3 and 4 match, types 1 and 5
    // do not.
    const Case cases[] = {
        {0, 25, true}, {1, 25, false}, {3, 25, true}, {4, 25, true}, {5, 25, false},
        {8, 0x100, true}, {8, 0xFF, false}, {2, 0, false}, {0, 0xFFFFFFFF, true},
        // The old "GA/GB" identification 0xFF names the first control-unit family.
        {0xFF, 0x2, true}, {0xFF, 0xFFFFFFFD, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZSP::MatchesApplBoardType(c.boardType, c.mask), c.matches) << c.boardType << " " << c.mask;
    EXPECT_EQ(recorder.Count(), 0u);
}

TEST(ApplBoardType, ATypeOutsideTheKnownOnesIsReportedAndMatches)
{
    lmtest::MessageRecorder recorder(wxID_CLOSE);
    for (uint32_t boardType : {9u, 0xFEu, 0x1FFu}) {
        recorder.Clear();
        // With no bit set in the mask, a match can only come from the handling of unknown types.
        EXPECT_TRUE(ZSP::MatchesApplBoardType(boardType, 0));
        ASSERT_EQ(recorder.Count(), 1u) << "once per call";
        EXPECT_TRUE(recorder.LastMessage().StartsWith(
            wxString::Format(wxT("E99998 Software: Unexpected default case encountered, \nvalue=%u"), boardType)));
        EXPECT_NE(recorder.LastMessage().Find(wxT("'src/zspdatatypes'")), wxNOT_FOUND);
    }
}

} // namespace
