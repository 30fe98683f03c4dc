/*
 * Draws the recorded channels as curves over a division grid, with legend, value and time labels,
 * and hands the same drawing out as a picture for the clipboard, a file or a drag. Every drawing
 * goes through DrawAtSize, which rebuilds the legend, lays out the areas from its texts, has the
 * scope data compute its points for the diagram size and then draws the parts. The areas stay in
 * m_areas, where the mouse read-out uses them. A timer asks for a redraw when the scope data's
 * change count differs from the one last drawn, or at a slower pace while a recording runs.
 */
#include "src/scope/oscilloscopediagrampanel.h"

#include "common.wx/lmxdrawutil.h"
#include "common.wx/lmxpopupmenu.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxscopedata.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwildcards.h"
#include "common.wx/lmxwindowpos.h"
#include "src/base/appservices.h"
#include "src/documents/inverterdocument.h"
#include "src/scope/columnpolyline.h"
#include "src/scope/oscilloscopemenu.h"
#include "src/scope/scopeexport.h"
#include "src/scope/scopeprompts.h"

#include <wx/clipbrd.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dnd.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <limits>

wxIMPLEMENT_CLASS(OscilloscopeDiagramPanel, MainPanel);

wxBEGIN_EVENT_TABLE(OscilloscopeDiagramPanel, MainPanel)
    EVT_PAINT(OscilloscopeDiagramPanel::OnPaint)
    EVT_ERASE_BACKGROUND(OscilloscopeDiagramPanel::OnEraseBackground)
    EVT_SIZE(OscilloscopeDiagramPanel::OnSize)
    EVT_MOTION(OscilloscopeDiagramPanel::OnMouseMove)
    EVT_CONTEXT_MENU(OscilloscopeDiagramPanel::OnContextMenu)
    EVT_LEFT_DOWN(OscilloscopeDiagramPanel::OnLeftDown)
    EVT_MENU(OscilloscopeDiagramPanel::kIdCopy, OscilloscopeDiagramPanel::OnCopy)
    EVT_TIMER(OscilloscopeDiagramPanel::kTimerId, OscilloscopeDiagramPanel::OnTimer)
wxEND_EVENT_TABLE()

namespace {

lmx::ResText g_textTime(wxT("Oscilloscope"), wxT("time"), wxT("Time"));
lmx::ResText g_titleSaveImage(wxT("Oscilloscope"), wxT("title.save image"), wxT("Select image file"));

const wxChar* const kUpdateIntervalKey = wxT("UpdateInterval");
const wxChar* const kPathImageFilesKey = wxT("PathImageFiles");

// Positions in m_colours and at the same time the numbers that SetColour and GetColour take from
// callers, so a new entry goes at the end and needs room within kColourCount.
enum ColourIndex : unsigned {
    kGridColour,
    kTextBackgroundColour,
    kTextColour,
    kRangeBarPenColour,
    kRangeBarFillColour,
    kBackgroundColour,
    kOutlineColour,
};

// A panel narrower or lower than this shows only its background.
constexpr int kMinimumDrawSize = 200;
constexpr int kMargin = 10;
constexpr int kMinimumTextSize = 12;
// The strip is cut from the top of the panel and the bar fills 8 of its 13 pixels, which leaves 5
// pixels of space above the diagram.
constexpr int kRangeBarStrip = 13;
constexpr int kRangeBarHeight = 8;
constexpr int kZeroSymbolColumn = 14;
constexpr int kZeroSymbolSize = 12;
constexpr int kGap = 5;
constexpr int kTextLine = 12;

// The timer ticks since the last redraw of any panel.
unsigned g_tickCounter = 0;

// The value truncated to an int; values that an int cannot hold are clamped, NaN gives 0.
int ClampToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // Converting a double outside the range of int is undefined in C++, so 3e9 becomes 2147483647
    // here. The lower limit is the negative of the largest int, one above the smallest.
    const double limit = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, -limit, limit));
}

// Width and height are maximised separately, so the result may fit no single text. With no texts
// it is 12 by 12, which keeps the layout usable without channels.
wxSize LargestExtent(wxDC& dc, const wxString* texts[], size_t count)
{
    wxSize largest(kMinimumTextSize, kMinimumTextSize);
    for (size_t i = 0; i < count; ++i) {
        const wxSize extent = dc.GetTextExtent(*texts[i]);
        largest.x = std::max(largest.x, extent.x);
        largest.y = std::max(largest.y, extent.y);
    }
    return largest;
}

} // namespace

OscilloscopeDiagramPanel::OscilloscopeDiagramPanel(lmx::ScopeData* scopeData, InverterDocument* document,
                                                   wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                   const wxSize& size, long style, const wxString& name)
    : MainPanel(document, parent, name), m_scopeData(scopeData), m_timer(this, kTimerId)
{
    if (id != wxID_ANY)
        SetId(id);
    SetWindowStyleFlag(style);
    // With wxSIZE_USE_EXISTING a part left at its default of -1 keeps its present value, so a
    // caller may give only a position or only a size.
    if (pos != wxDefaultPosition || size != wxDefaultSize)
        SetSize(pos.x, pos.y, size.x, size.y, wxSIZE_USE_EXISTING);
    // wxAutoBufferedPaintDC in OnPaint requires this style; the window then leaves its background
    // to the paint handler.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_menu = std::make_unique<OscilloscopeMenu>(this, document);
    ResetLegend();
    InitColours();
    SetMinSize(wxSize(250, 250));
    int32_t interval = kDefaultUpdateInterval;
    // The first run writes the default back, so that the key exists in the store and can be
    // changed there.
    if (!lmx::ReadWindowSetting(this, kUpdateIntervalKey, interval))
        lmx::WriteWindowSetting(this, kUpdateIntervalKey, interval);
    BindFrameHandlers();
    m_timer.Start(interval, wxTIMER_CONTINUOUS);
}

OscilloscopeDiagramPanel::~OscilloscopeDiagramPanel()
{
    // The frame's menu handlers call into this panel, so they go first, then the timer, and the
    // menu object last.
    UnbindFrameHandlers();
    m_timer.Stop();
    m_menu.reset();
}

void OscilloscopeDiagramPanel::SetScopeData(lmx::ScopeData* scopeData)
{
    m_scopeData = scopeData;
    // Without data a tick has nothing to compare or draw.
    if (!scopeData)
        m_timer.Stop();
}

void OscilloscopeDiagramPanel::SetDocument(InverterDocument* document)
{
    MainPanel::SetDocument(document);
    m_menu->SetDocument(document);
}

void OscilloscopeDiagramPanel::SetColour(unsigned index, const wxColour& colour)
{
    // An index out of range is ignored here, whereas GetColour answers it with colour 0, the grid
    // colour.
    if (index < kColourCount)
        m_colours[index] = colour;
}

wxColour OscilloscopeDiagramPanel::GetColour(unsigned index) const
{
    return m_colours[index < kColourCount ? index : 0];
}

unsigned OscilloscopeDiagramPanel::GetTickCounter()
{
    return g_tickCounter;
}

void OscilloscopeDiagramPanel::InitColours()
{
    m_colours[kGridColour] = *wxLIGHT_GREY;
    m_colours[kTextBackgroundColour] = *wxWHITE;
    m_colours[kTextColour] = *wxBLACK;
    m_colours[kRangeBarPenColour] = *wxLIGHT_GREY;
    m_colours[kRangeBarFillColour] = *wxLIGHT_GREY;
    m_colours[kBackgroundColour] = *wxWHITE;
    m_colours[kOutlineColour] = *wxBLACK;
}

void OscilloscopeDiagramPanel::ResetLegend()
{
    for (LegendEntry& entry : m_legend)
        entry = LegendEntry();
    m_legendCount = 0;
}

wxString OscilloscopeDiagramPanel::FormatChannelValue(uint32_t channel, double value) const
{
    const lmx::ChannelInfo& info = m_scopeData->GetChannelInfo(channel);
    return lmx::FormatDouble(value, info.GetPrecision(), -1, info.GetUnit(), wxT(" "), wxT(" "), wxString());
}

void OscilloscopeDiagramPanel::UpdateLegend()
{
    // Emptied before the test, so that without scope data the count is 0 and no entry of an
    // earlier recording remains. Position i in m_legend is also the channel's legend cell and its
    // line among the value labels.
    ResetLegend();
    if (!m_scopeData)
        return;
    const std::vector<uint32_t>& valid = m_scopeData->GetValidChannels();
    m_legendCount = static_cast<int>(std::min<size_t>(valid.size(), kLegendEntries));
    for (int i = 0; i < m_legendCount; ++i) {
        const uint32_t channel = valid[i];
        const lmx::ChannelInfo& info = m_scopeData->GetChannelInfo(channel);
        LegendEntry& entry = m_legend[i];
        entry.channel = static_cast<int>(channel);
        entry.colour = info.GetColour();
        entry.shown = m_scopeData->IsChannelVisible(channel);
        entry.topText = FormatChannelValue(channel, m_scopeData->GetChannelTop(channel));
        entry.bottomText = FormatChannelValue(channel, m_scopeData->GetChannelBottom(channel));
        entry.legendText = info.GetName() + wxT(": ") + info.GetPerDiv();
    }
}

void OscilloscopeDiagramPanel::LayoutAreas(wxDC& dc, const wxRect& client)
{
    // Strips are cut from the edges of r one after another, and what remains is the diagram, so
    // the order of the cuts decides which strip reaches how far. The sizes come from the legend
    // texts, so UpdateLegend must have run.
    Areas areas;
    wxRect r = client;
    lmx::DeflateRect(r, kMargin, kMargin, kMargin, kMargin);

    std::vector<const wxString*> legendTexts;
    std::vector<const wxString*> valueTexts;
    for (int i = 0; i < m_legendCount; ++i) {
        legendTexts.push_back(&m_legend[i].legendText);
        valueTexts.push_back(&m_legend[i].topText);
        valueTexts.push_back(&m_legend[i].bottomText);
    }
    const wxSize legendSize = LargestExtent(dc, legendTexts.data(), legendTexts.size());
    const wxSize valueSize = LargestExtent(dc, valueTexts.data(), valueTexts.size());
    m_lineHeight = valueSize.y;

    areas.rangeBar = lmx::SplitRectTop(r, kRangeBarStrip);
    if (!areas.rangeBar.IsEmpty())
        areas.rangeBar.height = kRangeBarHeight;
    areas.zeroSymbols = lmx::SplitRectLeft(r, kZeroSymbolColumn);

    if (m_legendCount > 0) {
        const int cellWidth = legendSize.x + 10;
        const int cellHeight = legendSize.y + kGap;
        // A cell holds its text plus 10 pixels of space, which the last cell of a row can do
        // without, hence the added 10. With cells 130 wide and r 380 wide, 390 / 130 gives 3
        // cells; four entries then need (4 - 1) / 3 + 1 = 2 rows. At least one cell per row avoids
        // a division by zero in a narrow panel.
        const int cellsPerRow = std::max(1, (r.width + 10) / cellWidth);
        const int rows = (m_legendCount - 1) / cellsPerRow + 1;
        const wxRect strip = lmx::SplitRectBottom(r, rows * cellHeight - kGap);
        for (int i = 0; i < m_legendCount; ++i)
            areas.legendCells[i] = wxRect(strip.x + (i % cellsPerRow) * cellWidth,
                                          strip.y + (i / cellsPerRow) * cellHeight, cellWidth, cellHeight);
    }

    lmx::DeflateRect(r, 0, 0, 0, kGap);
    areas.infoLine = lmx::SplitRectBottom(r, kTextLine);
    lmx::DeflateRect(r, 0, 0, 0, kGap);
    areas.valueLabels = lmx::SplitRectRight(r, valueSize.x);
    lmx::DeflateRect(r, 0, 0, kGap, 0);
    areas.timeLabels = lmx::SplitRectBottom(r, kTextLine);
    lmx::DeflateRect(r, 0, 0, kGap, kGap);
    areas.diagram = r;

    // These strips were cut before the diagram had its final size, so they are trimmed to its
    // edges now. GetRight and GetBottom name the last pixel inside, hence the + 1.
    areas.infoLine.width = areas.diagram.GetRight() + 1 - areas.infoLine.x;
    areas.zeroSymbols.height = areas.diagram.GetBottom() + 1 - areas.zeroSymbols.y;
    areas.valueLabels.height = areas.diagram.GetBottom() + 1 - areas.valueLabels.y;

    // The bar takes the middle half of the diagram's width. The rounding goes to the bar: a width
    // of 401 gives quarters of 100 and a bar of 201.
    const int quarter = areas.diagram.width / 4;
    areas.rangeBar.x = areas.diagram.x + quarter;
    areas.rangeBar.width = areas.diagram.width - 2 * quarter;
    m_areas = areas;
}

void OscilloscopeDiagramPanel::Draw(wxDC& dc)
{
    DrawAtSize(dc, GetClientSize());
}

void OscilloscopeDiagramPanel::DrawAtSize(wxDC& dc, const wxSize& client)
{
    dc.SetBrush(wxBrush(m_colours[kBackgroundColour]));
    dc.SetPen(wxPen(m_colours[kOutlineColour]));
    dc.SetFont(*wxSWISS_FONT);
    dc.DrawRectangle(0, 0, client.x, client.y);
    // The background is already drawn at this point, so a small panel is still covered completely.
    // The areas and the drawn change count stay as the last full drawing left them.
    if (!m_scopeData || client.x < kMinimumDrawSize || client.y < kMinimumDrawSize)
        return;

    UpdateLegend();
    LayoutAreas(dc, wxRect(client));
    lmx::DrawDivisionGrid(dc, m_areas.diagram, wxPen(m_colours[kGridColour], 1, wxPENSTYLE_SOLID),
                          wxPen(m_colours[kGridColour], 1, wxPENSTYLE_DOT));
    // The points are pixel positions within the diagram, so the size must be set before
    // UpdatePoints. The channel marks and curves below read those points.
    m_scopeData->SetDiagramSize(m_areas.diagram.GetSize());
    const int changeCount = m_scopeData->UpdatePoints();
    // Noted only for redraws by the timer. After any other paint the next tick still sees a
    // difference, redraws and brings the read-out under the mouse up to date.
    if (m_timerDriven)
        m_drawnChangeCount = changeCount;

    DrawRangeBar(dc);
    DrawChannelMarks(dc);
    DrawTimeLabels(dc);
    DrawInfoLine(dc);
    DrawCurves(dc);
}

void OscilloscopeDiagramPanel::DrawRangeBar(wxDC& dc)
{
    if (m_areas.rangeBar.IsEmpty() || m_drawingPicture)
        return;
    const double start = m_scopeData->GetVisibleStartTime();
    const double end = m_scopeData->GetVisibleEndTime();
    const double duration = m_scopeData->GetDuration();
    // Without a duration the bar is drawn at full length. Otherwise both are fractions of the
    // whole recording: 15 s to 30 s of 60 s gives offset 0.25 and length 0.25.
    double offset = 0.0;
    double length = 1.0;
    if (duration != 0.0) {
        offset = start / duration;
        length = (end - start) / duration;
    }
    dc.SetPen(wxPen(m_colours[kRangeBarPenColour]));
    dc.SetBrush(wxBrush(m_colours[kRangeBarFillColour]));
    lmx::DrawRangeBar(m_colours[kRangeBarFillColour], length, offset, dc, m_areas.rangeBar);
}

void OscilloscopeDiagramPanel::DrawChannelMarks(wxDC& dc)
{
    const wxRect& zero = m_areas.zeroSymbols;
    const wxRect& values = m_areas.valueLabels;
    dc.SetTextBackground(m_colours[kTextBackgroundColour]);
    for (int i = 0; i < m_legendCount; ++i) {
        const LegendEntry& entry = m_legend[i];
        // A hidden channel is skipped but keeps its place i, so the labels of the others do not
        // move when one is switched off.
        if (!entry.shown)
            continue;
        dc.SetTextForeground(entry.colour);
        dc.SetPen(wxPen(entry.colour, 1, wxPENSTYLE_SOLID));
        // The zero point counts from the top of the diagram. When it lies outside the symbol
        // column, the symbol is left out while the texts are still drawn.
        const int y = m_areas.diagram.y + m_scopeData->GetZeroPoint(static_cast<uint32_t>(entry.channel)).y;
        if (!zero.IsEmpty() && y >= zero.GetTop() && y <= zero.GetBottom()) {
            const wxPoint stem = lmx::DrawGroundSymbol(dc, wxRect(zero.x, y, kZeroSymbolSize, kZeroSymbolSize));
            dc.DrawLine(stem.x, stem.y, m_areas.diagram.x, stem.y);
        }
        dc.DrawText(entry.legendText, m_areas.legendCells[i].GetTopLeft());
        if (!values.IsEmpty()) {
            dc.DrawText(entry.topText, values.x, values.y + i * m_lineHeight - 3);
            // The upper texts run down from the top edge and the lower ones end at the bottom
            // edge. With 3 entries and a line height of 15, the lower texts start 45, 30 and 15
            // pixels above that edge.
            dc.DrawText(entry.bottomText, values.x, values.GetBottom() + 1 - (m_legendCount - i) * m_lineHeight);
        }
    }
}

void OscilloscopeDiagramPanel::FormatTimeLabels(double startSeconds, double endSeconds,
                                                const lmx::DurationFormat& format, wxString& startLabel,
                                                wxString& endLabel)
{
    int usedMode = 0;
    // The end is formatted first because its form is then imposed on the start, so both labels
    // read alike. The small addition guards the truncation: 1.005 * 1000 is 1004.9999999999999 as
    // a double and would otherwise give 1004 ms.
    endLabel = lmx::FormatDuration(ClampToInt(endSeconds * 1000 + 0.0005), format, &usedMode);
    lmx::DurationFormat sameForm = format;
    sameForm.mode = usedMode;
    startLabel = lmx::FormatDuration(ClampToInt(startSeconds * 1000 + 0.0005), sameForm, nullptr);
}

void OscilloscopeDiagramPanel::DrawTimeLabels(wxDC& dc)
{
    dc.SetTextBackground(m_colours[kTextBackgroundColour]);
    dc.SetTextForeground(m_colours[kTextColour]);
    wxString startLabel;
    wxString endLabel;
    FormatTimeLabels(m_scopeData->GetVisibleStartTime(), m_scopeData->GetVisibleEndTime(), m_durationFormat,
                     startLabel, endLabel);
    dc.DrawLabel(endLabel, m_areas.timeLabels, wxALIGN_RIGHT | wxALIGN_TOP);
    dc.DrawLabel(startLabel, m_areas.timeLabels, wxALIGN_LEFT | wxALIGN_TOP);
}

void OscilloscopeDiagramPanel::DrawInfoLine(wxDC& dc)
{
    const wxDateTime start = m_scopeData->GetStartDateTime();
    // Without a valid start time the whole line is left out, the comment included.
    if (!start.IsValid())
        return;
    const wxString text = start.Format(wxT("%x %X    ")) + m_scopeData->GetComment();
    dc.DrawLabel(text, m_areas.infoLine, wxALIGN_LEFT | wxALIGN_TOP);
}

void OscilloscopeDiagramPanel::DrawCurves(wxDC& dc)
{
    // Set before the early return, so that a drawing without points reports no columns.
    m_drawnColumns = 0;
    if (m_scopeData->GetNoOfPoints() == 0)
        return;
    // The curves are drawn some columns beyond both sides of the diagram, and values may lie above
    // or below it; the clipping cuts this off.
    wxDCClipper clip(dc, m_areas.diagram);
    // Names everything that the reduced curves are reused by: the data's change count, the range
    // of samples, the diagram size and the channels shown. As long as all are equal, a repaint
    // uses m_curves again without reducing.
    CurvesKey key;
    key.changeCount = m_scopeData->GetChangeCounter();
    key.firstIndex = m_scopeData->GetRawData().GetFirstSampleIndex();
    key.lastIndex = m_scopeData->GetRawData().GetLastSampleIndex();
    key.diagramSize = m_areas.diagram.GetSize();
    for (int i = 0; i < m_legendCount; ++i) {
        if (m_legend[i].shown)
            key.channels.push_back(static_cast<uint32_t>(m_legend[i].channel));
    }
    // Long recordings have many points per pixel column; only four of each draw anything.
    if (!m_curvesReduced || !(key == m_curvesKey)) {
        m_scopeData->ReduceCurves(key.channels, m_curves);
        m_curvesKey = key;
        m_curvesReduced = true;
    }
    // Columns count from the left edge of the diagram. The extra ones on each side let a line that
    // comes from a point just outside reach the edge.
    const scope::ShownColumns shown{-lmx::ScopeData::kColumnsBesideDiagram,
                                    m_areas.diagram.width - 1 + lmx::ScopeData::kColumnsBesideDiagram};
    // m_curves holds entries for shown channels only, in legend order. With entries 0 and 2 shown
    // and 1 hidden, entry 2 uses curve 1, so this index must not advance for hidden ones.
    size_t curve = 0;
    for (int i = 0; i < m_legendCount; ++i) {
        const LegendEntry& entry = m_legend[i];
        if (!entry.shown)
            continue;
        const std::vector<wxPoint>& points = m_curves[curve++];
        dc.SetPen(wxPen(entry.colour, 1, wxPENSTYLE_SOLID));
        m_drawnColumns +=
            scope::DrawColumnCurve(dc, points.data(), points.size(), m_areas.diagram.GetTopLeft(), shown);
    }
}

unsigned OscilloscopeDiagramPanel::GetDecimation() const
{
    const double duration = m_scopeData->GetDuration();
    const uint32_t records = m_scopeData->GetNoOfSamples();
    // The result is a number of timer ticks; 0 lets every tick redraw a running recording. Later
    // tests override earlier ones: 700 s with 15000 samples first gives 2, then 4.
    unsigned decimation = 0;
    if (duration > 60 || records > 10000)
        decimation = 2;
    if (duration > 600 || records > 20000)
        decimation = 4;
    if (duration > 3600)
        decimation = 10;
    return decimation;
}

void OscilloscopeDiagramPanel::OnTimer(wxTimerEvent&)
{
    if (!m_scopeData)
        return;
    const unsigned decimation = GetDecimation();
    ++g_tickCounter;
    // A changed count redraws at once, whatever the decimation. With an unchanged count only a
    // running recording is redrawn, once enough ticks have gone by. The tick counter belongs to
    // all panels together, so each panel's ticks raise it and any panel's timed redraw sets it
    // back.
    if (m_scopeData->GetChangeCounter() == m_drawnChangeCount &&
        !(g_tickCounter >= decimation && m_scopeData->GetState() == lmx::ScopeData::StateRecording))
        return;
    RedrawNow();
    // The data moves under a resting mouse, which sends no motion event, so the read-out is
    // renewed here as well.
    UpdateCursorInfo(ScreenToClient(wxGetMousePosition()));
    g_tickCounter = 0;
}

void OscilloscopeDiagramPanel::RedrawNow()
{
    m_timerDriven = true;
    Refresh(true);
    // Update paints before it returns, so DrawAtSize runs while m_timerDriven is set. With Refresh
    // alone the paint would come later and find the flag cleared.
    Update();
    m_timerDriven = false;
}

void OscilloscopeDiagramPanel::UpdateCursorInfo(const wxPoint& point)
{
    if (!m_scopeData)
        return;
    const wxRect& diagram = m_areas.diagram;
    const int64_t index = m_scopeData->FindSampleAtX(point.x - diagram.x);
    wxString text = g_textTime.GetText() + wxT(" = ");
    // No sample at this column: outside the diagram the tip is removed, inside it the time alone
    // is shown, worked out from the mouse position.
    if (index < 0) {
        if (!diagram.Contains(point)) {
            UnsetToolTip();
            return;
        }
        const double start = m_scopeData->GetVisibleStartTime();
        const double end = m_scopeData->GetVisibleEndTime();
        // Linear between the visible ends: with 10 s to 20 s over 500 pixels, a point 100 pixels
        // in gives 10 / 500 * 100 + 10 = 12 s. An empty diagram gives the start time instead of a
        // division by zero.
        const double seconds =
            diagram.width > 0 ? (end - start) / diagram.width * (point.x - diagram.x) + start : start;
        int milliseconds = ClampToInt(std::floor(seconds * 1000));
        const double interval = m_scopeData->GetSampleInterval();
        if (interval > 0) {
            // Rounds to the nearest multiple of the sample interval: 12130 ms at 0.25 s is 48.52
            // intervals, so step 49 and 12250 ms.
            const double step = std::floor(milliseconds * 0.001 / interval + 0.5);
            milliseconds = ClampToInt(std::floor(step * 1000 * interval + 0.5));
        }
        text += lmx::FormatDuration(milliseconds, m_durationFormat, nullptr);
    } else {
        const auto record = static_cast<lmx::ScopeData::Index>(index);
        text += lmx::FormatDuration(ClampToInt(std::floor(m_scopeData->GetSampleTime(record) * 1000 + 0.0005)),
                                    m_durationFormat, nullptr);
        // Goes through all valid channels, so the values of hidden ones are listed too.
        for (uint32_t channel : m_scopeData->GetValidChannels())
            text += wxT("\n") + m_scopeData->GetChannelInfo(channel).GetName() + wxT(" = ") +
                    FormatChannelValue(channel, m_scopeData->GetSampleValue(channel, record));
    }
    // This runs on every mouse move and timed redraw, so a text that is already shown is not set
    // again.
    if (GetToolTipText() != text || GetToolTipText().empty())
        SetToolTip(text);
}

wxSize OscilloscopeDiagramPanel::GetPictureSize() const
{
    wxSize size = GetClientSize();
    // Width and height are raised separately, so a picture may have other proportions than the
    // panel.
    size.IncTo(wxSize(kPictureMinimumWidth, kPictureMinimumHeight));
    return size;
}

void OscilloscopeDiagramPanel::RenderToBitmap(wxBitmap& bitmap)
{
    RenderToBitmap(bitmap, GetClientSize());
}

// A picture for the clipboard, a file or a drag is drawn off the screen at
// least at a size where ten divisions can be read, whatever room the window
// leaves the panel.
void OscilloscopeDiagramPanel::RenderPicture(wxBitmap& bitmap)
{
    RenderToBitmap(bitmap, GetPictureSize());
}

void OscilloscopeDiagramPanel::RenderToBitmap(wxBitmap& bitmap, wxSize size)
{
    // A panel without any room would otherwise ask for a bitmap of size 0, which cannot be
    // created.
    size.IncTo(wxSize(1, 1));
    wxClientDC clientDC(this);
    bitmap.Create(size.x, size.y, clientDC);
    wxMemoryDC dc(bitmap);
    // Drawing lays the areas out for the picture's size and overwrites m_areas, so the panel's own
    // are kept for the end.
    const Areas shown = m_areas;
    m_drawingPicture = true;
    DrawAtSize(dc, size);
    m_drawingPicture = false;
    // The bitmap must be released from the memory DC before the caller can use it elsewhere.
    dc.SelectObject(wxNullBitmap);
    if (size != GetClientSize()) {
        // The read-out under the mouse and the curves go by the panel's own areas again.
        m_areas = shown;
        // The areas are empty when the panel has not been laid out yet; then there is no size to
        // give back. The Refresh below makes the next paint compute the points for the panel
        // again.
        if (m_scopeData && !m_areas.diagram.IsEmpty())
            m_scopeData->SetDiagramSize(m_areas.diagram.GetSize());
        Refresh(false);
    }
}

void OscilloscopeDiagramPanel::CopyToClipboard()
{
    wxBitmap picture;
    RenderPicture(picture);
    wxClipboard* clipboard = wxTheClipboard;
    // On systems with a separate primary selection this chooses the ordinary clipboard, the one
    // that Copy and Paste use.
    clipboard->UsePrimarySelection(false);
    if (!clipboard->Open())
        return;
    // The clipboard takes ownership of the data object, so it is not deleted here.
    clipboard->SetData(new wxBitmapDataObject(picture));
    clipboard->Close();
}

void OscilloscopeDiagramPanel::SaveImage()
{
    wxBitmap picture;
    // Rendered before the dialog opens, so the file shows the moment of the command even if a
    // recording goes on while the user picks a name.
    RenderPicture(picture);
    lmx::FileWildcard types;
    types.AddImageType(wxBITMAP_TYPE_PNG);
    types.AddImageType(wxBITMAP_TYPE_BMP);
    scope::SaveFileRequest request;
    request.parent = this;
    request.message = g_titleSaveImage.GetText();
    request.wildcard = types;
    lmx::ReadWindowSetting(this, kPathImageFilesKey, request.directory);
    const scope::SaveFileAnswer answer = scope::AskSaveFile(request);
    if (!answer.ok)
        return;
    // Remembered once the dialog is confirmed, whether or not the saving below succeeds. The image
    // type goes by the chosen filter entry.
    lmx::WriteWindowSetting(this, kPathImageFilesKey, answer.directory);
    const auto type = static_cast<wxBitmapType>(types.GetBitmapType(answer.filterIndex));
    wxString errorText;
    if (!scope::SaveImageFile(picture, answer.path, type, errorText))
        ReportError(this, errorText);
}

void OscilloscopeDiagramPanel::AppendContextMenuItems(wxMenu& menu)
{
    menu.Append(kIdCopy, lmx::stdtext::MenuEditCopy.GetText(), lmx::stdtext::HelpTextEditCopy.GetText());
    OscilloscopeMenu::AppendMenuItems(GetDocument(), &menu);
}

void OscilloscopeDiagramPanel::BindFrameHandlers()
{
    // The frame is kept in m_frame so that UnbindFrameHandlers addresses the same window. The
    // handlers let the frame's own menu reach this panel, which the event table alone would not
    // do.
    m_frame = lmx::GetTopLevelParent(this);
    if (!m_frame)
        return;
    m_frame->Bind(wxEVT_MENU, &OscilloscopeDiagramPanel::OnCopy, this, kIdCopy);
    m_frame->Bind(wxEVT_MENU, &OscilloscopeDiagramPanel::OnSaveImage, this, OscilloscopeMenu::kIdExportImage);
}

void OscilloscopeDiagramPanel::UnbindFrameHandlers()
{
    if (!m_frame)
        return;
    // Unbind finds a handler only when event, method, object and id are the same as in Bind, so
    // both lists must change together.
    m_frame->Unbind(wxEVT_MENU, &OscilloscopeDiagramPanel::OnCopy, this, kIdCopy);
    m_frame->Unbind(wxEVT_MENU, &OscilloscopeDiagramPanel::OnSaveImage, this, OscilloscopeMenu::kIdExportImage);
    m_frame = nullptr;
}

void OscilloscopeDiagramPanel::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void OscilloscopeDiagramPanel::OnEraseBackground(wxEraseEvent&)
{
    // The paint covers the whole client area.
}

void OscilloscopeDiagramPanel::OnSize(wxSizeEvent& event)
{
    // The layout depends on the whole size, so everything is redrawn and not just the newly
    // uncovered part.
    Refresh();
    event.Skip();
}

void OscilloscopeDiagramPanel::OnMouseMove(wxMouseEvent& event)
{
    if (m_scopeData)
        UpdateCursorInfo(event.GetPosition());
    event.Skip();
}

void OscilloscopeDiagramPanel::OnContextMenu(wxContextMenuEvent&)
{
    if (!m_scopeData)
        return;
    lmx::PopupMenu menu(this);
    AppendContextMenuItems(menu);
    menu.Popup();
}

void OscilloscopeDiagramPanel::OnLeftDown(wxMouseEvent& event)
{
    wxBitmap picture;
    RenderPicture(picture);
    wxBitmapDataObject data(picture);
    wxDropSource source(this);
    source.SetData(data);
    // Returns only when the drag has ended, so the picture and data object can live on the stack.
    // A press on the left button offers the picture at once, without waiting for a mouse move.
    source.DoDragDrop();
    event.Skip();
}

void OscilloscopeDiagramPanel::OnCopy(wxCommandEvent&)
{
    CopyToClipboard();
}

void OscilloscopeDiagramPanel::OnSaveImage(wxCommandEvent&)
{
    SaveImage();
}
