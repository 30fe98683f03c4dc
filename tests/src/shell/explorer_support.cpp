#include "tests/src/shell/explorer_support.h"

#include <random>
#include <sstream>

namespace explorer {

std::string LineOf(const Sequence& sequence)
{
    std::string line;
    for (const Step& step : sequence) {
        if (!line.empty())
            line += ',';
        line += step.name;
        if (step.argument >= 0)
            line += ':' + std::to_string(step.argument);
    }
    return line;
}

std::optional<Sequence> ParseLine(const std::string& line)
{
    Sequence sequence;
    std::istringstream in(line);
    std::string text;
    while (std::getline(in, text, ',')) {
        const size_t begin = text.find_first_not_of(' ');
        const size_t end = text.find_last_not_of(' ');
        if (begin == std::string::npos)
            return std::nullopt;
        text = text.substr(begin, end - begin + 1);
        Step step;
        const size_t colon = text.find(':');
        step.name = text.substr(0, colon);
        if (colon != std::string::npos) {
            const std::string number = text.substr(colon + 1);
            if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 6)
                return std::nullopt;
            step.argument = std::stoi(number);
        }
        if (step.name.empty())
            return std::nullopt;
        sequence.push_back(step);
    }
    return sequence;
}

namespace {

Step Choose(std::mt19937_64& random, const std::vector<StepChoice>& choices)
{
    int total = 0;
    for (const StepChoice& choice : choices)
        total += choice.weight;
    int pick = std::uniform_int_distribution<int>(0, total - 1)(random);
    for (const StepChoice& choice : choices) {
        if (pick >= choice.weight) {
            pick -= choice.weight;
            continue;
        }
        Step step{choice.name};
        if (choice.argumentLo <= choice.argumentHi)
            step.argument = std::uniform_int_distribution<int>(choice.argumentLo, choice.argumentHi)(random);
        return step;
    }
    return Step{choices.back().name};
}

} // namespace

size_t LengthOf(uint64_t seed)
{
    std::mt19937_64 random(seed);
    return std::uniform_int_distribution<size_t>(3, 30)(random);
}

Sequence Generate(uint64_t seed, size_t length, const std::vector<StepChoice>& steps,
                  const std::vector<StepChoice>& endings)
{
    std::mt19937_64 random(seed * 0x9E3779B97F4A7C15ull + 1);
    Sequence sequence;
    while (sequence.size() + 1 < length)
        sequence.push_back(Choose(random, steps));
    sequence.push_back(Choose(random, endings));
    return sequence;
}

namespace {

bool StillBreaks(const Sequence& candidate, int invariant,
                 const std::function<std::optional<Violation>(const Sequence&)>& run)
{
    if (candidate.empty())
        return false;
    const std::optional<Violation> violation = run(candidate);
    return violation && violation->invariant == invariant;
}

} // namespace

Sequence Shrink(const Sequence& failing, int invariant,
                const std::function<std::optional<Violation>(const Sequence&)>& run)
{
    Sequence best = failing;
    // Drop chunks, from halves down to single steps, while the rule still breaks.
    for (size_t chunk = best.size() / 2; chunk >= 1; chunk /= 2) {
        bool dropped = true;
        while (dropped) {
            dropped = false;
            for (size_t at = 0; at + chunk <= best.size();) {
                Sequence candidate = best;
                candidate.erase(candidate.begin() + static_cast<long>(at),
                                candidate.begin() + static_cast<long>(at + chunk));
                if (StillBreaks(candidate, invariant, run)) {
                    best = candidate;
                    dropped = true;
                } else {
                    at += chunk;
                }
            }
        }
    }
    // Then the smallest arguments that still break it (seconds of a lost link, set points).
    for (Step& step : best) {
        while (step.argument > 1) {
            Sequence candidate = best;
            candidate[static_cast<size_t>(&step - best.data())].argument = step.argument / 2;
            if (!StillBreaks(candidate, invariant, run))
                break;
            step.argument /= 2;
        }
    }
    return best;
}

} // namespace explorer
