/*
 * Turns the text of one fault into a FaultRule. The text is split at commas: the first part names
 * the fault and its value, and the later parts narrow down the requests or set how often it
 * applies. One part that cannot be read discards the whole rule, so the helpers may leave it half
 * filled when they return false.
 */
#include "tools/fakedrive/faults.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace fakedrive {

bool FaultMatch::operator==(const FaultMatch& other) const
{
    return operation == other.operation && table == other.table && index == other.index &&
           selector == other.selector && command == other.command && flash == other.flash && bootMode == other.bootMode;
}

namespace {

struct KindName {
    const char* name;
    Fault kind;
    // Whether "=VALUE" must follow the name; a kind without a value does not accept one.
    bool takesValue;
};

// The faults a tester names; "garbled" is a reply whose checksum does not add up.
const KindName kKindNames[] = {
    {"lost", Fault::NoReply, false},      {"garbled", Fault::BadChecksum, false},
    {"refuse", Fault::DeviceError, true}, {"late", Fault::LateReply, true},
    {"silence", Fault::Silence, true},    {"close", Fault::PeerClose, false},
};

// Base 0 lets the prefix choose the notation, so 0x1F reads as 31.
std::optional<int> ParseNumber(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 0);
    // A rest after the digits, as in "20ms", fails, and the upper bound makes the cast to int
    // lossless.
    if (errno != 0 || *end != '\0' || number < 0 || number > 0x7FFFFFFF)
        return std::nullopt;
    return static_cast<int>(number);
}

// Empty text gives no parts and a separator at the very end adds none, but two in a row give an
// empty part, which ParseSelection refuses.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

bool ParseKind(const std::string& part, FaultSetting& fault)
{
    const size_t equals = part.find('=');
    // Without an equals sign the position is npos, and substr then takes the whole part.
    const std::string name = part.substr(0, equals);
    for (const KindName& known : kKindNames) {
        if (name != known.name)
            continue;
        // Refuses both "lost=1" and a bare "late".
        if (known.takesValue != (equals != std::string::npos))
            return false;
        fault.kind = known.kind;
        if (!known.takesValue)
            return true;
        const std::optional<int> value = ParseNumber(part.substr(equals + 1));
        fault.value = value.value_or(0);
        // A device error code has to fit one byte and not be 0, so refuse=256 fails; the other
        // values may be as large as ParseNumber allows.
        return value.has_value() && (known.kind != Fault::DeviceError || (*value > 0 && *value <= 0xFF));
    }
    return false;
}

std::optional<FaultMatch::Operation> ParseOperation(const std::string& text)
{
    if (text == "read")
        return FaultMatch::Operation::Read;
    if (text == "write")
        return FaultMatch::Operation::Write;
    if (text == "page")
        return FaultMatch::Operation::Page;
    return std::nullopt;
}

// Stores one KEY=VALUE part in the rule; a key given twice keeps the later value.
bool ParseSelection(const std::string& part, FaultRule& rule)
{
    const size_t equals = part.find('=');
    if (equals == std::string::npos)
        return false;
    const std::string key = part.substr(0, equals);
    const std::string text = part.substr(equals + 1);
    if (key == "op") {
        const std::optional<FaultMatch::Operation> operation = ParseOperation(text);
        rule.match.operation = operation.value_or(FaultMatch::Operation::Any);
        return operation.has_value();
    }
    const std::optional<int> number = ParseNumber(text);
    if (!number)
        return false;
    // The range is part of each test, so a known key with a number too large, such as command=256,
    // drops through to the final refusal.
    if (key == "table" && *number <= 0xFFFF)
        rule.match.table = *number;
    else if (key == "index" && *number <= 0xFFFF)
        rule.match.index = *number;
    else if (key == "command" && *number <= 0xFF)
        rule.match.command = *number;
    else if (key == "count" && *number > 0)
        rule.fault.count = *number;
    else if (key == "skip")
        rule.skip = *number;
    else
        return false;
    return true;
}

} // namespace

std::optional<FaultRule> ParseFaultRule(const std::string& text)
{
    const std::vector<std::string> parts = Split(text, ',');
    FaultRule rule;
    // The test for emptiness has to come first, because front() needs an element.
    if (parts.empty() || !ParseKind(parts.front(), rule.fault))
        return std::nullopt;
    for (size_t i = 1; i < parts.size(); ++i) {
        if (!ParseSelection(parts[i], rule))
            return std::nullopt;
    }
    return rule;
}

} // namespace fakedrive
