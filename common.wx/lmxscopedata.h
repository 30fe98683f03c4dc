// The recording model of an oscilloscope: the presentation and scaling of
// every channel, the time axis, the acquisition settings and state, and the
// diagram points of the held records, mapped incrementally as records arrive.
//
// It sits over a raw sample store that it does not own. Everything here runs
// on the GUI thread; a communication thread only writes into the store's
// input ring, which UpdatePoints and SetState take over.
#pragma once

#include "common.wx/lmxrecordextremes.h"
#include "core/lmscoperawdata.h"

#include <wx/colour.h>
#include <wx/datetime.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lmx {

// How one channel is shown: legend name, unit, decimals, the per-division
// text (display only, never parsed) and the curve colour.
class ChannelInfo {
public:
    ChannelInfo();
    ChannelInfo(const wxString& name, const wxString& unit, int precision, const wxColour& colour);

    const wxString& GetName() const { return m_name; }
    const wxString& GetUnit() const { return m_unit; }
    // Negative: the automatic number form.
    int GetPrecision() const { return m_precision; }
    const wxString& GetPerDiv() const { return m_perDiv; }
    void SetPerDiv(const wxString& perDiv) { m_perDiv = perDiv; }
    const wxColour& GetColour() const { return m_colour; }
    void SetColour(const wxColour& colour) { m_colour = colour; }

private:
    wxString m_name;
    wxString m_unit;
    int m_precision = 0;
    wxString m_perDiv;
    wxColour m_colour;
};

class ScopeData {
public:
    using Index = lm::ScopeRawData::Index;
    // The current time as a 100 ns time stamp since 1601-01-01 UTC.
    using FileTimeClock = std::function<uint64_t()>;

    enum ScopeState : int32_t {
        StateIdle = 1,           // no recording, or the last start failed
        StateStartRequested = 2, // the start command was queued
        StateRecording = 3,
        StateFinished = 4,       // samples held and complete
    };

    // The constant of the channel top and bottom: half of the default ten
    // vertical divisions, whatever the division count.
    static constexpr double kHalfValueDivisions = 5.0;
    // Roll-mode trimming and the finished duration allow this much slack, in seconds.
    static constexpr double kDurationSlack = 0.05;
    // Columns beside the diagram's edges whose curve is reduced and drawn
    // too: the rasteriser's rounding of a line ending just outside can reach
    // an edge column's pixels.
    static constexpr int kColumnsBesideDiagram = 2;

    explicit ScopeData(lm::ScopeRawData& rawData);
    ScopeData(const ScopeData&) = delete;
    ScopeData& operator=(const ScopeData&) = delete;
    ~ScopeData();

    lm::ScopeRawData& GetRawData() { return m_rawData; }
    const lm::ScopeRawData& GetRawData() const { return m_rawData; }
    // The clock of roll-mode trimming while recording; lm::GetCurrentFileTime by default.
    void SetClock(FileTimeClock clock);

    // Sizes every per-channel table and the point buffer for the store's
    // current channel count and capacity and resets the display settings,
    // comment, state and change counter. Needed whenever the store is
    // re-created with another size.
    void CreateChannelArrays();
    // Makes the store again with this size, with or without an input ring, and
    // drops its records; the acquisition settings, the time axis and every
    // channel that remains keep their signal, scaling and presentation.
    void RecreateStore(uint32_t maxNoOfSamples, uint32_t noOfChannels, bool withInput);

    uint32_t GetNoOfChannels() const;
    uint32_t GetNoOfValidChannels() const;
    uint32_t GetMaxNoOfSamples() const;
    uint32_t GetNoOfSamples() const;
    uint32_t GetChannelId(uint32_t channel) const;
    bool IsChannelValid(uint32_t channel) const;
    void SetChannelId(uint32_t channel, uint32_t id);
    void SetInvalidId(uint32_t id);
    // The channels with a valid signal id, ascending.
    const std::vector<uint32_t>& GetValidChannels() const { return m_validChannels; }
    void RebuildValidChannels();
    void ClearData();
    bool AddSampleAt(std::vector<double>& values, int64_t time);

    // Channel presentation; a channel out of range reads a shared black default.
    const ChannelInfo& GetChannelInfo(uint32_t channel) const;
    void SetChannelInfo(uint32_t channel, const ChannelInfo& info);
    void SetChannelScale(double valuePerDivision, uint32_t channel);
    double GetChannelScale(uint32_t channel) const;
    void SetChannelPosition(double divisions, uint32_t channel);
    double GetChannelPosition(uint32_t channel) const;
    void SetChannelVisible(uint32_t channel, bool visible);
    bool IsChannelVisible(uint32_t channel) const;
    // Factor and offset that the store applies to the channel's new values.
    void SetChannelScaleRaw(double factor, uint32_t channel);
    void SetChannelOffsetRaw(double offset, uint32_t channel);
    double GetChannelScaleRaw(uint32_t channel) const;
    double GetChannelOffsetRaw(uint32_t channel) const;
    // The values at the upper and lower edge of the diagram.
    double GetChannelTop(uint32_t channel) const;
    double GetChannelBottom(uint32_t channel) const;
    // The next scale of the series 1, 2, 5, 10, ...; a scale <= 0 becomes 1.
    void StepUpScale(uint32_t channel);

    // Time axis and diagram.
    void SetTimePerDivision(double seconds);
    double GetTimePerDivision() const { return m_timePerDivision; }
    void SetTimePosition(double divisions);
    double GetTimePosition() const { return m_timePosition; }
    uint32_t GetNoOfTimeDivisions() const { return m_timeDivisions; }
    uint32_t GetNoOfValueDivisions() const { return m_valueDivisions; }
    double GetVisibleStartTime() const;
    double GetVisibleEndTime() const;
    double GetLastDivisionStartTime() const;
    void SetDiagramSize(const wxSize& size);
    double GetTimeZeroX() const;
    double GetZeroY(uint32_t channel) const;
    wxPoint GetZeroPoint(uint32_t channel) const;

    // The channel's row of diagram points, GetNoOfPoints() of them mapped,
    // oldest held record first; null for a channel out of range. The points
    // are mapped when first asked for after a change, not by UpdatePoints.
    const wxPoint* GetChannelPoints(uint32_t channel) const;
    // The channels' curves reduced to pixel columns: per column of the held
    // records' points its first and last point and a point at its lowest and
    // at its highest pixel row, as ReduceToColumnExtremes makes them of
    // GetChannelPoints (where several records share an extreme row, another
    // of them may stand for it). Long stretches of records are taken from
    // their extremes kept by blocks, so the work grows with the columns, not
    // the records. Only the records whose x lies in the diagram's columns
    // (and kColumnsBesideDiagram more on each side) are reduced, found by
    // bisection on their times, and beside them the last record before and
    // the first after those columns, each as a single point, so that the
    // lines to the diagram's edges stay as they are; records out of time
    // order are all reduced. curves gets one curve per channel asked for.
    void ReduceCurves(const std::vector<uint32_t>& channels, std::vector<std::vector<wxPoint>>& curves) const;
    // How many records the last ReduceCurves took: a redraw costs what is on screen.
    uint64_t GetReducedRecords() const { return m_reducedRecords; }
    uint32_t GetNoOfPoints() const { return m_noOfPoints; }
    // Takes new input, trims in roll mode and maps what is new or marked;
    // returns the change counter.
    int UpdatePoints();
    // Counts every change that may alter the picture; a panel compares it with
    // the count it drew last.
    int GetChangeCounter() const { return m_changeCounter; }
    void ResetPoints();
    // Forgets the points of records below first (they left the store).
    void DropPointsBefore(Index first);
    // Roll mode: drops records older than the duration before the newest
    // record, respectively before the clock's time.
    void DiscardToDuration();
    void DiscardToDurationLive();

    // Acquisition settings and state.
    double GetDuration() const { return m_duration; }
    void SetDuration(double seconds);
    double GetSampleInterval() const { return m_sampleInterval; }
    void SetSampleInterval(double seconds);
    bool IsRollMode() const { return m_rollMode; }
    // Ignored while the store holds a record.
    void SetRollMode(bool rollMode);
    bool IsAutoScale() const { return m_autoScale; }
    void SetAutoScale(bool autoScale) { m_autoScale = autoScale; }
    bool IsStopOnError() const { return m_stopOnError; }
    void SetStopOnError(bool stop) { m_stopOnError = stop; }
    bool IsStopOnVirtualOutput() const { return m_stopOnVirtualOutput; }
    void SetStopOnVirtualOutput(bool stop) { m_stopOnVirtualOutput = stop; }
    int GetTriggerSource() const { return m_triggerSource; }
    void SetTriggerSource(int source) { m_triggerSource = source; }
    double GetTriggerThreshold() const { return m_triggerThreshold; }
    void SetTriggerThreshold(double threshold) { m_triggerThreshold = threshold; }
    int GetPrescaler() const { return m_prescaler; }
    void SetPrescaler(int prescaler) { m_prescaler = prescaler; }
    void GetScopeSettings(uint32_t (&words)[9]) const;
    void SetScopeSettings(const uint32_t (&words)[9]);
    void GetScopeStatus(uint32_t (&words)[3]) const;
    void SetScopeStatus(const uint32_t (&words)[3]);
    void GetScopeInfo(uint32_t (&words)[16]) const;

    ScopeState GetState() const { return m_state; }
    // Entering StateFinished takes the remaining input, trims in roll mode and
    // rounds the duration up to whole seconds.
    void SetState(ScopeState state);
    const wxString& GetComment() const { return m_comment; }
    void SetComment(const wxString& comment);
    // The oldest held record's time; invalid when the store is empty.
    wxDateTime GetStartDateTime() const;
    // Seconds from the oldest to the newest held record.
    double GetRecordedDuration() const;

    // Seconds since the oldest held record.
    double GetSampleTime(Index index) const;
    double GetSampleValue(uint32_t channel, Index index) const;
    // The absolute index of the nearest held record (the later one on a tie), or -1.
    int64_t FindSampleAtX(int x) const;
    int64_t FindSampleAtTime(double seconds) const;
    int64_t FindSampleAtTimeStamp(uint64_t timeStamp) const;
    // One row per held record: its time and every valid channel's value, "%f".
    wxString FormatCsvRows(const wxString& separator, const wxString& quote) const;
    // The same rows for the held records first .. last only, so that a long
    // recording can be written in blocks.
    wxString FormatCsvRows(Index first, Index last, const wxString& separator, const wxString& quote) const;
    // The same rows in UTF-16LE, the form a CSV file is written in, handed to
    // write a piece of whole rows at a time (about kCsvPieceBytes), in order;
    // false once write refused a piece (nothing more is formatted then). A
    // long output is written on a second thread while its next piece is
    // formatted; every call of write has returned when this returns.
    static constexpr size_t kCsvPieceBytes = 256 * 1024;
    using BytesSink = std::function<bool(const char* bytes, size_t size)>;
    bool WriteCsvRowsUtf16LE(Index first, Index last, const wxString& separator, const wxString& quote,
                             const BytesSink& write) const;

private:
    struct ChannelState {
        ChannelInfo info;
        bool visible = true;
        bool remap = true;
        double maximum = 0.0;
        double minimum = 0.0;
        double position = 0.0;
        double scale = 1.0;
    };

    bool HasChannel(uint32_t channel) const { return channel < m_channels.size(); }
    void CountChange() { ++m_changeCounter; }
    void DiscardToDurationBefore(uint64_t windowEnd);
    void MapTimes(Index from, Index last);
    // Maps what UpdatePoints took and no point holds yet.
    void MapPendingPoints();
    bool IsRemapPending() const;
    // Keeps the extremes of the records from .. last, built again from the
    // first held record when the channels or their value positions changed.
    void AddExtremes(Index from, Index last);
    // Whether the kept extremes are of the valid channels at their present value positions.
    bool ExtremesFitChannels() const;
    double PixelsPerSecond() const;
    double PixelsPerValue(uint32_t channel) const;
    int XOfRecord(Index index, int64_t firstTime, double pixelsPerSecond, double zeroX) const;
    // The last record, at most bound, of the column run that starts at first;
    // nextX gets the x of the record after it, when there is one.
    Index ColumnRunEnd(Index first, Index bound, int x, Index guessLength, int64_t firstTime,
                       double pixelsPerSecond, double zeroX, int& nextX) const;
    // Whether x never falls from one held record to the next.
    bool XFollowsIndex() const;
    // The held records first .. end - 1 whose x lies in the diagram's columns
    // and kColumnsBesideDiagram on each side; only while XFollowsIndex.
    struct ShownRecords {
        Index first = 0;
        Index end = 0;
    };
    ShownRecords FindShownRecords() const;
    bool CanReduceFromExtremes(const std::vector<uint32_t>& channels) const;
    // ReduceCurves from the mapped points, where the kept extremes do not serve.
    void ReduceMappedPoints(const std::vector<uint32_t>& channels, std::vector<std::vector<wxPoint>>& curves) const;
    void AutoScale(uint32_t channel, Index from, Index last);
    void MapValues(uint32_t channel, Index from, Index last);
    wxPoint& PointAt(uint32_t channel, Index index);

    lm::ScopeRawData& m_rawData;
    FileTimeClock m_clock;
    std::vector<ChannelState> m_channels;
    std::vector<uint32_t> m_validChannels;
    // Channel-major, m_rowLength points per channel.
    std::vector<wxPoint> m_points;
    uint32_t m_rowLength = 0;
    uint32_t m_noOfPoints = 0;
    Index m_firstMapped = 0;
    Index m_lastMapped = 0;
    bool m_timeRemap = true;
    // The points are mapped up to here (when m_pointsMapped).
    Index m_mappedTo = 0;
    bool m_pointsMapped = false;
    RecordExtremes m_extremes;
    // The channels and their value positions the extremes were kept for.
    std::vector<uint32_t> m_extremeChannels;
    std::vector<int32_t> m_extremeSlots;
    bool m_extremesValid = false;
    // The last held record whose time lies before its predecessor's (columns
    // are then no longer runs in time order), and the newest time seen.
    Index m_timeDescentAt = 0;
    bool m_timeDescends = false;
    int64_t m_lastExtremeTime = 0;
    mutable uint64_t m_reducedRecords = 0;

    bool m_stopOnError = false;
    bool m_stopOnVirtualOutput = false;
    bool m_rollMode = false;
    bool m_autoScale = false;
    double m_timePerDivision = 0.1;
    int m_width = 0;
    int m_height = 0;
    uint32_t m_timeDivisions = 10;
    uint32_t m_valueDivisions = 10;
    double m_timePosition = 0.0;
    double m_duration = 1.0;
    double m_sampleInterval = 0.02;
    ScopeState m_state = StateIdle;
    wxString m_comment;
    int m_changeCounter = 0;
    int m_triggerSource = 0;
    double m_triggerThreshold = 0.0;
    int m_prescaler = 1;
};

} // namespace lmx
