/*
 * Checks the size rules of the task bar and the gradient button with plain numbers, through
 * functions that need no window.
 */
#include "common.wx/lmxgradientbutton.h"
#include "common.wx/lmxtaskbar.h"

#include <gtest/gtest.h>

namespace {

TEST(TaskBarSizes, BarIsWidestItemByAllHeights)
{
    // The width is the largest of the three and the height is the sum 30 + 40 + 20 = 90.
    EXPECT_EQ(lmx::TaskBarBestSize({{100, 30}, {150, 40}, {120, 20}}), wxSize(150, 90));
    EXPECT_EQ(lmx::TaskBarBestSize({}), wxSize(0, 0));
}

TEST(TaskBarSizes, GroupCountsCaptionAndEveryEntry)
{
    struct Case {
        wxSize caption;
        std::vector<lmx::TaskBarEntrySize> entries;
        wxSize expected;
    };
    // In the second case the longest entry gives 90 + 16 + 20 = 126, more than the caption's 60 +
    // 20. In the third the caption wins with 200 + 20.
    const Case cases[] = {
        {{60, 14}, {}, {80, 14}},
        // A long entry line is wider than the caption; each entry adds its taller part.
        {{60, 14}, {{{90, 13}, {16, 16}}, {{40, 18}, {16, 16}}}, {126, 14 + 16 + 18}},
        {{200, 14}, {{{90, 13}, {16, 16}}}, {220, 30}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lmx::TaskBarGroupBestSize(c.caption, c.entries), c.expected);
}

TEST(GradientButtonSize, LabelExtentPlusMarginsWithAMinimum)
{
    // The margins add 20 to the width and 10 to the height. A label of 20 by 10 just meets the
    // minimum of 40 by 20, and 21 by 11 is the first to pass it.
    const std::pair<wxSize, wxSize> cases[] = {
        {{0, 0}, {40, 20}}, {{10, 8}, {40, 20}}, {{50, 13}, {70, 23}}, {{20, 10}, {40, 20}}, {{21, 11}, {41, 21}}};
    for (const auto& c : cases)
        EXPECT_EQ(wxGradientButton::BestSizeFor(c.first), c.second);
}

TEST(GradientButtonSize, UpperBandIsAThirdPlusOneWhilePressed)
{
    EXPECT_EQ(wxGradientButton::UpperBandHeight(30, false), 10);
    EXPECT_EQ(wxGradientButton::UpperBandHeight(30, true), 11);
    // The third is rounded down: 20 / 3 gives 6.
    EXPECT_EQ(wxGradientButton::UpperBandHeight(20, false), 6);
}

} // namespace
