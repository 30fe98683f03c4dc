/*
 * Tests how a command text such as open(3,4) is taken apart into a name and arguments, and how an
 * event carries such a text. The arguments are kept as strings and turned into numbers when asked
 * for, with a fallback for what is missing or no number.
 */
#include "common.wx/lmxcommandevent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct CommandCase {
    const char* text;
    const char* name;
    std::vector<const char*> arguments;
    // It is -1 unless there is exactly one argument and that argument begins with a number.
    int32_t longArgument;
};

TEST(CommandString, SplitsNameAndArguments)
{
    // The prefix sets the base, so 0x10 is 16 and 010 is 8. An empty argument counts at the front
    // or in the middle but not after a last comma, and text behind the first closing bracket is
    // ignored.
    const CommandCase cases[] = {
        {"open(3)", "open", {"3"}, 3},
        {"open(0x10)", "open", {"0x10"}, 16},
        {"open(010)", "open", {"010"}, 8},
        {"open(3,4)", "open", {"3", "4"}, -1},
        {"reset", "reset", {}, -1},
        {"reset()", "reset", {}, -1},
        {"f(a,,b)", "f", {"a", "", "b"}, -1},
        {"f(a,)", "f", {"a"}, -1},
        {"f(,a)", "f", {"", "a"}, -1},
        {"f( a)", "f", {" a"}, -1},
        {"f( 7)", "f", {" 7"}, 7},
        {"f(7x)", "f", {"7x"}, 7},
        {"f(x7)", "f", {"x7"}, -1},
        {"f(1,2", "f", {"1", "2"}, -1},
        {"f(1)(2)", "f", {"1"}, 1},
        {"", "", {}, -1},
    };
    for (const CommandCase& c : cases) {
        lmx::CommandString command(c.text);
        EXPECT_EQ(command.GetText(), c.text);
        EXPECT_EQ(command.GetName(), c.name) << c.text;
        ASSERT_EQ(command.GetArgumentCount(), static_cast<int>(c.arguments.size())) << c.text;
        for (size_t i = 0; i < c.arguments.size(); ++i)
            EXPECT_EQ(command.GetArgument(i, wxT("?")), c.arguments[i]) << c.text;
        EXPECT_EQ(command.GetArgument(c.arguments.size(), wxT("?")), wxT("?"));
        EXPECT_EQ(command.GetLongArgument(), c.longArgument) << c.text;
    }
}

TEST(CommandString, EmptyObjectAndDoubleArguments)
{
    lmx::CommandString empty;
    // An object that was never given a text answers -1, while an empty text counts 0 arguments.
    EXPECT_EQ(empty.GetArgumentCount(), -1);
    EXPECT_EQ(empty.GetName(), wxString());
    EXPECT_EQ(empty.GetArgument(0, wxT("d")), wxT("d"));

    lmx::CommandString command(wxT("zoom(2.5,x)"));
    EXPECT_DOUBLE_EQ(command.GetDoubleArgument(0, 1.0), 2.5);
    EXPECT_DOUBLE_EQ(command.GetDoubleArgument(1, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(command.GetDoubleArgument(2, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(command.GetDoubleArgument(-1, 1.0), 1.0);
    command.SetText(wxT("other"));
    EXPECT_EQ(command.GetName(), wxT("other"));
    EXPECT_EQ(command.GetArgumentCount(), 0);
}

TEST(CommandEvent, CarriesItsTextThroughClone)
{
    lmxCommandEvent event(wxT("connect()"));
    EXPECT_EQ(event.GetEventType(), lmxEVT_COMMAND_TEXT);
    EXPECT_EQ(event.GetId(), 0);
    EXPECT_TRUE(event.ShouldPropagate());
    // Clone hands over a new object that the caller owns; wxWidgets clones an event when it is
    // posted to a queue.
    std::unique_ptr<wxEvent> copy(event.Clone());
    auto* command = dynamic_cast<lmxCommandEvent*>(copy.get());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetString(), wxT("connect()"));
}

} // namespace
