// The PROFINET station name kept in a first-family drive's memory: up to four
// labels with a directory of their lengths and CRCs, and a compact block that
// older firmware and damaged directories fall back to.
#pragma once

#include "src/comm/zspconnection.h"

#include <cstddef>

namespace ZSP {

constexpr size_t kProfinetNameSize = 256;
using ProfinetName = char[kProfinetNameSize];
// The longest name the drive keeps: four labels of 63, 55, 56 and 63
// characters joined by dots.
constexpr size_t kProfinetNameMaxLength = 63 + 55 + 56 + 63 + 3;

// What a drive without a usable name answers.
extern const char* const kDefaultProfinetName;

// The labels joined by ".", zero-terminated in a zero-filled text. A label
// whose CRC does not match, or a directory entry longer than its label's room,
// sends the read to the compact block.
int ReadProfinetName(Connection& connection, ProfinetName& text);

// Writes up to four "."-separated labels and their directory; an empty first
// label clears the name. text is read up to its zero or kProfinetNameSize bytes.
int WriteProfinetName(Connection& connection, const char* text);

// Leaves a valid compact block holding an empty name and a zero directory.
int ClearProfinetName(Connection& connection);

} // namespace ZSP
