// Reads arbitrary bytes as a spline's point text and evaluates the curve over
// and beyond its points: every evaluation must end, whatever the points.
#include "core/lmspline.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::wstring text;
    text.reserve(size);
    for (size_t i = 0; i < size; ++i)
        text.push_back(static_cast<wchar_t>(data[i]));
    lm::Spline spline;
    spline.SetPoints(text);
    const auto& xs = spline.GetXValues();
    for (double x : xs) {
        spline.Evaluate(x, 0);
        spline.Evaluate(x + 0.5, 0);
        spline.Evaluate(x - 0.5, 0);
    }
    for (double x : {-1e308, -1.0, 0.0, 0.25, 1.0, 7.0, 1e308})
        spline.Evaluate(x, 0);
    return 0;
}
