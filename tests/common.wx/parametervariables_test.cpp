/*
 * Checks the link between a formula calculator and the properties of a parameter vector. A
 * variable name carries an object id and a property key; registering it yields an index, and reads
 * and writes then go through that index. Compiling a program registers its names, so the same
 * variables object has to serve both compiling and evaluating. Objects are looked up only when a
 * value is read or written.
 */
#include "common.wx/lmxparametervariables.h"

#include <gtest/gtest.h>

namespace {

using lm::Variant;
using lmx::ParameterObjectRPNCalcVar;
using lmx::ParameterObjectVector;
using lmx::PropertyMap;

TEST(ParameterVariables, NamesGiveIdAndKey)
{
    ParameterObjectVector vector;
    ParameterObjectRPNCalcVar variables(vector);
    // Numbers follow C notation: 131160 is 0x20058 in decimal, "010" is octal 8 and "09" is
    // refused. Only the first colon splits, so "0X1f:a:b" has the key "a:b". Without a colon the
    // key is "value"; with nothing after the colon it is empty.
    const struct {
        const char* name;
        int32_t index; // -1: refused
        lmx::ParameterId id;
        const wchar_t* key;
    } cases[] = {
        {"0x20058", 0, 0x20058, L"value"},
        {"131160:limit_hi", 1, 0x20058, L"limit_hi"},
        {"12:", 2, 12, L""},
        {"010", 3, 8, L"value"},
        {"0X1f:a:b", 4, 0x1F, L"a:b"},
        {" +7:phys slop", 5, 7, L"phys slop"},
        {"0x20058", 6, 0x20058, L"value"}, // registered again
        {"speed", -1, 0, L""},
        {"", -1, 0, L""},
        {"12x:value", -1, 0, L""},
        {"4294967296", -1, 0, L""},
        {"09", -1, 0, L""},
        {"4294967295:\xC3\xA4", 7, 0xFFFFFFFF, L"\x00E4"},
        // The document writes the ids of its formulas with "#".
        {"#20010", 8, 0x20010, L"value"},
        {"#9000a:limit_lo", 9, 0x9000A, L"limit_lo"},
        {"#", -1, 0, L""},
        {"#20g10", -1, 0, L""},
    };
    // Indexes are handed out in order, so the rows cannot be rearranged freely. A refused name
    // uses none up: after five refusals the next good name gets 7. A repeated name gets a new
    // index.
    for (const auto& c : cases) {
        EXPECT_EQ(variables.GetVariableIndex(c.name), c.index) << c.name;
        if (c.index >= 0) {
            EXPECT_EQ(variables.GetVariableId(static_cast<uint32_t>(c.index)), c.id) << c.name;
            EXPECT_EQ(variables.GetVariableKey(static_cast<uint32_t>(c.index)), c.key) << c.name;
        }
    }
    EXPECT_EQ(variables.GetVariableId(99), 0u);
    EXPECT_EQ(variables.GetVariableKey(99), wxString());
}

TEST(ParameterVariables, ProgramsReadAndWriteProperties)
{
    ParameterObjectVector vector;
    vector.CreateAndSetProperty(0x20058, wxT("value"), Variant(2.5), PropertyMap::SetMode::AssignOrCreate, nullptr);
    vector.SetProperty(0x20058, wxT("limit_hi"), Variant(int32_t(10)), PropertyMap::SetMode::AssignOrCreate, nullptr);
    // The target object must exist before the program runs, because writing a variable does not
    // create one.
    vector.Create(0x20059, nullptr);
    ParameterObjectRPNCalcVar variables(vector);

    lm::RPNCalc calc;
    ASSERT_TRUE(calc.Compile("pushvar 0x20058|pushvar 131160:limit_hi|*|pushvar 0x20058|+|popvar 0x20059:result|"
                             "pushvar 0x20059:result",
                             &variables));
    // 2.5 * 10 + 2.5 = 27.5. popvar takes the result off the stack and stores it, and the last
    // pushvar reads it back as the value of the program.
    EXPECT_DOUBLE_EQ(calc.Evaluate(&variables, nullptr), 27.5);
    EXPECT_EQ(vector.GetPropertyDouble(0x20059, wxT("result"), 0), 27.5);
    EXPECT_EQ(vector.GetProperties(0x20059).GetType(wxT("result")), Variant::kDouble);
    // The same name twice: two indexes reading the same property.
    EXPECT_EQ(variables.GetVariableId(0), variables.GetVariableId(2));
    EXPECT_EQ(variables.GetVariable(0), variables.GetVariable(2));

    EXPECT_EQ(variables.GetVariable(99), 0.0L);
    EXPECT_FALSE(variables.SetVariable(99, 1.0));
    // Both names get an index although nothing stands behind them. The failure shows only on use:
    // reading gives 0, writing gives false.
    const int32_t missingObject = variables.GetVariableIndex("0x30000");
    const int32_t missingKey = variables.GetVariableIndex("0x20058:nothing");
    EXPECT_EQ(variables.GetVariable(static_cast<uint32_t>(missingObject)), 0.0L);
    EXPECT_EQ(variables.GetVariable(static_cast<uint32_t>(missingKey)), 0.0L);
    EXPECT_FALSE(variables.SetVariable(static_cast<uint32_t>(missingObject), 1.0));
    EXPECT_FALSE(vector.Exists(0x30000));
    // A long property refuses the double under AssignOrCreate.
    const int32_t limit = variables.GetVariableIndex("0x20058:limit_hi");
    EXPECT_FALSE(variables.SetVariable(static_cast<uint32_t>(limit), 3.0));
}

} // namespace
