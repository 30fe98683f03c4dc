// The screen of the oscilloscope: the division grid, the curves of one
// recording, a ground symbol at each channel's zero line, the values at the
// diagram's edges, the visible time span, a bar showing which part of the
// recording is in view, a legend and an information line. A tool tip reads out
// the time and every channel's value under the mouse. A timer polls the
// recording and redraws only when something changed, less often for long
// recordings. The picture goes to the clipboard, an image file or a drag.
#pragma once

#include "common.wx/lmxclock.h"
#include "common.wx/lmxnumberformat.h"
#include "src/kit/mainpanel.h"
#include "src/scope/columnpolyline.h"

#include <wx/bitmap.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

class OscilloscopeMenu;

namespace lmx {
class ScopeData;
}

class OscilloscopeDiagramPanel : public MainPanel {
public:
    enum : int {
        kTimerId = 6004,
        kIdCopy = 5032, // the toolkit's copy command
    };
    // The timer interval when the setting "UpdateInterval" is missing, in milliseconds.
    static constexpr int kDefaultUpdateInterval = 100;
    static constexpr int kLegendEntries = 4;
    static constexpr unsigned kColourCount = 7;

    struct LegendEntry {
        int channel = -1; // -1: the entry is empty
        wxColour colour = *wxBLACK;
        wxString topText;
        wxString bottomText;
        wxString legendText;
        bool shown = false;
    };

    // The areas of the last layout.
    struct Areas {
        wxRect diagram;
        wxRect timeLabels;
        wxRect zeroSymbols;
        wxRect legendCells[kLegendEntries];
        wxRect rangeBar;
        wxRect infoLine;
        wxRect valueLabels;
    };

    OscilloscopeDiagramPanel(lmx::ScopeData* scopeData, InverterDocument* document, wxWindow* parent,
                             wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                             const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                             const wxString& name = wxT("OscilloscopeDiagramPanel"));
    ~OscilloscopeDiagramPanel() override;

    // Null also stops the timer; a recording set later does not restart it.
    virtual void SetScopeData(lmx::ScopeData* scopeData);
    lmx::ScopeData* GetScopeData() const { return m_scopeData; }

    void SetDocument(InverterDocument* document) override;
    void RequestValues() override {}
    wxWindow* GetHostWindow() override { return this; }

    // An index above 6 is ignored by the setter and reads colour 0.
    void SetColour(unsigned index, const wxColour& colour);
    wxColour GetColour(unsigned index) const;

    virtual void Draw(wxDC& dc);
    // Draws the whole panel as if its client area had the given size.
    void DrawAtSize(wxDC& dc, const wxSize& client);
    // The panel as it shows, into a bitmap of its client size.
    void RenderToBitmap(wxBitmap& bitmap);
    // The picture that copy, export and drag hand on, at GetPictureSize.
    void RenderPicture(wxBitmap& bitmap);
    // The size of an exported picture: the panel's, and never below the minimum picture size.
    wxSize GetPictureSize() const;
    static constexpr int kPictureMinimumWidth = 800;
    static constexpr int kPictureMinimumHeight = 600;
    void CopyToClipboard();
    void SaveImage();
    // Sets or removes the tool tip for the mouse at point (client coordinates).
    void UpdateCursorInfo(const wxPoint& point);
    // The context menu's items: copy, then the scope menu's items.
    void AppendContextMenuItems(wxMenu& menu);

    const Areas& GetAreas() const { return m_areas; }
    // The pixel columns of all curves that the last paint drew.
    size_t GetDrawnColumns() const { return m_drawnColumns; }
    const LegendEntry& GetLegendEntry(int index) const { return m_legend[index]; }
    int GetLegendCount() const { return m_legendCount; }
    lmx::ClockTimer& GetTimer() { return m_timer; }
    OscilloscopeMenu& GetScopeMenu() { return *m_menu; }

    // The labels of the visible span's start and end: the end label chooses its
    // form and the start label takes the same one, so that both read alike.
    static void FormatTimeLabels(double startSeconds, double endSeconds, const lmx::DurationFormat& format,
                                 wxString& startLabel, wxString& endLabel);

    // Every panel of the process counts the same timer ticks.
    static unsigned GetTickCounter();

protected:
    // Paints at once, as a redraw of the timer.
    virtual void RedrawNow();

private:
    void InitColours();
    void ResetLegend();
    void UpdateLegend();
    void LayoutAreas(wxDC& dc, const wxRect& client);
    void RenderToBitmap(wxBitmap& bitmap, wxSize size);
    void DrawRangeBar(wxDC& dc);
    void DrawChannelMarks(wxDC& dc);
    void DrawTimeLabels(wxDC& dc);
    void DrawInfoLine(wxDC& dc);
    void DrawCurves(wxDC& dc);
    wxString FormatChannelValue(uint32_t channel, double value) const;
    void BindFrameHandlers();
    void UnbindFrameHandlers();
    // How many timer ticks a recording of this size lets pass between redraws.
    unsigned GetDecimation() const;

    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnSaveImage(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

    lmx::ScopeData* m_scopeData;
    lmx::ClockTimer m_timer;
    Areas m_areas;
    lmx::DurationFormat m_durationFormat;
    LegendEntry m_legend[kLegendEntries];
    wxColour m_colours[kColourCount];
    int m_legendCount = 0;
    int m_lineHeight = 12;
    int m_drawnChangeCount = 0;
    size_t m_drawnColumns = 0;
    bool m_timerDriven = false;
    // Drawing the picture that is exported or copied: without the range bar, which works only on screen.
    bool m_drawingPicture = false;
    wxWindow* m_frame = nullptr;
    std::unique_ptr<OscilloscopeMenu> m_menu;
    // The shown channels' curves reduced to pixel columns, and what they were
    // reduced for: a redraw of an unchanged recording draws them again.
    struct CurvesKey {
        int changeCount = 0;
        uint64_t firstIndex = 0;
        uint64_t lastIndex = 0;
        wxSize diagramSize;
        std::vector<uint32_t> channels;
        bool operator==(const CurvesKey& other) const
        {
            return changeCount == other.changeCount && firstIndex == other.firstIndex &&
                   lastIndex == other.lastIndex && diagramSize == other.diagramSize && channels == other.channels;
        }
    };
    CurvesKey m_curvesKey;
    bool m_curvesReduced = false;
    std::vector<std::vector<wxPoint>> m_curves;

    wxDECLARE_CLASS(OscilloscopeDiagramPanel);
    wxDECLARE_EVENT_TABLE();
};
