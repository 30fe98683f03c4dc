#include "common.wx/lmxxygraph.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace {

const wxColour kWhite(255, 255, 255);
const wxColour kRed(255, 0, 0);

class XYGraphTest : public testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxT("graph"));
        // A frame stretches a single child; the panel keeps the graph at its size.
        auto* panel = new wxPanel(frame);
        graph = new lmx::XYGraphControl(panel, wxID_ANY, wxT("graph"), wxPoint(0, 0), wxSize(200, 100));
        graph->SetSize(200, 100);
        graph->SetBackgroundColour(kWhite);
        graph->SetRanges(0, 0, 0, 10, 10);
        graph->SetCurveColour(0, kRed);
    }
    void TearDown() override { delete frame; }

    // Draws the graph into a memory bitmap of its client size.
    wxImage Render(wxRect* plot = nullptr)
    {
        wxBitmap bitmap(graph->GetClientSize(), 24);
        {
            wxMemoryDC dc(bitmap);
            const wxRect rect = graph->Draw(dc);
            if (plot)
                *plot = rect;
        }
        return bitmap.ConvertToImage();
    }

    wxFrame* frame = nullptr;
    lmx::XYGraphControl* graph = nullptr;
};

wxColour Pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Grid-coloured runs along a row.
std::string Str(const wxColour& colour)
{
    return colour.GetAsString(wxC2S_CSS_SYNTAX).ToStdString();
}

::testing::AssertionResult Within(const wxColour& actual, const wxColour& expected, int tolerance)
{
    if (std::abs(actual.Red() - expected.Red()) <= tolerance &&
        std::abs(actual.Green() - expected.Green()) <= tolerance &&
        std::abs(actual.Blue() - expected.Blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Str(actual) << " is not within " << tolerance << " of " << Str(expected);
}

// Lines are drawn with soft edges: a pixel counts when each channel is within 50.
::testing::AssertionResult Near(const wxColour& actual, const wxColour& expected)
{
    return Within(actual, expected, 50);
}

int CountLinesAlongRow(const wxImage& image, int y, const wxColour& colour)
{
    int lines = 0;
    bool inLine = false;
    for (int x = 0; x < image.GetWidth(); ++x) {
        const bool hit = Pixel(image, x, y) == colour;
        lines += hit && !inLine ? 1 : 0;
        inLine = hit;
    }
    return lines;
}

TEST_F(XYGraphTest, FramePlotRectangleAndGrid)
{
    wxRect plot;
    wxImage image = Render(&plot);
    EXPECT_EQ(plot, wxRect(5, 5, 189, 89));
    EXPECT_TRUE(Near(Pixel(image, 0, 0), *wxBLACK));   // the frame in the border colour
    EXPECT_TRUE(Near(Pixel(image, 199, 99), *wxBLACK));
    EXPECT_EQ(Str(Pixel(image, 2, 50)), Str(kWhite));
    EXPECT_EQ(CountLinesAlongRow(image, 52, *wxLIGHT_GREY), 11);

    graph->SetGridCount(0);
    image = Render();
    EXPECT_EQ(CountLinesAlongRow(image, 52, *wxLIGHT_GREY), 0);

    graph->SetGridCount(4);
    graph->SetGridColour(wxColour(0, 0, 200));
    graph->SetBorderColour(wxColour(0, 100, 0));
    image = Render();
    EXPECT_EQ(CountLinesAlongRow(image, 52, wxColour(0, 0, 200)), 5);
    EXPECT_TRUE(Near(Pixel(image, 0, 0), wxColour(0, 100, 0)));
}

TEST_F(XYGraphTest, CurveWithCrossOnItsLastPoint)
{
    graph->SetGridCount(0);
    graph->AddPoint(0, 0, 0);
    graph->AddPoint(0, 5, 5);
    const wxImage image = Render();
    // The line runs from (5, 93) to (99, 49); the cross at (99, 49) reaches 5 pixels left and 6 right.
    EXPECT_TRUE(Near(Pixel(image, 5, 93), kRed));
    EXPECT_TRUE(Near(Pixel(image, 99, 49), kRed));
    EXPECT_TRUE(Near(Pixel(image, 105, 49), kRed));
    EXPECT_TRUE(Near(Pixel(image, 99, 55), kRed));
    EXPECT_EQ(Str(Pixel(image, 108, 49)), Str(kWhite));

    graph->SetMarkLastPoint(0);
    const wxImage plain = Render();
    EXPECT_EQ(Str(Pixel(plain, 105, 49)), Str(kWhite));
    EXPECT_TRUE(Near(Pixel(plain, 99, 49), kRed));
}

TEST_F(XYGraphTest, DrawingStaysInsideThePlotArea)
{
    graph->SetGridCount(0);
    graph->SetCurveWidth(0, 3);
    graph->AddPoint(0, -100, 5);
    graph->AddPoint(0, 100, 5);
    const wxImage image = Render();
    EXPECT_TRUE(Near(Pixel(image, 100, 49), kRed));
    EXPECT_EQ(Str(Pixel(image, 2, 49)), Str(kWhite));   // clipped outside the plot
    EXPECT_EQ(Str(Pixel(image, 197, 49)), Str(kWhite));
}

// A pair that is not a number (a formula without a result, a missing value)
// breaks the line: no stroke leads to it or away from it, and it carries no cross.
TEST_F(XYGraphTest, PairsThatAreNotNumbersLeaveGaps)
{
    const double nan = std::nan("");
    graph->SetGridCount(0);
    for (double x : {0.0, 2.0, 4.0})
        graph->AddPoint(0, x, 5);
    graph->AddPoint(0, 5, nan);
    graph->AddPoint(0, 6, 5);
    graph->AddPoint(0, 8, 5);
    graph->AddPoint(0, nan, 5);
    const wxImage image = Render();
    // Row 49 holds y = 5; x = 4 is column 80, x = 5 column 99, x = 6 column 118.
    EXPECT_TRUE(Near(Pixel(image, 40, 49), kRed));
    EXPECT_EQ(Str(Pixel(image, 99, 49)), Str(kWhite)) << "the gap between x = 4 and x = 6";
    EXPECT_TRUE(Near(Pixel(image, 140, 49), kRed));
    EXPECT_EQ(Str(Pixel(image, 80, 80)), Str(kWhite)) << "no stroke down towards y = NaN";
    EXPECT_EQ(Str(Pixel(image, 170, 49)), Str(kWhite)) << "no stroke on towards x = NaN";

    // A known point between two gaps is still shown.
    graph->ClearCurves();
    graph->AddPoint(0, 1, nan);
    graph->AddPoint(0, 5, 5);
    graph->AddPoint(0, 9, nan);
    graph->SetMarkLastPoint(0);
    EXPECT_TRUE(Near(Pixel(Render(), 99, 49), kRed));
}

TEST_F(XYGraphTest, CurveIndexesCapacityAndEmptyCurves)
{
    graph->AddPoint(4, 1, 1);
    graph->SetCurveColour(7, kRed);
    graph->SetRanges(4, 0, 0, 1, 1);
    EXPECT_EQ(graph->GetCurve(4), nullptr);
    for (unsigned curve = 0; curve < 4; ++curve)
        EXPECT_EQ(graph->GetCurve(curve)->pairs.GetCount(), 0u);

    // Nothing stored: no curve and no cross.
    graph->SetGridCount(0);
    const wxImage empty = Render();
    for (int y = 5; y < 95; ++y)
        for (int x = 5; x < 195; ++x)
            ASSERT_EQ(Str(Pixel(empty, x, y)), Str(kWhite)) << x << "," << y;

    graph->SetCurveCapacity(3);
    for (int i = 0; i < 4; ++i)
        graph->AddPoint(1, i, i);
    const lmx::XYCurve* curve = graph->GetCurve(1);
    EXPECT_EQ(curve->pairs.GetCount(), 3u);
    EXPECT_EQ(curve->pairs.GetX(0, -1), 1); // the oldest pair was dropped
    graph->ClearCurves();
    EXPECT_EQ(curve->pairs.GetCount(), 0u);
    EXPECT_EQ(curve->pairs.GetCapacity(), 3u);

    graph->SetCurveCapacity(0);
    graph->AddPoint(0, 1, 1);
    Render(); // a curve without room draws nothing and does not crash
}

// A curve of far more pairs than the plot has columns is stroked through each
// column's extremes only; where the curve reaches highest and lowest in each
// column the pixels are those of the line through every pair.
TEST_F(XYGraphTest, LongCurveDrawnThroughColumnExtremesPaintsTheFullStrokesExtremes)
{
    struct Case {
        const char* name;
        int width;
        double (*value)(int i);
    };
    const Case cases[] = {
        {"noise on a wave", 1, [](int i) { return 5 + 3 * std::sin(i * 0.002) + ((i * 7919) % 301 - 150) / 100.0; }},
        {"noise on a wave, wide pen", 3,
         [](int i) { return 5 + 3 * std::sin(i * 0.002) + ((i * 7919) % 301 - 150) / 100.0; }},
        {"square wave", 1, [](int i) { return (i / 1700) % 2 == 0 ? 2.0 : 8.0; }},
    };
    constexpr int kPairs = 20000;
    graph->SetGridCount(0);
    graph->SetMarkLastPoint(0);
    graph->SetCurveCapacity(kPairs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph->ClearCurves();
        graph->SetCurveWidth(0, c.width);
        for (int i = 0; i < kPairs; ++i)
            graph->AddPoint(0, i * 10.0 / kPairs, c.value(i));
        wxRect plot;
        const wxImage drawn = Render(&plot);

        // The same curve stroked through every pair, on the same background and clip.
        std::vector<wxPoint> points;
        const lmx::XYCurve& curve = *graph->GetCurve(0);
        for (uint32_t i = 0; i < curve.pairs.GetCount(); ++i)
            points.push_back(lmx::MapPairToPixel(plot, curve, curve.pairs.GetX(i, 0), curve.pairs.GetY(i, 0)));
        wxBitmap bitmap(graph->GetClientSize(), 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(kWhite));
            dc.Clear();
            wxDCClipper clip(dc, wxRect(5, 5, 190, 90));
            dc.SetPen(wxPen(kRed, c.width, wxPENSTYLE_SOLID));
            dc.DrawLines(static_cast<int>(points.size()), points.data());
        }
        const wxImage full = bitmap.ConvertToImage();

        std::map<int, std::pair<int, int>> extremes; // column: lowest and highest row
        for (const wxPoint& point : points) {
            auto it = extremes.emplace(point.x, std::make_pair(point.y, point.y)).first;
            it->second.first = std::min(it->second.first, point.y);
            it->second.second = std::max(it->second.second, point.y);
        }
        ASSERT_GT(extremes.size(), 150u);
        for (const auto& [x, rows] : extremes) {
            for (int y : {rows.first, rows.second}) {
                // The same coverage; the soft edges of the two shapes may round apart by a step or two.
                ASSERT_TRUE(Within(Pixel(drawn, x, y), Pixel(full, x, y), 4)) << x << "," << y;
                ASSERT_TRUE(Near(Pixel(drawn, x, y), kRed)) << x << "," << y;
            }
        }
    }
}

TEST_F(XYGraphTest, GraphWithoutParentIsNotCreated)
{
    lmx::XYGraphControl orphan(nullptr, wxID_ANY, wxT("x"));
    EXPECT_EQ(orphan.GetHandle(), nullptr);
    EXPECT_TRUE(wxClassInfo::FindClass(wxT("XYGraphControl")) != nullptr);
}

} // namespace
