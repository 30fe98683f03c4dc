/*
 * Compiles small stack programs, whose instructions are parted by "|", and checks what they
 * evaluate to. Most tests hand a table of programs to ExpectResults, which runs each one with a
 * calculator and a variable provider of its own. A program passes through Compile, which resolves
 * instruction and variable names, then SetInput, then Evaluate, which gives either the value left
 * on the stack or the current error value. The tests that create their own calculator look at what
 * outlives a call: registers, kept instructions, the last error position. TestVariables stands at
 * the other end of pushvar and popvar.
 */
#include "core/lmrpncalc.h"
#include "core/lmspline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <locale.h>
#include <string>
#include <vector>

namespace {

// Serves as a marker in the expected column. NaN is unequal even to itself, so it has to be
// recognised with std::isnan and not with a comparison.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Variables "speed" (0), "torque" (1) and "readonly" (2, refuses writes);
// any other name gets index 77, which has no name.
class TestVariables : public lm::RPNCalcVar {
public:
    // Public, so that a test can read what popvar wrote. The 21 of "speed" is what makes "pushvar
    // speed|push 2|*" give 42.
    double values[3] = {21, 0, 5};

    // The comparison is exact, including case and blanks. "pushvar   speed   " therefore finds
    // index 0 only because the compiler strips the blanks around the name.
    int32_t GetVariableIndex(const char* name) override
    {
        for (int32_t i = 0; i < 3; ++i)
            if (kNames[i] == name)
                return i;
        // An unknown name is no compile error. Index 77 lies outside 0 to 2, so the other methods
        // take their out-of-range branch: reading gives 0, writing and naming are refused.
        return 77;
    }
    long double GetVariable(uint32_t index) override { return index < 3 ? values[index] : 0; }
    bool SetVariable(uint32_t index, double value) override
    {
        // One test refuses both "readonly" (2) and unknown names (77), and so also keeps the write
        // inside the array.
        if (index >= 2)
            return false;
        values[index] = value;
        return true;
    }
    bool GetVariableName(uint32_t index, char* buffer, uint32_t size) override
    {
        if (index >= 3)
            return false;
        // snprintf cuts a long name to size - 1 characters and still terminates it.
        std::snprintf(buffer, size, "%s", kNames[index].c_str());
        return true;
    }

private:
    // Held as std::string so that == in GetVariableIndex compares the characters and not two
    // pointers.
    const std::string kNames[3] = {"speed", "torque", "readonly"};
};

struct Formula {
    const char* program;
    double expected; // NaN: the result must be NaN
};

// Runs every formula and compares its result. The splines may be null and are shared by all
// formulas of the table. ASSERT_TRUE leaves only this function: a formula that fails to compile
// skips the rest of its table, while the calling test goes on.
void ExpectResults(const std::vector<Formula>& formulas, double input, lm::SplineArray* splines)
{
    for (const Formula& f : formulas) {
        // Both are new for each formula, because registers and written variables outlive an
        // evaluation and a second Compile appends to the program. A shared pair would let one row
        // change the next.
        TestVariables variables;
        lm::RPNCalc calc;
        ASSERT_TRUE(calc.Compile(f.program, &variables)) << f.program;
        // The input has to be set before Evaluate; programs read it with "pushreg 0".
        calc.SetInput(input);
        const double result = calc.Evaluate(&variables, splines);
        if (std::isnan(f.expected)) {
            EXPECT_TRUE(std::isnan(result)) << f.program << " gave " << result;
        } else {
            // Allows a few units in the last place, since results of pow, log or cos need not be
            // exact to the last bit.
            EXPECT_DOUBLE_EQ(result, f.expected) << f.program;
        }
    }
}

// Binary operators take the deeper value as the left operand: "push 2|push 3|-" is 2 - 3 = -1.
// After a swap, 1 and 2 stand as 2 and 1, so the difference is 1. A push without a number pushes
// 0.
TEST(RPNCalc, Arithmetic)
{
    ExpectResults(
        {
            {"push 2|push 3|+", 5},
            {"push 2|push 3|-", -1},
            {"push 2|push 3|*", 6},
            {"push 6|push 3|/", 2},
            {"push 2|push 3|pow", 8},
            {"push 1|push 2|swap|-", 1},
            {"push -3|abs", 3},
            {"push -3|sqr", 9},
            {"push 4|inv", 0.25},
            {"push 4|sqrt", 2},
            {"push 100|log", 2},
            {"e|ln", 1},
            {"pi|cos", -1},
            {"push 0|sin", 0},
            {"push 0|tan", 0},
            {"push 0|exp", 1},
            {"pi", 3.141592653589793},
            {"e", 2.718281828459045},
            {"push 1|push 2|pop", 1},
            {"push", 0},
            {"push 1e3|push -2.5|*", -2500},
        },
        0, nullptr);
}

// A mathematical error is a value and not a failure: the program runs on and the NaN reaches the
// result, with no error value in its place. The limit 2^-126 is about 1.18e-38, so 1e-38 of either
// sign counts as zero while 1e-37 divides normally.
TEST(RPNCalc, MathErrorsAndNearZeroDivisorsGiveNaN)
{
    ExpectResults(
        {
            {"push 1|push 0|/", kNaN},
            {"push 1|push 1e-39|/", kNaN},     // at most 2^-126 counts as zero
            {"push 1|push -1e-38|/", kNaN},
            {"push 1|push 1e-37|/", 1e37},
            {"push 0|inv", kNaN},
            {"push 1e-39|inv", kNaN},
            {"push -1|ln", kNaN},
            {"push -1|sqrt", kNaN},
            {"push -1|log", kNaN},
            {"push 0|log", kNaN},              // pole error
            {"push 1000|exp", kNaN},           // overflow
            {"push 10|push 400|pow", kNaN},
            {"push -8|push 0.5|pow", kNaN},
            {"push 1|push 0|/|push 1|+", kNaN}, // NaN travels on
            {"push 1|push 0|/|abs|sqr", kNaN},
        },
        0, nullptr);
}

// A failing instruction, or an empty stack at the end, gives the error value set last, or 0 if
// none was set. Setting it leaves the stack alone, so "push 4|errorvalue 7" is 4. In the last row
// 1 to the power 0 leaves 1, the first pop takes it, and the second pop fails with 6, not 2.
TEST(RPNCalc, FailuresGiveTheErrorValue)
{
    ExpectResults(
        {
            {"errorvalue -1|pop", -1},
            {"push 4|errorvalue 7", 4},
            {"errorvalue 7", 7},
            {"", 0},
            {"push 1|call 3", 0},
            {"errorvalue 5|push 1|ret", 5},
            {"errorvalue 3|push 1|swap", 3},
            {"errorvalue 3|push 1|+", 3},
            {"errorvalue 3|abs", 3},
            {"errorvalue 4|push 1|clearstack", 4},
            {"errorvalue 9|pushreg 32", 9},
            {"errorvalue 9|push 1|popreg 32", 9},
            {"pushreg 32", 0},
            {"errorvalue 2|push 1|errorvalue 6|push 0|pow|pop|pop", 6},
        },
        0, nullptr);
}

TEST(RPNCalc, RegistersAndInput)
{
    // The input 21 arrives in register 0, and 21 * 2 = 42. The second program shows that
    // instruction names ignore case.
    ExpectResults({{"pushreg 0|push 2|*", 42}, {"PUSHREG 0|Push 2|*", 42}}, 21, nullptr);

    lm::RPNCalc calc;
    // Register 1 starts at 0, so the first run stores 1 and the second 2. The popreg takes the sum
    // off the stack, hence the last pushreg to have a result.
    ASSERT_TRUE(calc.Compile("pushreg 1|push 1|+|popreg 1|pushreg 1", nullptr));
    EXPECT_EQ(calc.Evaluate(nullptr, nullptr), 1);
    EXPECT_EQ(calc.Evaluate(nullptr, nullptr), 2); // registers outlive an evaluation
    EXPECT_EQ(calc.GetRegister(1, -1), 2);
    // A valid register that was never written reads 0; the second argument is returned only for an
    // index outside 0 to 31.
    EXPECT_EQ(calc.GetRegister(31, -1), 0);
    EXPECT_EQ(calc.GetRegister(32, -1), -1);
    EXPECT_EQ(calc.GetRegister(-1, -1), -1);

    lm::RPNCalc empty;
    ASSERT_TRUE(empty.Compile("errorvalue 8|popreg 2", nullptr));
    EXPECT_EQ(empty.Evaluate(nullptr, nullptr), 8);
    EXPECT_TRUE(std::isnan(empty.GetRegister(2, 0))); // set to NaN before the pop failed
}

TEST(RPNCalc, Variables)
{
    // A refused write ends the evaluation: after "popvar readonly" the "push 1" is not reached,
    // and the result is -2 instead of 1.
    ExpectResults(
        {
            {"pushvar speed|push 2|*", 42},
            {"pushvar   speed   |push 2|*", 42},
            {"pushvar unknown", 0},
            {"push 7|popvar torque|pushvar torque", 7},
            {"errorvalue -2|push 7|popvar readonly|push 1", -2},
            {"errorvalue -3|popvar torque", -3},
        },
        0, nullptr);

    TestVariables variables;
    lm::RPNCalc calc;
    ASSERT_TRUE(calc.Compile("popvar torque", &variables));
    calc.Evaluate(&variables, nullptr);
    EXPECT_TRUE(std::isnan(variables.values[1])) << "an empty stack writes NaN before the pop fails";

    lm::RPNCalc withoutProvider;
    // Without a provider the name still compiles; it is the evaluation that fails and gives 4.
    ASSERT_TRUE(withoutProvider.Compile("errorvalue 4|push 1|popvar x", nullptr));
    EXPECT_EQ(withoutProvider.Evaluate(nullptr, nullptr), 4);
}

TEST(RPNCalc, Splines)
{
    lm::SplineArray splines;
    ASSERT_TRUE(splines.SetPoints(3, L"0;0|10;100"));
    // Spline 3 is the line y = 10x, so 2 gives 20 and the input 5 gives 50, plus 1. Spline 10 does
    // not exist and an empty stack has no x, so both give the error value.
    ExpectResults(
        {
            {"push 2|spline 3", 20},
            {"pushreg 0|spline 3|push 1|+", 51},
            {"push 2|spline 4", 0}, // a spline without points answers 0
            {"errorvalue 1|push 2|spline 10", 1},
            {"errorvalue 1|spline 3", 1},
        },
        5, &splines);
    // The same spline program fails when no spline array is passed.
    ExpectResults({{"errorvalue 1|push 2|spline 3", 1}}, 0, nullptr);
}

// A comment starts with ";" at the beginning of a token and ends at the next "|", so 5 and 6
// around one still add up to 11. Empty tokens are skipped.
TEST(RPNCalc, TokensCommentsAndBlanks)
{
    ExpectResults(
        {
            {"   ; a comment|push 5", 5},
            {"||push 5||", 5},
            {"; only a comment", 0},
            {" push 5 | ;comment | push 6 |+", 11},
            {"\tPUSH\t5\t", 5},
            {"push 1|popreg 3|pushreg 3", 1},
            {"sqrt|push 9|sqrt", 0}, // the first instruction fails and ends the evaluation
        },
        0, nullptr);
}

TEST(RPNCalc, SyntaxErrors)
{
    struct Case {
        std::string program;
        // Both count from 1. The token number includes empty tokens, so "xyz" in "push 1||| xyz"
        // is token 4, and the position includes leading blanks, so "bar" behind two blanks is at
        // 3.
        int token, position;
        // An instruction followed by leftover text is already stored when the error is found, so
        // "push 1|sqrt 2" keeps two. An unknown name or an overlong variable name stores nothing
        // for its token.
        size_t compiled; // instructions kept before the error
    };
    const std::string longName(300, 'v');
    const Case cases[] = {
        {"push 1|sqrt 2", 2, 6, 2},
        {"pop 1", 1, 5, 1},
        {"foo", 1, 1, 0},
        {"push 1|  bar", 2, 3, 1},
        {"push 1 2", 1, 8, 1},
        {"push 5 ;c", 1, 8, 1},
        {"push 1||| xyz", 4, 2, 1},
        {"pushreg x", 1, 9, 1}, // no digits: argument 0, and the x is left over
        {"pushvar " + longName, 1, 9 + 255, 0},
    };
    for (const Case& c : cases) {
        lm::RPNCalc calc;
        EXPECT_FALSE(calc.Compile(c.program.c_str(), nullptr)) << c.program;
        EXPECT_EQ(calc.GetErrorToken(), c.token) << c.program;
        EXPECT_EQ(calc.GetErrorPosition(), c.position) << c.program;
        EXPECT_EQ(calc.GetProgram().size(), c.compiled) << c.program;
    }

    lm::RPNCalc calc;
    EXPECT_FALSE(calc.Compile(nullptr, nullptr));
    EXPECT_EQ(calc.GetErrorToken(), 1);
    EXPECT_EQ(calc.GetErrorPosition(), 1);
    // The last error stays until the next failing compile, also across Clear.
    calc.Clear();
    ASSERT_TRUE(calc.Compile("push 1", nullptr));
    // GetErrorToken and GetErrorPosition tell something about a compile only if that compile
    // returned false.
    EXPECT_EQ(calc.GetErrorToken(), 1);
    EXPECT_EQ(calc.GetErrorPosition(), 1);
}

TEST(RPNCalc, LongestAllowedVariableName)
{
    TestVariables variables;
    lm::RPNCalc calc;
    // The trailing blanks are no part of the name and must not push it over the limit.
    const std::string program = "pushvar " + std::string(lm::RPNCalc::kMaxVariableNameLength, 'v') + "   |push 1";
    EXPECT_TRUE(calc.Compile(program.c_str(), &variables));
    EXPECT_EQ(calc.GetProgram().size(), 2u);
}

TEST(RPNCalc, CompiledInstructions)
{
    struct Case {
        const char* program;
        int32_t opcode;
        uint32_t argument;
        double value;
    };
    // Names that begin with another name must not be mistaken for it: exp and e, sqrt and sqr,
    // popreg and pop. A register argument saturates, so 4294967296 and -1 both become 0xFFFFFFFF,
    // and a missing one is 0. For a variable the argument is the index the provider gave at
    // compile time.
    const Case cases[] = {
        {"clearstack", 0, 0, 0},       {"popreg 7", 13, 7, 0},         {"pop", 12, 0, 0},
        {"sqrt", 25, 0, 0},            {"sqr", 24, 0, 0},              {"pushreg 4294967296", 18, 0xFFFFFFFFu, 0},
        {"pushreg -1", 18, 0xFFFFFFFFu, 0}, {"pushreg", 18, 0, 0},    {"push 2.5e1", 16, 0, 25},
        {"errorvalue -1", 6, 0, -1},   {"exp", 7, 0, 0},               {"e", 20, 0, 0},
        {"spline 9", 28, 9, 0},        {"pushvar torque", 17, 1, 0},   {"popvar readonly", 14, 2, 0},
    };
    for (const Case& c : cases) {
        TestVariables variables;
        lm::RPNCalc calc;
        ASSERT_TRUE(calc.Compile(c.program, &variables)) << c.program;
        ASSERT_EQ(calc.GetProgram().size(), 1u) << c.program;
        const lm::RPNCalc::Instruction& instruction = calc.GetProgram()[0];
        EXPECT_EQ(instruction.opcode, c.opcode) << c.program;
        EXPECT_EQ(instruction.argument, c.argument) << c.program;
        EXPECT_EQ(instruction.value, c.value) << c.program;
    }
}

TEST(RPNCalc, CompilingAppendsAndClearEmpties)
{
    lm::RPNCalc calc;
    EXPECT_TRUE(calc.IsEmpty());
    ASSERT_TRUE(calc.Compile("push 2", nullptr));
    // The two parts form one program, 2 * 3 = 6. The "*" would fail alone, as its first operand
    // comes from the earlier Compile.
    ASSERT_TRUE(calc.Compile("push 3|*", nullptr));
    EXPECT_FALSE(calc.IsEmpty());
    EXPECT_EQ(calc.Evaluate(nullptr, nullptr), 6);
    calc.Clear();
    EXPECT_TRUE(calc.IsEmpty());
    EXPECT_EQ(calc.Evaluate(nullptr, nullptr), 0);
}

TEST(RPNCalc, CollectsReadAndWrittenVariables)
{
    TestVariables variables;
    lm::RPNCalc calc;
    ASSERT_TRUE(calc.Compile("pushvar torque|pushvar speed|pushvar torque|popvar readonly|popvar speed|popvar speed",
                             &variables));
    std::vector<uint32_t> read;
    EXPECT_EQ(calc.CollectReadVariables(read), 2);
    EXPECT_EQ(read, (std::vector<uint32_t>{1, 0}));
    // The list already holds speed (0), so only readonly (2) is appended and the count is 1. The
    // return value counts new entries, not the length of the list, and each index is listed once
    // in order of first use.
    std::vector<uint32_t> written = {0};
    EXPECT_EQ(calc.CollectWrittenVariables(written), 1);
    EXPECT_EQ(written, (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(calc.CollectReadVariables(read), 0);
}

TEST(RPNCalc, Dump)
{
    TestVariables variables;
    lm::RPNCalc calc;
    ASSERT_TRUE(calc.Compile("push 2.5|pushreg 3|pushvar speed|pushvar other|sqrt|errorvalue -1e+20", &variables));
    char buffer[256];
    ASSERT_TRUE(calc.Dump(buffer, sizeof buffer, &variables, "; "));
    // The separator follows each instruction, the last one too. Index 77 has no name and is listed
    // as "?".
    EXPECT_STREQ(buffer, "push 2.5; pushreg 3; pushvar speed; pushvar ?; sqrt; errorvalue -1e+20; ");

    // Room for five characters and the terminator. Cutting the text off is not an error, so Dump
    // still returns true.
    char small[6];
    ASSERT_TRUE(calc.Dump(small, sizeof small, &variables, "|"));
    EXPECT_STREQ(small, "push ");

    EXPECT_FALSE(calc.Dump(nullptr, 10, &variables, "|"));
    EXPECT_FALSE(calc.Dump(buffer, 0, &variables, "|"));
    EXPECT_FALSE(calc.Dump(buffer, sizeof buffer, &variables, nullptr));

    lm::RPNCalc empty;
    ASSERT_TRUE(empty.Dump(buffer, sizeof buffer, nullptr, "|"));
    EXPECT_STREQ(buffer, "");
}

// Formulas are stored in files: numbers are read and listed in C notation,
// whatever the user's locale.
TEST(RPNCalc, NumbersIgnoreTheUsersLocale)
{
    // German numbers use a decimal comma. Only the numeric category is replaced, and uselocale
    // switches only the calling thread.
    const locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (!german)
        FAIL() << "de_DE.UTF-8 is not installed (the install step provides it)";
    const locale_t previous = uselocale(german);
    lm::RPNCalc calc;
    EXPECT_TRUE(calc.Compile("push 2.5|push 2|*", nullptr));
    EXPECT_EQ(calc.Evaluate(nullptr, nullptr), 5);
    char buffer[64];
    ASSERT_TRUE(calc.Dump(buffer, sizeof buffer, nullptr, "|"));
    EXPECT_STREQ(buffer, "push 2.5|push 2|*|");
    lm::RPNCalc comma;
    // Also under the German locale the number ends at the comma, and ",5" is left over as a syntax
    // error.
    EXPECT_FALSE(comma.Compile("push 2,5", nullptr));
    // The previous locale goes back first, because a locale must not be freed while the thread
    // still uses it.
    uselocale(previous);
    freelocale(german);
}

} // namespace
