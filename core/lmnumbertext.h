// Numbers written into a caller's buffer: the very text of the text forms in
// lmformat.h and of Variant::ToString, without a heap block per number, for
// writers that format many numbers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lm {

class Variant;

// Room for the text of any number and its terminator.
constexpr size_t kNumberTextRoom = 32;
using NumberTextBuffer = wchar_t[kNumberTextRoom];

// Each writes the text and a terminator and returns the text's length.
size_t Int64ToText(int64_t value, NumberTextBuffer& buffer);
size_t UInt64ToText(uint64_t value, NumberTextBuffer& buffer);
// The text of DoubleToString (16 significant digits, the thread's decimal point).
size_t DoubleToText(double value, NumberTextBuffer& buffer);
// The text ToString gives for a value of the signed, unsigned or floating
// kind; the empty text for a null or text value.
size_t NumberToText(const Variant& value, NumberTextBuffer& buffer);

} // namespace lm
