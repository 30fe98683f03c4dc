// The argument text of a call-log line: numbers in decimal, texts as given
// (characters outside ASCII as '?'), separated by commas.
#pragma once

#include <cstdint>
#include <string>

namespace axlebridge {

inline std::string ArgText(int32_t value)
{
    return std::to_string(value);
}

inline std::string ArgText(const wchar_t* text)
{
    if (text == nullptr)
        return "null";
    std::string narrow;
    for (; *text != 0; ++text)
        narrow += (*text >= 0x20 && *text < 0x7F) ? char(*text) : '?';
    return narrow;
}

template <typename... Args>
std::string CallArgs(Args... args)
{
    std::string text;
    bool first = true;
    ((text += first ? "" : ",", text += ArgText(args), first = false), ...);
    return text;
}

} // namespace axlebridge
