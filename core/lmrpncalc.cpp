/*
 * Compiles text programs in postfix notation into a list of instructions and evaluates them on a
 * stack of doubles. Compile splits the text at the separator, finds the operator in a table, reads
 * its argument and appends an Instruction; Evaluate passes the instructions in order to Impl::Run
 * with a fresh stack. The registers live in Impl and outlast an evaluation, so SetInput has to be
 * called before Evaluate to hand a value to the program. Compile adds to the existing program, so
 * Clear must come first when a program is to be replaced. Variables are reached by index through
 * an RPNCalcVar provider.
 */
#include "core/lmrpncalc.h"

#include "core/lmclocale.h"
#include "core/lmspline.h"
#include "core/lmtolerance.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <strings.h>

namespace lm {

namespace {

constexpr char kSeparator = '|';
// Stands for a failed calculation. It goes onto the stack like any other value, so the program
// runs on instead of ending.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Divisors this close to zero give NaN: float resolution, smallest normal float.
constexpr double kDivisorRelTolerance = 1.1920928955078125e-7;
constexpr double kDivisorAbsTolerance = 1.1754943508222875e-38;

// The table and Run are tied together by these values, not by position: the table is in a
// different order.
enum Opcode : int32_t {
    OpClearStack = 0,
    OpAbs = 1,
    OpAdd = 2,
    OpCall = 3,
    OpCos = 4,
    OpDiv = 5,
    OpErrorValue = 6,
    OpExp = 7,
    OpInv = 8,
    OpLog = 9,
    OpLn = 10,
    OpMul = 11,
    OpPop = 12,
    OpPopReg = 13,
    OpPopVar = 14,
    OpPow = 15,
    OpPush = 16,
    OpPushVar = 17,
    OpPushReg = 18,
    OpPi = 19,
    OpE = 20,
    OpRet = 21,
    OpSub = 22,
    OpSin = 23,
    OpSqr = 24,
    OpSqrt = 25,
    OpSwap = 26,
    OpTan = 27,
    OpSpline = 28,
};

bool IsBlank(char ch)
{
    // The cast matters because isspace is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    return std::isspace(static_cast<unsigned char>(ch)) != 0;
}

const char* SkipBlanks(const char* p)
{
    while (*p != '\0' && IsBlank(*p))
        ++p;
    return p;
}

// The result of a C library function, or NaN when it reported a domain or range error.
double Checked(double (*function)(double), double x)
{
    // Library functions set errno on failure but do not reset it on success, so an old value would
    // turn a good result into NaN. A logarithm of -1 is a domain error, and exp(1000) is a range
    // error.
    errno = 0;
    const double result = function(x);
    return errno != 0 ? kNaN : result;
}

double CheckedPow(double base, double exponent)
{
    errno = 0;
    const double result = std::pow(base, exponent);
    return errno != 0 ? kNaN : result;
}

// Shared by division and inversion so that both reject the same divisors.
bool NearlyZeroDivisor(double x)
{
    return AlmostZero(x, kDivisorRelTolerance, kDivisorAbsTolerance);
}

// These wrappers pin the double version of each overloaded std function, which gives Checked a
// plain function pointer.
double Cos(double x) { return std::cos(x); }
double Sin(double x) { return std::sin(x); }
double Tan(double x) { return std::tan(x); }
double Exp(double x) { return std::exp(x); }
double Log10(double x) { return std::log10(x); }
double Ln(double x) { return std::log(x); }
double Sqrt(double x) { return std::sqrt(x); }

// Compares only as many characters as the operator's name has, ignoring case, and takes the first
// hit. What follows the name is left to Compile, so "push5" is found as "push" with 5 still to be
// read.
const RPNCalc::Operator* FindOperatorByName(const char* p)
{
    for (const RPNCalc::Operator& op : RPNCalc::Operators)
        if (strncasecmp(p, op.name, std::strlen(op.name)) == 0)
            return &op;
    return nullptr;
}

const RPNCalc::Operator* FindOperatorByOpcode(int32_t opcode)
{
    for (const RPNCalc::Operator& op : RPNCalc::Operators)
        if (op.opcode == opcode)
            return &op;
    return nullptr;
}

// The C library's decimal conversion as a 32-bit unsigned long would give it:
// values beyond 32 bits saturate.
uint32_t ReadUnsigned(const char*& p)
{
    char* end = nullptr;
    // Without digits strtoull returns 0 and sets end to p, so a missing argument counts as 0 and
    // the position does not move.
    const unsigned long long value = std::strtoull(p, &end, 10);
    p = end;
    return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                         : static_cast<uint32_t>(value);
}

double ReadNumber(const char*& p)
{
    char* end = nullptr;
    // strtod follows the LC_NUMERIC locale, so the caller must have the C locale in force;
    // otherwise "1.5" could stop at the point.
    const double value = std::strtod(p, &end);
    p = end;
    return value;
}

RPNCalcVar& ProviderOrDefault(RPNCalcVar* provider)
{
    // One shared provider with the default methods below stands in for null, so callers need no
    // null checks of their own.
    static RPNCalcVar none;
    return provider ? *provider : none;
}

} // namespace

// --- Variable provider defaults ---------------------------------------------------------

int32_t RPNCalcVar::GetVariableIndex(const char*)
{
    // Without a real provider every variable name compiles to index 0, and reading it gives 0.
    return 0;
}

long double RPNCalcVar::GetVariable(uint32_t)
{
    return 0;
}

bool RPNCalcVar::SetVariable(uint32_t, double)
{
    // Refusing the write makes "popvar" end the evaluation.
    return false;
}

bool RPNCalcVar::GetVariableName(uint32_t, char*, uint32_t)
{
    return false;
}

// --- Operator table -------------------------------------------------------------------------

using Kind = RPNCalc::ArgumentKind;

// The order matters because the search accepts the first name that is a prefix of the text.
// "popreg" and "popvar" must precede "pop", "errorvalue" and "exp" must precede "e", and "sqrt"
// must precede "sqr"; otherwise "sqrt" would be read as "sqr" followed by a stray "t". A new
// operator also needs a case in Run, or it ends the evaluation.
const RPNCalc::Operator RPNCalc::Operators[29] = {
    {"clearstack", OpClearStack, Kind::None}, {"abs", OpAbs, Kind::None},
    {"+", OpAdd, Kind::None},                 {"call", OpCall, Kind::Unsigned},
    {"cos", OpCos, Kind::None},               {"/", OpDiv, Kind::None},
    {"errorvalue", OpErrorValue, Kind::Number}, {"exp", OpExp, Kind::None},
    {"inv", OpInv, Kind::None},               {"log", OpLog, Kind::None},
    {"ln", OpLn, Kind::None},                 {"*", OpMul, Kind::None},
    {"popreg", OpPopReg, Kind::Unsigned},     {"popvar", OpPopVar, Kind::Variable},
    {"pop", OpPop, Kind::None},               {"pow", OpPow, Kind::None},
    {"pushvar", OpPushVar, Kind::Variable},   {"pushreg", OpPushReg, Kind::Unsigned},
    {"push", OpPush, Kind::Number},           {"pi", OpPi, Kind::None},
    {"e", OpE, Kind::None},                   {"ret", OpRet, Kind::None},
    {"-", OpSub, Kind::None},                 {"sin", OpSin, Kind::None},
    {"sqrt", OpSqrt, Kind::None},             {"sqr", OpSqr, Kind::None},
    {"swap", OpSwap, Kind::None},             {"tan", OpTan, Kind::None},
    {"spline", OpSpline, Kind::Unsigned},
};

// --- Value stack -----------------------------------------------------------------------------

// The values of one evaluation, top at the end. Every operation that needs more
// values than the stack holds changes nothing and returns false.
class RPNCalc::Stack {
public:
    double Top() const { return m_values.empty() ? kNaN : m_values.back(); }
    bool Empty() const { return m_values.empty(); }
    void Clear() { m_values.clear(); }
    void Push(double x) { m_values.push_back(x); }
    bool SetTop(double x)
    {
        // An empty stack receives the value but still reports false. Run tests Empty before it
        // calls this.
        if (m_values.empty()) {
            m_values.push_back(x);
            return false;
        }
        m_values.back() = x;
        return true;
    }
    bool Pop()
    {
        if (m_values.empty())
            return false;
        m_values.pop_back();
        return true;
    }

    // Replaces the top by f(top).
    template <typename F>
    bool Unary(F f)
    {
        if (m_values.empty())
            return false;
        m_values.back() = f(m_values.back());
        return true;
    }
    // Pops a, then b, and pushes f(b, a).
    template <typename F>
    bool Binary(F f)
    {
        if (m_values.size() < 2)
            return false;
        // The top is the right-hand operand: after pushing 7 and then 2, a is 2 and b is 7, so
        // subtraction gives 5. It is copied before pop_back removes it, and the result then
        // overwrites b.
        const double a = m_values.back();
        m_values.pop_back();
        m_values.back() = f(m_values.back(), a);
        return true;
    }
    bool Swap()
    {
        if (m_values.size() < 2)
            return false;
        std::swap(m_values[m_values.size() - 1], m_values[m_values.size() - 2]);
        return true;
    }

private:
    std::vector<double> m_values;
};

// --- Calculator ---------------------------------------------------------------------------------

struct RPNCalc::Impl {
    // Position and token count from 1; both are 0 until a Compile fails, and a later success does
    // not reset them.
    int errorPosition = 0;
    int errorToken = 0;
    std::vector<Instruction> program;
    // Kept between evaluations and untouched by Clear, so a program can leave values for its next
    // run or for GetRegister.
    double registers[kRegisterCount] = {};

    // Returns false to end the evaluation, for instance when the stack holds too few values.
    bool Run(const Instruction& instruction, Stack& stack, double& errorValue, RPNCalcVar& provider,
             SplineArray* splines);
    // The constant false lets Compile record the error and return in one statement.
    bool SetError(int token, int position)
    {
        errorToken = token;
        errorPosition = position;
        return false;
    }
};

RPNCalc::RPNCalc() : m_impl(std::make_unique<Impl>()) {}

RPNCalc::~RPNCalc() = default;

// Instructions compiled before an error stay in the program. Error positions count from the
// character after the last separator, leading blanks included.
bool RPNCalc::Compile(const char* program, RPNCalcVar* provider)
{
    if (!m_impl)
        return false;
    if (!program)
        return m_impl->SetError(1, 1);
    // Programs come from files: numbers are C notation, whatever the user's locale.
    ScopedCLocale cLocale(LC_NUMERIC);
    int token = 1;
    const char* tokenStart = program;
    const char* p = program;
    for (;;) {
        p = SkipBlanks(p);
        // Reached for an empty program and after a trailing separator; both are valid.
        if (*p == '\0')
            return true;
        // A semicolon starts a comment only at the beginning of a token. After a complete
        // operator, as in "pi ; note", it is an error.
        if (*p == ';') {
            // A comment runs to the next separator.
            const char* next = std::strchr(p, kSeparator);
            if (!next)
                return true;
            p = next;
        } else if (*p != kSeparator) {
            // An empty token skips this branch but is still counted, so in "push 1||+" the plus
            // sign is token 3.
            if (const Operator* op = FindOperatorByName(p)) {
                p = SkipBlanks(p + std::strlen(op->name));
                Instruction instruction{op->opcode, 0, 0.0};
                switch (op->argument) {
                case ArgumentKind::None:
                    break;
                case ArgumentKind::Unsigned:
                    instruction.argument = ReadUnsigned(p);
                    break;
                case ArgumentKind::Number:
                    instruction.value = ReadNumber(p);
                    break;
                case ArgumentKind::Variable: {
                    // A variable name runs to the next separator and may contain blanks; only
                    // those at its end are trimmed.
                    const char* end = std::strchr(p, kSeparator);
                    if (!end)
                        end = p + std::strlen(p);
                    while (end > p && IsBlank(end[-1]))
                        --end;
                    // The limit matches the name buffer in Dump. The reported position is that of
                    // the first character too many.
                    if (static_cast<size_t>(end - p) > kMaxVariableNameLength)
                        return m_impl->SetError(token, 1 + static_cast<int>(p + kMaxVariableNameLength - tokenStart));
                    const std::string name(p, end);
                    // The name is resolved now and only the index is stored, so Evaluate needs a
                    // provider that uses the same numbering. A negative index wraps: -1 becomes
                    // 4294967295.
                    instruction.argument =
                        static_cast<uint32_t>(ProviderOrDefault(provider).GetVariableIndex(name.c_str()));
                    p = end;
                    break;
                }
                }
                m_impl->program.push_back(instruction);
            }
            p = SkipBlanks(p);
            if (*p == '\0')
                return true;
            // Catches leftovers after an argument as well as unknown operators, for which p has
            // not moved. In "push 1 2" the second number is reported at position 8.
            if (*p != kSeparator)
                return m_impl->SetError(token, 1 + static_cast<int>(p - tokenStart));
        }
        // Every path that gets here has p on a separator.
        ++p;
        ++token;
        tokenStart = p;
    }
}

bool RPNCalc::Impl::Run(const Instruction& instruction, Stack& stack, double& errorValue, RPNCalcVar& provider,
                        SplineArray* splines)
{
    const uint32_t argument = instruction.argument;
    switch (instruction.opcode) {
    case OpClearStack:
        stack.Clear();
        return true;
    case OpAbs:
        return stack.Unary([](double x) { return std::fabs(x); });
    case OpAdd:
        return stack.Binary([](double b, double a) { return b + a; });
    case OpSub:
        return stack.Binary([](double b, double a) { return b - a; });
    case OpMul:
        return stack.Binary([](double b, double a) { return b * a; });
    case OpDiv:
        return stack.Binary([](double b, double a) { return NearlyZeroDivisor(a) ? kNaN : b / a; });
    case OpPow:
        // The lower value is the base: pushing 2 and then 10 gives 1024.
        return stack.Binary(CheckedPow);
    case OpInv:
        return stack.Unary([](double x) { return NearlyZeroDivisor(x) ? kNaN : 1 / x; });
    case OpSqr:
        return stack.Unary([](double x) { return x * x; });
    case OpCos:
        return stack.Unary([](double x) { return Checked(Cos, x); });
    case OpSin:
        return stack.Unary([](double x) { return Checked(Sin, x); });
    case OpTan:
        return stack.Unary([](double x) { return Checked(Tan, x); });
    case OpExp:
        return stack.Unary([](double x) { return Checked(Exp, x); });
    case OpLog:
        return stack.Unary([](double x) { return Checked(Log10, x); });
    case OpLn:
        return stack.Unary([](double x) { return Checked(Ln, x); });
    case OpSqrt:
        return stack.Unary([](double x) { return Checked(Sqrt, x); });
    case OpSwap:
        return stack.Swap();
    case OpPop:
        return stack.Pop();
    case OpErrorValue:
        // Applies from here on, so a failure further up in the program still yields the earlier
        // error value, initially 0. The stack is not touched.
        errorValue = instruction.value;
        return true;
    case OpPush:
        stack.Push(instruction.value);
        return true;
    case OpPi:
        stack.Push(3.141592653589793);
        return true;
    case OpE:
        stack.Push(2.718281828459045);
        return true;
    case OpPushReg:
        // Register numbers come straight from the program text and are not checked by Compile.
        if (argument >= kRegisterCount)
            return false;
        stack.Push(registers[argument]);
        return true;
    case OpPopReg:
        if (argument >= kRegisterCount)
            return false;
        // With an empty stack the register receives NaN before Pop fails and ends the evaluation.
        registers[argument] = stack.Top();
        return stack.Pop();
    case OpPushVar:
        // Providers deliver long double; the stack keeps only double precision.
        stack.Push(static_cast<double>(provider.GetVariable(argument)));
        return true;
    case OpPopVar:
        // The value is popped only after the provider has accepted it; a refusal ends the
        // evaluation.
        return provider.SetVariable(argument, stack.Top()) && stack.Pop();
    case OpSpline:
        // Splines are optional for the caller, so a program that uses one without them ends with
        // the error value. The argument selects the spline, and its result replaces the top.
        if (!splines || stack.Empty() || argument >= SplineArray::kCount)
            return false;
        return stack.SetTop(splines->Evaluate(argument, stack.Top(), 0));
    default: // "call", "ret" and anything outside the table end the evaluation
        return false;
    }
}

double RPNCalc::Evaluate(RPNCalcVar* provider, SplineArray* splines)
{
    if (!m_impl)
        return kNaN;
    double errorValue = 0;
    Stack stack;
    // The first instruction that returns false decides the result: the error value is returned,
    // whatever the stack holds.
    for (const Instruction& instruction : m_impl->program)
        if (!m_impl->Run(instruction, stack, errorValue, ProviderOrDefault(provider), splines))
            return errorValue;
    // A program that runs to its end returns the top value and ignores any below it. An empty
    // stack gives the error value.
    return stack.Empty() ? errorValue : stack.Top();
}

bool RPNCalc::SetInput(double value)
{
    if (!m_impl)
        return false;
    // Programs read the input with "pushreg 0". It stays until the next SetInput or until a
    // "popreg 0" overwrites it.
    m_impl->registers[0] = value;
    return true;
}

double RPNCalc::GetRegister(int32_t index, double defaultValue) const
{
    // The index is signed here, so negative values need their own test.
    if (!m_impl || index < 0 || index >= kRegisterCount)
        return defaultValue;
    return m_impl->registers[index];
}

bool RPNCalc::IsEmpty() const
{
    // Also true after compiling text that holds only comments, since those produce no
    // instructions.
    return !m_impl || m_impl->program.empty();
}

void RPNCalc::Clear()
{
    // Only the instructions go; registers and the last error remain.
    if (m_impl)
        m_impl->program.clear();
}

int RPNCalc::GetErrorPosition() const
{
    return m_impl ? m_impl->errorPosition : 1;
}

int RPNCalc::GetErrorToken() const
{
    return m_impl ? m_impl->errorToken : 1;
}

namespace {

int CollectArguments(const std::vector<RPNCalc::Instruction>& program, int32_t opcode, std::vector<uint32_t>& list)
{
    int appended = 0;
    for (const RPNCalc::Instruction& instruction : program) {
        if (instruction.opcode != opcode)
            continue;
        // Entries already in the list are neither repeated nor counted, so one list can gather the
        // variables of several calculators. With 5 in the list, a program using 3, 5 and 3 appends
        // only 3 and returns 1.
        if (std::find(list.begin(), list.end(), instruction.argument) == list.end()) {
            list.push_back(instruction.argument);
            ++appended;
        }
    }
    return appended;
}

std::string Formatted(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

int RPNCalc::CollectReadVariables(std::vector<uint32_t>& list) const
{
    return m_impl ? CollectArguments(m_impl->program, OpPushVar, list) : 0;
}

int RPNCalc::CollectWrittenVariables(std::vector<uint32_t>& list) const
{
    return m_impl ? CollectArguments(m_impl->program, OpPopVar, list) : 0;
}

// Writes one entry per instruction, with the separator after the last one too: "push 7|push 2|-|"
// for the separator "|".
bool RPNCalc::Dump(char* buffer, uint32_t size, RPNCalcVar* provider, const char* separator) const
{
    if (!buffer || size == 0 || !separator)
        return false;
    std::string listing;
    if (m_impl) {
        // The listing reads like a program: numbers in C notation.
        ScopedCLocale cLocale(LC_NUMERIC);
        for (const Instruction& instruction : m_impl->program) {
            // An opcode without a table entry is listed as "?" and gets no argument.
            const Operator* op = FindOperatorByOpcode(instruction.opcode);
            listing += op ? op->name : "?";
            switch (op ? op->argument : ArgumentKind::None) {
            case ArgumentKind::None:
                break;
            case ArgumentKind::Number:
                // %g keeps six significant digits, so 3.14159265 is listed as 3.14159.
                listing += Formatted(" %g", instruction.value);
                break;
            case ArgumentKind::Unsigned:
                listing += " " + std::to_string(instruction.argument);
                break;
            case ArgumentKind::Variable: {
                char name[kMaxVariableNameLength + 1] = {};
                if (ProviderOrDefault(provider).GetVariableName(instruction.argument, name, sizeof name)) {
                    // Ends the name even if the provider filled the whole buffer without a
                    // terminator.
                    name[kMaxVariableNameLength] = '\0';
                    listing += std::string(" ") + name;
                } else {
                    listing += " ?";
                }
                break;
            }
            }
            listing += separator;
        }
    }
    // A listing that does not fit is cut, leaving room for the terminator, and the result is still
    // true. With size 5, "push 7|" becomes "push".
    const size_t copied = std::min<size_t>(listing.size(), size - 1);
    std::memcpy(buffer, listing.data(), copied);
    buffer[copied] = '\0';
    return true;
}

const std::vector<RPNCalc::Instruction>& RPNCalc::GetProgram() const
{
    // A static empty list gives the returned reference something to refer to when there is no
    // Impl. Otherwise the reference is to the live program, which Compile and Clear change.
    static const std::vector<Instruction> none;
    return m_impl ? m_impl->program : none;
}

} // namespace lm
