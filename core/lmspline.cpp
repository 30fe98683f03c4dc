#include "core/lmspline.h"

#include "core/lmclocale.h"

#include <cmath>
#include <cwchar>
#include <limits>

namespace lm {

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

// Newton's search for t normally ends after a few steps; points far from
// increasing x, repeated points or NaN can keep it from ending, so it is cut
// off here and bisection over the whole segment takes over.
constexpr int kMaxNewtonSteps = 50;
// Enough halvings to shrink any segment's range to below a double's resolution.
constexpr int kBisectionSteps = 64;

// The tangent at an inner point of one coordinate: c[k] between c[k-1] and
// c[k+1], with chord lengths before and after the point.
double InnerTangent(const std::vector<double>& c, size_t k, double before, double after)
{
    const double d1 = c[k] - c[k - 1];
    const double d2 = c[k + 1] - c[k];
    if (d1 * d2 < 0)
        return (d2 / after + d1 / before) / 2;
    const double tangent = std::sqrt(std::fabs(d2) * std::fabs(d1) / (before * after));
    return c[k + 1] < c[k - 1] ? -tangent : tangent;
}

struct Cubic {
    double a3, a2, a1, a0;
};

enum class SegmentKind { First, Middle, Last };

// Cubic from c0 to c1 over [0, h]: the first one starts without curvature, the
// last one ends without; every one meets its neighbours' tangents.
Cubic SegmentCubic(SegmentKind kind, double c0, double c1, double startTangent, double endTangent, double h)
{
    const double delta = c1 - c0;
    Cubic cubic{0, 0, 0, c0};
    switch (kind) {
    case SegmentKind::First:
        cubic.a3 = (delta - h * endTangent) / (-2 * h * h * h);
        cubic.a1 = endTangent - 3 * cubic.a3 * h * h;
        return cubic;
    case SegmentKind::Middle:
        cubic.a1 = startTangent;
        cubic.a2 = 3 * delta / (h * h) - (2 * startTangent + endTangent) / h;
        break;
    case SegmentKind::Last:
        cubic.a1 = startTangent;
        cubic.a2 = 1.5 * (c1 - h * cubic.a1 - c0) / (h * h);
        break;
    }
    cubic.a3 = (c1 - cubic.a2 * h * h - cubic.a1 * h - c0) / (h * h * h);
    return cubic;
}

// Reads "x ; y" at text; false and text unchanged when it is not such a pair.
bool ReadPair(const wchar_t*& text, double& x, double& y)
{
    wchar_t* end = nullptr;
    const wchar_t* p = text;
    x = std::wcstod(p, &end);
    if (end == p)
        return false;
    p = SkipSpace(end);
    if (*p != L';')
        return false;
    ++p;
    y = std::wcstod(p, &end);
    if (end == p)
        return false;
    text = end;
    return true;
}

} // namespace

// --- SplineFunction ----------------------------------------------------------------

double SplineFunction::XAt(double t) const
{
    return ((a3 * t + a2) * t + a1) * t + a0;
}

double SplineFunction::YAt(double t) const
{
    return ((b3 * t + b2) * t + b1) * t + b0;
}

double SplineFunction::Value(double x) const
{
    // A segment between two equal points has nothing to search.
    if (!(h > 0))
        return y0;
    const double delta = h * 0.000001;
    double t = h / 2;
    for (int step = 0; step < kMaxNewtonSteps; ++step) {
        const double slope = (3 * a3 * t + 2 * a2) * t + a1;
        t -= (XAt(t) - x) / slope;
        if ((XAt(t - delta) - x) * (XAt(t + delta) - x) <= 0)
            return YAt(t);
    }
    // x(0) = x0 and x(h) = x1 enclose every covered x, so halving finds it.
    double lo = 0;
    double hi = h;
    const bool loBelow = XAt(lo) - x <= 0;
    for (int step = 0; step < kBisectionSteps; ++step) {
        const double mid = (lo + hi) / 2;
        if ((XAt(mid) - x <= 0) == loBelow)
            lo = mid;
        else
            hi = mid;
    }
    return YAt((lo + hi) / 2);
}

SplineFunctionLinear::SplineFunctionLinear(double lower, double upper, double xa, double ya, double xb, double yb)
{
    x0 = lower;
    x1 = upper;
    y0 = ya;
    y1 = yb;
    b1 = xa == xb ? 0.0 : (yb - ya) / (xb - xa);
    b0 = ya - b1 * xa;
}

double SplineFunctionLinear::Value(double x) const
{
    return b1 * x + b0;
}

// --- Spline ---------------------------------------------------------------------------

void Spline::AddPoint(double x, double y)
{
    m_x.push_back(x);
    m_y.push_back(y);
    DeleteSegments();
}

bool Spline::AddPoints(const std::wstring& text)
{
    DeleteSegments();
    // Point texts come from files: always C notation, whatever the user's locale.
    ScopedCLocale cLocale(LC_NUMERIC);
    const wchar_t* p = SkipSpace(text.c_str());
    while (*p != L'\0') {
        double x = 0;
        double y = 0;
        if (!ReadPair(p, x, y))
            return false;
        AddPoint(x, y);
        p = SkipSpace(p);
        if (*p == L'\0')
            break;
        if (*p != L'|')
            return false;
        p = SkipSpace(p + 1);
    }
    return true;
}

bool Spline::SetPoints(const std::wstring& text)
{
    m_x.clear();
    m_y.clear();
    return AddPoints(text);
}

double Spline::Evaluate(double x, double defaultValue)
{
    if (!m_x.empty() && m_segments.empty())
        Build();
    for (const auto& segment : m_segments)
        if (segment->Covers(x))
            return segment->Value(x);
    return defaultValue;
}

void Spline::Build()
{
    DeleteSegments();
    const size_t n = m_x.size();
    if (n == 0)
        return;
    if (n == 1) {
        m_segments.push_back(std::make_unique<SplineFunctionLinear>(-kLargest, kLargest, m_x[0], m_y[0], m_x[0],
                                                                    m_y[0]));
        return;
    }
    if (n == 2) {
        m_segments.push_back(
            std::make_unique<SplineFunctionLinear>(-kLargest, kLargest, m_x[0], m_y[0], m_x[1], m_y[1]));
        return;
    }
    BuildCubicSegments();
    AddExtensions();
}

void Spline::BuildCubicSegments()
{
    const size_t n = m_x.size();
    std::vector<double> chord(n - 1);
    for (size_t k = 0; k + 1 < n; ++k)
        chord[k] = std::hypot(m_x[k + 1] - m_x[k], m_y[k + 1] - m_y[k]);
    std::vector<double> tangentX(n, 0.0);
    std::vector<double> tangentY(n, 0.0);
    for (size_t k = 1; k + 1 < n; ++k) {
        tangentX[k] = InnerTangent(m_x, k, chord[k - 1], chord[k]);
        tangentY[k] = InnerTangent(m_y, k, chord[k - 1], chord[k]);
    }
    for (size_t k = 0; k + 1 < n; ++k) {
        const SegmentKind kind = k == 0 ? SegmentKind::First : (k + 2 == n ? SegmentKind::Last : SegmentKind::Middle);
        const double h = chord[k];
        const Cubic cx = SegmentCubic(kind, m_x[k], m_x[k + 1], tangentX[k], tangentX[k + 1], h);
        const Cubic cy = SegmentCubic(kind, m_y[k], m_y[k + 1], tangentY[k], tangentY[k + 1], h);
        auto segment = std::make_unique<SplineFunction>();
        segment->x0 = m_x[k];
        segment->y0 = m_y[k];
        segment->x1 = m_x[k + 1];
        segment->y1 = m_y[k + 1];
        segment->tx = tangentX[k + 1];
        segment->ty = tangentY[k + 1];
        segment->h = h;
        segment->a3 = cx.a3;
        segment->a2 = cx.a2;
        segment->a1 = cx.a1;
        segment->a0 = cx.a0;
        segment->b3 = cy.a3;
        segment->b2 = cy.a2;
        segment->b1 = cy.a1;
        segment->b0 = cy.a0;
        m_segments.push_back(std::move(segment));
    }
}

void Spline::AddExtensions()
{
    const size_t last = m_x.size() - 1;
    const double frontX = m_x[0] + 0.001 * (m_x[1] - m_x[0]);
    const double frontY = Evaluate(frontX, 0);
    m_segments.insert(m_segments.begin(), std::make_unique<SplineFunctionLinear>(-kLargest, m_x[0], m_x[0],
                                                                                 m_y[0], frontX, frontY));
    const double backX = m_x[last] - 0.001 * (m_x[last] - m_x[last - 1]);
    const double backY = Evaluate(backX, 0);
    m_segments.push_back(
        std::make_unique<SplineFunctionLinear>(m_x[last], kLargest, backX, backY, m_x[last], m_y[last]));
}

void Spline::DeleteSegments()
{
    m_segments.clear();
}

// --- SplineArray -------------------------------------------------------------------------

bool SplineArray::AddPoint(uint32_t index, double x, double y)
{
    if (index >= kCount)
        return false;
    m_splines[index].AddPoint(x, y);
    return true;
}

bool SplineArray::AddPoints(uint32_t index, const std::wstring& text)
{
    return index < kCount && m_splines[index].AddPoints(text);
}

bool SplineArray::SetPoints(uint32_t index, const std::wstring& text)
{
    return index < kCount && m_splines[index].SetPoints(text);
}

double SplineArray::Evaluate(uint32_t index, double x, double defaultValue)
{
    return index < kCount ? m_splines[index].Evaluate(x, defaultValue) : defaultValue;
}

} // namespace lm
