/*
 * Checks the column arithmetic and fixed id lists of the actual values, and the format of text
 * commands, by calling plain functions without any window. Each table case gives a value count and
 * the column sizes expected for it.
 */
#include "src/comm/invertercommand.h"
#include "src/cockpit/actualvaluesframe.h"

#include <gtest/gtest.h>

namespace {

using Sizes = std::vector<size_t>;

TEST(ActualValueColumnsTest, TheFrameSplitsIntoTwoOrThreeColumns)
{
    struct Case {
        size_t count;
        Sizes frame;
    };
    // Earlier columns are filled first and the last takes the rest: 46 / 3 rounds up to 16, which
    // leaves 14.
    const Case cases[] = {
        {0, {0, 0}}, {1, {1, 0}}, {29, {15, 14}}, {30, {15, 15}}, {31, {11, 11, 9}}, {46, {16, 16, 14}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(actualvalues::FrameColumnSizes(c.count), c.frame) << c.count;
}

TEST(ActualValueColumnsTest, ThePageHoldsAtMost500PerColumn)
{
    struct Case {
        size_t count;
        Sizes page;
    };
    const Case cases[] = {{0, {}}, {1, {1}}, {500, {500}}, {1001, {500, 500, 1}}};
    for (const Case& c : cases)
        EXPECT_EQ(actualvalues::PageColumnSizes(c.count), c.page) << c.count;
}

TEST(ActualValueColumnsTest, TheFixedColumnsHoldTheIdentificationValues)
{
    const std::vector<lmx::ParameterId>& first = actualvalues::FirstColumn();
    // The sum follows the list's runs: index 12 starts the second, and index 20 is the gap after
    // 12 + 8 entries.
    ASSERT_EQ(first.size(), 12u + 8u + 1u + 5u + 5u);
    EXPECT_EQ(first.front(), 0x30005u);
    EXPECT_EQ(first[12], 0x30100u);
    EXPECT_EQ(first[20], actualvalues::kGap);
    EXPECT_EQ(first.back(), 0x80104u);
    EXPECT_EQ(actualvalues::SecondColumn(),
              (std::vector<lmx::ParameterId>{0x30023, 0x90001, 0x90002, 0x90005, 0x90006, actualvalues::kGap, 0x90003}));
}

TEST(TextCommandTest, ACommandWithANumberIsNameAndDecimalInBrackets)
{
    EXPECT_EQ(MakeTextCommand(TextCommand::kAddToSideBar, 0x30005), wxT("add2sidebar(196613)"));
    EXPECT_EQ(MakeTextCommand(TextCommand::kParameterPanel, -1), wxT("parameterpanel(-1)"));
}

} // namespace
