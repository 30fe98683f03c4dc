// Sequences of steps for the explorer: the steps a user and the world take,
// written as one line ("enable,start,link-lost:3,error-reset,exit"), made from
// a seed, and shrunk to a shortest one that still breaks the same rule.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace explorer {

// One step: its name and, for steps that take one, a whole number (seconds,
// a set point).
struct Step {
    std::string name;
    int argument = -1; // -1: none

    bool operator==(const Step& other) const { return name == other.name && argument == other.argument; }
};
using Sequence = std::vector<Step>;

// "name" or "name:argument", joined by commas.
std::string LineOf(const Sequence& sequence);
// The sequence a line names; nothing when a step is not "name" or "name:number".
std::optional<Sequence> ParseLine(const std::string& line);

// What a generator may choose: a step's name, how often it is chosen against
// the others, and the range of its argument (none when lo > hi).
struct StepChoice {
    const char* name;
    int weight;
    int argumentLo = 0;
    int argumentHi = -1;
};

// A sequence of length steps (the last one chosen among the endings) from the seed.
Sequence Generate(uint64_t seed, size_t length, const std::vector<StepChoice>& steps,
                  const std::vector<StepChoice>& endings);
// The length of the seed's sequence: 3 to 30.
size_t LengthOf(uint64_t seed);

// What broke: the rule's number (1-7), the step it broke at, in words.
struct Violation {
    int invariant = 0;
    size_t step = 0;
    std::string text;
};

// Drops steps (halves, quarters, ... single steps) and lowers arguments while
// the sequence still breaks the same rule; the shortest sequence found.
Sequence Shrink(const Sequence& failing, int invariant,
                const std::function<std::optional<Violation>(const Sequence&)>& run);

} // namespace explorer
