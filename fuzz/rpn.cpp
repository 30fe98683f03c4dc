// Compiles arbitrary bytes as a calculator program, evaluates it with variables
// and splines, and lists it: nothing may crash, hang or read out of bounds.
#include "core/lmrpncalc.h"
#include "core/lmspline.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Knows a few names and answers every index, so that reads and writes run.
class FuzzVariables : public lm::RPNCalcVar {
public:
    int32_t GetVariableIndex(const char* name) override { return static_cast<int32_t>(std::string(name).size()); }
    long double GetVariable(uint32_t index) override { return index < 8 ? m_values[index] : index * 0.5L; }
    bool SetVariable(uint32_t index, double value) override
    {
        if (index >= 8)
            return false;
        m_values[index] = value;
        return true;
    }
    bool GetVariableName(uint32_t index, char* buffer, uint32_t size) override
    {
        return std::snprintf(buffer, size, "v%u", index) > 0;
    }

private:
    double m_values[8] = {};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static lm::SplineArray splines;
    static const bool filled = splines.SetPoints(0, L"0;0|10;100|20;150") && splines.SetPoints(1, L"5;5");
    (void)filled;
    const std::string program(reinterpret_cast<const char*>(data), size);
    FuzzVariables variables;
    lm::RPNCalc calc;
    calc.Compile(program.c_str(), &variables);
    calc.SetInput(1.5);
    calc.Evaluate(&variables, &splines);
    calc.Evaluate(&variables, nullptr);
    std::vector<uint32_t> read;
    std::vector<uint32_t> written;
    calc.CollectReadVariables(read);
    calc.CollectWrittenVariables(written);
    char listing[512];
    calc.Dump(listing, sizeof listing, &variables, "|");
    return 0;
}
