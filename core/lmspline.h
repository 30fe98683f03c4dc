// Characteristic curves through point lists: parametric cubic segments between
// the points and straight extensions beyond the first and the last one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lm {

// One cubic segment of a curve: x(t) and y(t) for t in [0, h], h the chord
// length between its start and end point.
class SplineFunction {
public:
    virtual ~SplineFunction() = default;

    // The y value at x; meaningful for an x that the segment covers.
    virtual double Value(double x) const;
    // Whether the segment answers for x (never for NaN).
    bool Covers(double x) const { return x0 <= x && x <= x1; }

    double x0 = 0, y0 = 0; // start point; lower end of a linear segment's range
    double x1 = 0, y1 = 0; // end point; upper end of a linear segment's range
    double tx = 0, ty = 0; // tangent at the end point, handed to the next segment
    double h = 0;
    double a3 = 0, a2 = 0, a1 = 0, a0 = 0; // x(t) = a3 t^3 + a2 t^2 + a1 t + a0
    double b3 = 0, b2 = 0, b1 = 0, b0 = 0; // y(t) = b3 t^3 + b2 t^2 + b1 t + b0

protected:
    double XAt(double t) const;
    double YAt(double t) const;
};

// A straight segment over [x0, x1]: y = b1 x + b0.
class SplineFunctionLinear : public SplineFunction {
public:
    // The line through (xa, ya) and (xb, yb); flat at ya when the two x are equal.
    SplineFunctionLinear(double lower, double upper, double xa, double ya, double xb, double yb);
    double Value(double x) const override;
};

class Spline {
public:
    Spline() = default;
    Spline(const Spline&) = delete;
    Spline& operator=(const Spline&) = delete;

    void AddPoint(double x, double y);
    // Appends the points of a text such as "0;0 | 10;100 | 20 ; 150" (numbers in
    // C notation, whatever the user's locale). False on a syntax error; the
    // points read before the error stay.
    bool AddPoints(const std::wstring& text);
    bool SetPoints(const std::wstring& text);
    // The curve's value at x, or defaultValue where no segment answers.
    double Evaluate(double x, double defaultValue);
    void Build();
    void DeleteSegments();

    const std::vector<double>& GetXValues() const { return m_x; }
    const std::vector<double>& GetYValues() const { return m_y; }
    size_t GetSegmentCount() const { return m_segments.size(); }

private:
    void BuildCubicSegments();
    void AddExtensions();

    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<std::unique_ptr<SplineFunction>> m_segments;
};

// Ten splines, index 0 to 9; operations on any other index fail.
class SplineArray {
public:
    static constexpr uint32_t kCount = 10;

    bool AddPoint(uint32_t index, double x, double y);
    bool AddPoints(uint32_t index, const std::wstring& text);
    bool SetPoints(uint32_t index, const std::wstring& text);
    double Evaluate(uint32_t index, double x, double defaultValue);

private:
    Spline m_splines[kCount];
};

} // namespace lm
