// A calculator for small programs in reverse Polish notation over doubles:
// tokens separated by "|", such as "pushreg 0|push 2.5|*|spline 3". A program
// is compiled once into instructions and evaluated as often as needed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace lm {

class SplineArray;

// Resolves a program's variables by name; the defaults answer for a calculator
// without variables.
class RPNCalcVar {
public:
    virtual ~RPNCalcVar() = default;
    // The index stored in the instruction for a variable name.
    virtual int32_t GetVariableIndex(const char* name);
    virtual long double GetVariable(uint32_t index);
    virtual bool SetVariable(uint32_t index, double value);
    // Writes the variable's name into buffer (size bytes with the terminator).
    virtual bool GetVariableName(uint32_t index, char* buffer, uint32_t size);
};

class RPNCalc {
public:
    static constexpr int kRegisterCount = 32;
    // Longest variable name, without the terminator; a longer name is a syntax error.
    static constexpr size_t kMaxVariableNameLength = 255;

    enum class ArgumentKind { None, Number, Unsigned, Variable };

    struct Operator {
        const char* name;
        int32_t opcode;
        ArgumentKind argument;
    };
    // Searched in this order: a longer name comes before a name it starts with.
    static const Operator Operators[29];

    struct Instruction {
        int32_t opcode;
        uint32_t argument; // register, variable or spline index
        double value;      // the number of "push" and "errorvalue"
    };

    RPNCalc();
    ~RPNCalc();
    RPNCalc(const RPNCalc&) = delete;
    RPNCalc& operator=(const RPNCalc&) = delete;

    // Appends the instructions of program; false on a syntax error, with error
    // position and token set (instructions before the error stay).
    bool Compile(const char* program, RPNCalcVar* provider);
    // The top of the stack at the end; the error value (0 unless the program
    // set another) when an instruction fails or the stack ends empty.
    double Evaluate(RPNCalcVar* provider, SplineArray* splines);

    bool SetInput(double value);
    double GetRegister(int32_t index, double defaultValue) const;
    bool IsEmpty() const;
    void Clear();
    // 1-based character within the failing token, and 1-based token number.
    int GetErrorPosition() const;
    int GetErrorToken() const;

    // Append the indexes of "pushvar" (resp. "popvar") instructions not yet in
    // the list, in program order; return how many were appended.
    int CollectReadVariables(std::vector<uint32_t>& list) const;
    int CollectWrittenVariables(std::vector<uint32_t>& list) const;

    // Lists the program, each instruction followed by separator; cut to the buffer.
    bool Dump(char* buffer, uint32_t size, RPNCalcVar* provider, const char* separator) const;

    const std::vector<Instruction>& GetProgram() const;

    class Stack;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace lm
