#include "common.wx/lmxscopedata.h"

#include "common.wx/lmxcolumnreduction.h"
#include "common.wx/lmxcsvstring.h"
#include "common.wx/lmxdrawutil.h"
#include "core/lmoverlappedwriter.h"
#include "core/lmparse.h"
#include "core/lmwstring.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace lmx {

namespace {

// Every number of Digits decimal digits ("00" to "99" for two) as UTF-16LE,
// each in a slot of Slot bytes.
template <int Digits, size_t Slot>
struct DigitTable {
    static constexpr int kCount = Digits == 2 ? 100 : 1000;
    char bytes[kCount][Slot];
};

template <int Digits, size_t Slot>
constexpr DigitTable<Digits, Slot> MakeDigitTable()
{
    DigitTable<Digits, Slot> table{};
    for (int i = 0; i < table.kCount; ++i) {
        int rest = i;
        for (int digit = Digits - 1; digit >= 0; --digit, rest /= 10)
            table.bytes[i][2 * digit] = static_cast<char>('0' + rest % 10);
    }
    return table;
}

// Two digits in four bytes, and three in six of eight: a number's six
// decimals are two lookups.
constexpr DigitTable<2, 4> kDigitPairs = MakeDigitTable<2, 4>();
constexpr DigitTable<3, 8> kDigitTriples = MakeDigitTable<3, 8>();

// Rows of numbers, each as "%f" writes it (six decimals, the locale's decimal
// point), fields quoted like a CSV table's, appended to out as UTF-16LE, the
// form the CSV file is written in: an export writes millions of them, so a
// number is converted without a format parse and goes straight into the
// file's bytes. Only when a number can hold a character that the table must
// quote or escape (a separator or quote among the digits, the sign or the
// decimal point) is each field checked and, where needed, quoted.
class CsvNumberRows {
public:
    CsvNumberRows(const wxString& separator, const wxString& quote, size_t channels,
                  const ScopeData::BytesSink& write)
        : m_separator(separator),
          m_quote(quote),
          m_fieldEnds(separator + wxT("\n")),
          m_special(separator + quote + wxT("\n'\t")),
          m_decimalPoint(DecimalPoint()),
          m_channels(channels),
          m_rowBytes((channels + 1) * kMaxFieldBytes + 2),
          m_staged(std::max<size_t>(ScopeData::kCsvPieceBytes, 2 * m_rowBytes)),
          m_writer(write)
    {
        const wxString numberCharacters = wxT("0123456789-infa") + m_decimalPoint;
        // The fast way writes a one-character separator and decimal point,
        // which every known locale and every separator offered have.
        m_checkFields = numberCharacters.find_first_of(m_special) != wxString::npos ||
                        !SingleUnit(separator, m_separatorUnit) || !SingleUnit(m_decimalPoint, m_pointUnit);
    }

    // Room for one more row of any length.
    bool HasRoom() const { return m_staged.size() - m_used >= m_rowBytes; }

    // One row: the time in seconds, then one value per channel.
    void AddRow(double seconds, const double* values)
    {
        if (m_checkFields) {
            AddCheckedRow(seconds, values);
            return;
        }
        // Locals, not members: the compiler need not reload them after every
        // character written.
        const uint16_t separator = m_separatorUnit;
        const uint16_t point = m_pointUnit;
        const size_t channels = m_channels;
        char* out = m_staged.data() + m_used;
        out = WriteNumber(seconds, out, point);
        for (size_t channel = 0; channel < channels; ++channel) {
            std::memcpy(out, &separator, 2);
            out = WriteNumber(values[channel], out + 2, point);
        }
        out = PutCharacter(out, '\n');
        m_used = size_t(out - m_staged.data());
    }

    // Hands the staged rows to the writer, which writes them while the next
    // rows are formatted; false once a piece was refused.
    bool Flush()
    {
        if (m_used > 0 && !m_failed && !m_writer.Hand(m_staged, m_used))
            m_failed = true;
        m_used = 0;
        return !m_failed;
    }

    // Waits until every row is written; false once a piece was refused.
    bool Finish()
    {
        const bool flushed = Flush();
        return m_writer.Finish() && flushed;
    }

private:
    // The largest double has 309 digits before the point; a field quoted for
    // the table can double its characters and add two quotes.
    static constexpr size_t kMaxDigits = 330;
    static constexpr size_t kMaxFieldBytes = 2 * (2 * kMaxDigits + 2) + 2;
    // Below this, a value times 10^6 is computed with an error far below the
    // distance to a rounding boundary that the fast path demands.
    static constexpr double kFastLimit = 1099511627776.0; // 2^40

    // The decimal point "%f" uses: that of the C library's numeric locale.
    static wxString DecimalPoint()
    {
        const lconv* conventions = std::localeconv();
        const char* point = conventions ? conventions->decimal_point : nullptr;
        return (point && *point) ? wxString(point) : wxString(wxT("."));
    }

    // The text's one UTF-16 unit as the two bytes of the file's form; false
    // for any other length.
    static bool SingleUnit(const wxString& text, uint16_t& unit)
    {
        std::string encoded;
        lm::AppendUtf16LE(encoded, text.wc_str(), text.length());
        if (encoded.size() != 2)
            return false;
        std::memcpy(&unit, encoded.data(), 2);
        return true;
    }

    // The whole number nearest to a value that fits: one instruction where
    // the processor rounds in the default mode, to nearest.
    static int64_t NearestWhole(double value)
    {
#if defined(__SSE2__) && defined(__x86_64__)
        return _mm_cvtsd_si64(_mm_set_sd(value));
#else
        return std::llrint(value);
#endif
    }

    static char* PutCharacter(char* out, char c)
    {
        out[0] = c;
        out[1] = '\0';
        return out + 2;
    }

    static char* PutPair(char* out, uint32_t twoDigits)
    {
        std::memcpy(out, kDigitPairs.bytes[twoDigits], 4);
        return out + 4;
    }

    // Eight bytes are stored per triple (the last two are overwritten or lie
    // beyond the field), which the row's reserve allows.
    static char* PutSixDecimals(char* out, uint32_t decimals)
    {
        std::memcpy(out, kDigitTriples.bytes[decimals / 1000], 8);
        std::memcpy(out + 6, kDigitTriples.bytes[decimals % 1000], 8);
        return out + 12;
    }

    // The digits of a whole number, most significant first.
    static char* PutWhole(char* out, uint64_t whole)
    {
        if (whole < 10)
            return PutCharacter(out, static_cast<char>('0' + whole));
        if (whole < 100)
            return PutPair(out, static_cast<uint32_t>(whole));
        char reversed[40];
        char* const end = reversed + sizeof reversed;
        char* first = end;
        while (whole >= 100) {
            first -= 4;
            std::memcpy(first, kDigitPairs.bytes[whole % 100], 4);
            whole /= 100;
        }
        if (whole >= 10) {
            first -= 4;
            std::memcpy(first, kDigitPairs.bytes[whole], 4);
        } else {
            first -= 2;
            first[0] = static_cast<char>('0' + whole);
            first[1] = '\0';
        }
        std::memcpy(out, first, size_t(end - first));
        return out + (end - first);
    }

    // value as "%.6f" in the C locale writes it (with the locale's decimal
    // point), as UTF-16LE at out; returns the end. Values of moderate size that
    // lie clearly off a rounding tie are rounded here; the others (ties, large
    // values, infinities, NaN) by std::to_chars, which rounds exactly as "%f" does.
    static char* WriteNumber(double value, char* out, uint16_t point)
    {
        const double scaled = std::fabs(value) * 1e6;
        if (scaled < kFastLimit) { // false for NaN
            const int64_t nearest = NearestWhole(scaled);
            if (std::fabs(scaled - static_cast<double>(nearest)) < 0.5 - 1e-3) {
                const auto units = static_cast<uint64_t>(nearest);
                const uint64_t integral = units / 1000000;
                const auto decimals = static_cast<uint32_t>(units - integral * 1000000);
                // Without a branch: the sign of measured values changes too
                // often to be predicted.
                PutCharacter(out, '-');
                out += 2 * static_cast<size_t>(std::signbit(value));
                out = PutWhole(out, integral);
                std::memcpy(out, &point, 2);
                return PutSixDecimals(out + 2, decimals);
            }
        }
        char digits[kMaxDigits];
        const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value,
                                                          std::chars_format::fixed, 6);
        for (const char* digit = digits; digit != result.ptr; ++digit) {
            if (*digit == '.') {
                std::memcpy(out, &point, 2);
                out += 2;
            } else {
                out = PutCharacter(out, *digit);
            }
        }
        return out;
    }

    // Every field checked and, where it holds a special character, quoted.
    void AddCheckedRow(double seconds, const double* values)
    {
        wxString row = CheckedField(seconds);
        for (size_t channel = 0; channel < m_channels; ++channel)
            row += m_separator + CheckedField(values[channel]);
        row += wxT('\n');
        std::string bytes;
        lm::AppendUtf16LE(bytes, row.wc_str(), row.length());
        if (m_staged.size() - m_used < bytes.size())
            m_staged.resize(m_used + bytes.size());
        std::memcpy(m_staged.data() + m_used, bytes.data(), bytes.size());
        m_used += bytes.size();
    }

    wxString CheckedField(double value) const
    {
        wxString field;
        char digits[kMaxDigits];
        const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value,
                                                          std::chars_format::fixed, 6);
        for (const char* digit = digits; digit != result.ptr; ++digit) {
            if (*digit == '.')
                field += m_decimalPoint;
            else
                field += static_cast<wxChar>(*digit);
        }
        if (field.find_first_of(m_special) != wxString::npos)
            field = CsvString::QuoteIfNeeded(CsvString::Mangle(field, m_quote), m_fieldEnds, m_quote);
        return field;
    }

    wxString m_separator;
    wxString m_quote;
    wxString m_fieldEnds;
    wxString m_special;
    wxString m_decimalPoint;
    uint16_t m_separatorUnit = 0;
    uint16_t m_pointUnit = 0;
    bool m_checkFields = true;
    size_t m_channels;
    size_t m_rowBytes;
    // Rows are written here and handed to the writer in large pieces.
    std::vector<char> m_staged;
    size_t m_used = 0;
    lm::OverlappedWriter m_writer;
    bool m_failed = false;
};

} // namespace

namespace {

// Diagram coordinates are clamped to this many pixels either way: far off any
// screen, yet small enough that a drawing offset added to them cannot overflow.
// NaN (a value or scale without a position) maps to 0.
constexpr double kPixelLimit = 1000000.0;

// Auto scaling of one channel ends after this many scale steps; the whole
// range of doubles takes fewer than 2000 steps of the 1-2-5 series.
constexpr int kMaxAutoScaleSteps = 2000;

constexpr double kTicksPerSecond = 1e7;

// Truncates toward zero, as a plain cast would.
int ClampToPixel(double coordinate)
{
    if (std::isnan(coordinate))
        return 0;
    return static_cast<int>(std::clamp(coordinate, -kPixelLimit, kPixelLimit));
}

int ToPixel(double coordinate) { return ClampToPixel(std::floor(coordinate)); }

// Ticks between two time stamps; wrapping arithmetic keeps odd stamps defined.
int64_t TickDifference(int64_t later, int64_t earlier)
{
    return static_cast<int64_t>(static_cast<uint64_t>(later) - static_cast<uint64_t>(earlier));
}

uint64_t SecondsToTicks(double seconds)
{
    const double ticks = seconds * kTicksPerSecond;
    if (!(ticks > 0.0))
        return 0;
    if (ticks >= 18446744073709551615.0)
        return UINT64_MAX;
    return static_cast<uint64_t>(ticks);
}

// Bisection for the first position in [0, count) whose key is not below the
// target, then the nearer of it and the one before (the later one on a tie).
template <typename IsBelow, typename DistanceAbove, typename DistanceBelow>
uint64_t FindNearest(uint64_t count, IsBelow isBelow, DistanceAbove distanceAbove, DistanceBelow distanceBelow)
{
    uint64_t low = 0;
    uint64_t high = count - 1;
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        if (isBelow(middle))
            low = middle + 1;
        else
            high = middle;
    }
    if (low > 0 && distanceAbove(low) > distanceBelow(low - 1))
        return low - 1;
    return low;
}

} // namespace

// ---------------------------------------------------------------- ChannelInfo

ChannelInfo::ChannelInfo() : m_colour(0, 0, 0) {}

ChannelInfo::ChannelInfo(const wxString& name, const wxString& unit, int precision, const wxColour& colour)
    : m_name(name), m_unit(unit), m_precision(precision), m_colour(colour)
{
}

// ---------------------------------------------------------------- structure

ScopeData::ScopeData(lm::ScopeRawData& rawData) : m_rawData(rawData), m_clock(lm::GetCurrentFileTime)
{
    CreateChannelArrays();
}

ScopeData::~ScopeData() = default;

void ScopeData::SetClock(FileTimeClock clock)
{
    m_clock = clock ? std::move(clock) : FileTimeClock(lm::GetCurrentFileTime);
}

void ScopeData::CreateChannelArrays()
{
    const uint32_t channels = m_rawData.GetNoOfChannels();
    const uint32_t capacity = m_rawData.GetMaxNoOfSamples();
    m_channels.assign(channels, ChannelState());
    m_points.assign(size_t(channels) * capacity, wxPoint(0, 0));
    m_rowLength = capacity;
    m_comment.clear();
    m_timePerDivision = 0.1;
    m_rollMode = false;
    m_autoScale = false;
    m_width = 0;
    m_height = 0;
    m_timeDivisions = 10;
    m_valueDivisions = 10;
    m_timePosition = 0.0;
    m_duration = 1.0;
    m_sampleInterval = 0.02;
    m_state = StateIdle;
    m_changeCounter = 0;
    ResetPoints();
    RebuildValidChannels();
}

void ScopeData::RecreateStore(uint32_t maxNoOfSamples, uint32_t noOfChannels, bool withInput)
{
    struct KeptChannel {
        ChannelState state;
        int32_t id;
        double factor;
        double offset;
    };
    std::vector<KeptChannel> kept;
    for (uint32_t channel = 0; channel < std::min(noOfChannels, GetNoOfChannels()); ++channel)
        kept.push_back({m_channels[channel], m_rawData.GetChannelId(channel), m_rawData.GetScale(channel, 1.0),
                        m_rawData.GetOffset(channel, 0.0)});
    const int32_t invalidId = m_rawData.GetInvalidId();
    const bool rollMode = m_rollMode;
    const bool autoScale = m_autoScale;
    const double timePerDivision = m_timePerDivision;
    const int width = m_width;
    const int height = m_height;
    const uint32_t timeDivisions = m_timeDivisions;
    const uint32_t valueDivisions = m_valueDivisions;
    const double duration = m_duration;
    const double sampleInterval = m_sampleInterval;
    // A panel compares the counter with the one it drew last: it only grows.
    const int changeCounter = m_changeCounter;

    m_rawData.Create(maxNoOfSamples, noOfChannels, withInput);
    m_rawData.SetInvalidId(invalidId);
    CreateChannelArrays();
    for (uint32_t channel = 0; channel < kept.size(); ++channel) {
        m_channels[channel] = kept[channel].state;
        m_channels[channel].remap = true;
        m_rawData.SetChannelId(channel, kept[channel].id);
        m_rawData.SetScale(channel, kept[channel].factor);
        m_rawData.SetOffset(channel, kept[channel].offset);
    }
    RebuildValidChannels();
    m_rollMode = rollMode;
    m_autoScale = autoScale;
    m_timePerDivision = timePerDivision;
    m_width = width;
    m_height = height;
    m_timeDivisions = timeDivisions;
    m_valueDivisions = valueDivisions;
    m_duration = duration;
    m_sampleInterval = sampleInterval;
    m_changeCounter = changeCounter;
    CountChange();
}

uint32_t ScopeData::GetNoOfChannels() const { return m_rawData.GetNoOfChannels(); }
uint32_t ScopeData::GetNoOfValidChannels() const { return m_rawData.GetNoOfValidChannels(); }
uint32_t ScopeData::GetMaxNoOfSamples() const { return m_rawData.GetMaxNoOfSamples(); }
uint32_t ScopeData::GetNoOfSamples() const { return m_rawData.GetNoOfSamples(); }

uint32_t ScopeData::GetChannelId(uint32_t channel) const
{
    return static_cast<uint32_t>(m_rawData.GetChannelId(channel));
}

bool ScopeData::IsChannelValid(uint32_t channel) const { return m_rawData.IsChannelValid(channel); }

void ScopeData::SetChannelId(uint32_t channel, uint32_t id)
{
    m_rawData.SetChannelId(channel, static_cast<int32_t>(id));
    RebuildValidChannels();
    CountChange();
}

void ScopeData::SetInvalidId(uint32_t id)
{
    m_rawData.SetInvalidId(static_cast<int32_t>(id));
    RebuildValidChannels();
    CountChange();
}

void ScopeData::RebuildValidChannels()
{
    m_validChannels.clear();
    const uint32_t channels = m_rawData.GetNoOfChannels();
    for (uint32_t channel = 0; channel < channels; ++channel) {
        if (m_rawData.IsChannelValid(channel))
            m_validChannels.push_back(channel);
    }
}

void ScopeData::ClearData()
{
    CountChange();
    ResetPoints();
    m_rawData.Clear();
}

bool ScopeData::AddSampleAt(std::vector<double>& values, int64_t time)
{
    return m_rawData.AddSampleAt(values, time);
}

// ---------------------------------------------------------------- channels

const ChannelInfo& ScopeData::GetChannelInfo(uint32_t channel) const
{
    static const ChannelInfo kNoChannel;
    return HasChannel(channel) ? m_channels[channel].info : kNoChannel;
}

void ScopeData::SetChannelInfo(uint32_t channel, const ChannelInfo& info)
{
    if (!HasChannel(channel))
        return;
    m_channels[channel].info = info;
    CountChange();
}

void ScopeData::SetChannelScale(double valuePerDivision, uint32_t channel)
{
    if (!HasChannel(channel))
        return;
    ChannelState& state = m_channels[channel];
    if (state.scale != valuePerDivision) {
        state.scale = valuePerDivision;
        state.remap = true;
    }
    CountChange();
}

double ScopeData::GetChannelScale(uint32_t channel) const
{
    return HasChannel(channel) ? m_channels[channel].scale : 0.0;
}

void ScopeData::SetChannelPosition(double divisions, uint32_t channel)
{
    if (!HasChannel(channel) || m_channels[channel].position == divisions)
        return;
    m_channels[channel].position = divisions;
    m_channels[channel].remap = true;
    CountChange();
}

double ScopeData::GetChannelPosition(uint32_t channel) const
{
    return HasChannel(channel) ? m_channels[channel].position : 0.0;
}

void ScopeData::SetChannelVisible(uint32_t channel, bool visible)
{
    if (!HasChannel(channel) || m_channels[channel].visible == visible)
        return;
    m_channels[channel].visible = visible;
    CountChange();
}

bool ScopeData::IsChannelVisible(uint32_t channel) const
{
    return HasChannel(channel) && m_channels[channel].visible;
}

void ScopeData::SetChannelScaleRaw(double factor, uint32_t channel)
{
    if (!HasChannel(channel))
        return;
    m_rawData.SetScale(channel, factor);
    CountChange();
}

void ScopeData::SetChannelOffsetRaw(double offset, uint32_t channel)
{
    if (!HasChannel(channel))
        return;
    m_rawData.SetOffset(channel, offset);
    CountChange();
}

double ScopeData::GetChannelScaleRaw(uint32_t channel) const
{
    return HasChannel(channel) ? m_rawData.GetScale(channel, 0.0) : 0.0;
}

double ScopeData::GetChannelOffsetRaw(uint32_t channel) const
{
    return HasChannel(channel) ? m_rawData.GetOffset(channel, 0.0) : 0.0;
}

double ScopeData::GetChannelTop(uint32_t channel) const
{
    if (!HasChannel(channel))
        return 0.0;
    return (kHalfValueDivisions - m_channels[channel].position) * m_channels[channel].scale;
}

double ScopeData::GetChannelBottom(uint32_t channel) const
{
    if (!HasChannel(channel))
        return 0.0;
    return (-kHalfValueDivisions - m_channels[channel].position) * m_channels[channel].scale;
}

void ScopeData::StepUpScale(uint32_t channel)
{
    if (!HasChannel(channel))
        return;
    CountChange();
    double& scale = m_channels[channel].scale;
    if (!(scale > 0.0)) {
        scale = 1.0;
        return;
    }
    const double decade = std::pow(10.0, std::floor(std::log10(scale)));
    // The products are compared, not scale / decade: that ratio can round
    // just below a step (4.9999...) and the scale would never grow.
    for (double step : {0.5, 1.0, 2.0, 5.0, 10.0}) {
        if (step * decade > scale) {
            scale = step * decade;
            return;
        }
    }
    scale = 10.0 * decade;
}

// ---------------------------------------------------------------- time axis

void ScopeData::SetTimePerDivision(double seconds)
{
    if (m_timePerDivision == seconds)
        return;
    CountChange();
    m_timePerDivision = seconds;
    m_timeRemap = true;
}

void ScopeData::SetTimePosition(double divisions)
{
    if (m_timePosition == divisions)
        return;
    CountChange();
    m_timePosition = divisions;
    m_timeRemap = true;
}

double ScopeData::GetVisibleStartTime() const { return -(m_timePosition * m_timePerDivision); }

double ScopeData::GetVisibleEndTime() const
{
    return (m_timeDivisions - m_timePosition) * m_timePerDivision;
}

double ScopeData::GetLastDivisionStartTime() const
{
    const double start = GetVisibleStartTime();
    const double end = GetVisibleEndTime();
    return start + (end - start) * (m_timeDivisions - 1) / m_timeDivisions;
}

void ScopeData::SetDiagramSize(const wxSize& size)
{
    if (size.GetWidth() != m_width) {
        m_width = size.GetWidth();
        m_timeRemap = true;
    }
    if (size.GetHeight() != m_height) {
        m_height = size.GetHeight();
        for (ChannelState& channel : m_channels)
            channel.remap = true;
    }
}

double ScopeData::GetTimeZeroX() const
{
    return (m_width - 1.0) * m_timePosition / m_timeDivisions + 0.5;
}

double ScopeData::GetZeroY(uint32_t channel) const
{
    if (!HasChannel(channel))
        return 0.0;
    const double span = m_height - 1.0;
    return span / 2.0 - span / m_valueDivisions * m_channels[channel].position + 0.5;
}

wxPoint ScopeData::GetZeroPoint(uint32_t channel) const
{
    if (!HasChannel(channel))
        return wxPoint(0, 0);
    return wxPoint(ClampToPixel(GetTimeZeroX()), ClampToPixel(GetZeroY(channel)));
}

// ---------------------------------------------------------------- mapping

const wxPoint* ScopeData::GetChannelPoints(uint32_t channel) const
{
    if (!HasChannel(channel) || m_points.empty())
        return nullptr;
    // The points are a cache of the records under the current settings.
    const_cast<ScopeData*>(this)->MapPendingPoints();
    return m_points.data() + size_t(channel) * m_rowLength;
}

wxPoint& ScopeData::PointAt(uint32_t channel, Index index)
{
    return m_points[size_t(channel) * m_rowLength + size_t(index - m_firstMapped)];
}

int ScopeData::UpdatePoints()
{
    m_rawData.Update(m_rollMode);
    if (m_rawData.GetNoOfSamples() == 0)
        return m_changeCounter;
    // Tables from before the store was re-created with another size hold no
    // room for its records: nothing is mapped until CreateChannelArrays ran.
    if (m_channels.size() != m_rawData.GetNoOfChannels() || m_rowLength != m_rawData.GetMaxNoOfSamples())
        return m_changeCounter;
    if (m_rollMode) {
        if (m_state == StateRecording)
            DiscardToDurationLive();
        else
            DiscardToDuration();
    }
    const Index first = m_rawData.GetFirstSampleIndex();
    const Index last = m_rawData.GetLastSampleIndex();
    // The store was emptied or restarted below what is mapped.
    if (m_lastMapped > last || (m_noOfPoints != 0 && first < m_firstMapped))
        ResetPoints();
    if (m_noOfPoints != 0 && first > m_firstMapped) {
        DropPointsBefore(first);
        m_timeRemap = true;
    }
    Index firstNew = m_lastMapped + 1;
    if (m_noOfPoints == 0) {
        m_firstMapped = first;
        firstNew = first;
    }

    if (m_autoScale) {
        for (uint32_t channel : m_validChannels) {
            if (HasChannel(channel))
                AutoScale(channel, firstNew, last);
        }
    }
    AddExtremes(firstNew, last);
    const bool wasEmpty = m_noOfPoints == 0;
    m_lastMapped = last;
    m_noOfPoints = static_cast<uint32_t>(last - first + 1);
    // New records are mapped as they come; what a change of the settings or
    // the first record's time asks to map again waits until someone asks for
    // the points (the diagram draws from the kept extremes).
    if (wasEmpty || !IsRemapPending())
        MapPendingPoints();
    return m_changeCounter;
}

bool ScopeData::IsRemapPending() const
{
    return !m_pointsMapped || m_timeRemap ||
           std::any_of(m_validChannels.begin(), m_validChannels.end(),
                       [this](uint32_t channel) { return HasChannel(channel) && m_channels[channel].remap; });
}

void ScopeData::MapPendingPoints()
{
    if (m_noOfPoints == 0)
        return;
    const Index first = m_firstMapped;
    const Index last = m_lastMapped;
    const Index firstNew = m_pointsMapped ? m_mappedTo + 1 : first;
    if (firstNew > last && !IsRemapPending())
        return;
    MapTimes(m_timeRemap ? first : firstNew, last);
    m_timeRemap = false;
    for (uint32_t channel : m_validChannels) {
        if (!HasChannel(channel))
            continue;
        MapValues(channel, m_channels[channel].remap ? first : firstNew, last);
        m_channels[channel].remap = false;
    }
    m_mappedTo = last;
    m_pointsMapped = true;
}

bool ScopeData::ExtremesFitChannels() const
{
    // Compared in place: this runs on every tick of a recording.
    if (m_validChannels != m_extremeChannels)
        return false;
    for (size_t i = 0; i < m_extremeChannels.size(); ++i) {
        if (m_rawData.GetSlot(m_extremeChannels[i]) != m_extremeSlots[i])
            return false;
    }
    return true;
}

void ScopeData::AddExtremes(Index from, Index last)
{
    if (!m_extremesValid || !ExtremesFitChannels()) {
        m_extremes.Reset(m_rawData.GetMaxNoOfSamples(), static_cast<uint32_t>(m_validChannels.size()));
        m_extremeChannels = m_validChannels;
        m_extremeSlots.clear();
        for (uint32_t channel : m_validChannels)
            m_extremeSlots.push_back(m_rawData.GetSlot(channel));
        m_extremesValid = true;
        m_timeDescends = false;
        from = m_firstMapped;
    } else if (from > m_firstMapped && from <= last) {
        m_lastExtremeTime = m_rawData.GetSampleTime(from - 1);
    }
    bool firstRecord = from == m_firstMapped;
    const auto add = [&](Index k, int64_t time, const double* values) {
        if (!firstRecord && TickDifference(time, m_lastExtremeTime) < 0) {
            m_timeDescends = true;
            m_timeDescentAt = k;
        }
        firstRecord = false;
        m_lastExtremeTime = time;
        m_extremes.Add(k, values);
        return true;
    };
    constexpr Index kRecordsPerLock = 4096;
    for (Index run = from; run <= last; run += kRecordsPerLock)
        m_rawData.VisitRecords(run, std::min(last, run + kRecordsPerLock - 1), m_extremeChannels, 0.0, add);
}

namespace {

// visit(index, time, value) for every index of from..last and one channel (or
// none, value 0): the stored records read under one lock rather than two locks
// a value, an index outside the store as the single reads give it (time -1,
// value 0). Mapping a full store takes hundreds of thousands of them.
template <class Visit>
void VisitIndices(const lm::ScopeRawData& raw, ScopeData::Index from, ScopeData::Index last,
                  const std::vector<uint32_t>& channel, Visit&& visit)
{
    ScopeData::Index next = from;
    const auto outside = [&](ScopeData::Index end) {
        for (; next < end; ++next)
            visit(next, int64_t{-1}, 0.0);
    };
    const auto held = [&](ScopeData::Index k, int64_t time, const double* values) {
        outside(k);
        visit(k, time, channel.empty() ? 0.0 : values[0]);
        next = k + 1;
        return true;
    };
    // A run at a time, so that the communication thread, which takes the same
    // lock to add samples, never waits for a whole store.
    constexpr ScopeData::Index kRecordsPerLock = 4096;
    for (ScopeData::Index run = from; run <= last; run += kRecordsPerLock)
        raw.VisitRecords(run, std::min(last, run + kRecordsPerLock - 1), channel, 0.0, held);
    outside(last + 1);
}

} // namespace

namespace {

int XOfTime(int64_t time, int64_t firstTime, double pixelsPerSecond, double zeroX)
{
    const double seconds = TickDifference(time, firstTime) / kTicksPerSecond;
    return ToPixel(seconds * pixelsPerSecond + zeroX);
}

} // namespace

double ScopeData::PixelsPerSecond() const
{
    return (m_width - 1.0) / (m_timeDivisions * m_timePerDivision);
}

double ScopeData::PixelsPerValue(uint32_t channel) const
{
    return (1.0 - m_height) / (m_valueDivisions * m_channels[channel].scale);
}

int ScopeData::XOfRecord(Index index, int64_t firstTime, double pixelsPerSecond, double zeroX) const
{
    return XOfTime(m_rawData.GetSampleTime(index), firstTime, pixelsPerSecond, zeroX);
}

void ScopeData::MapTimes(Index from, Index last)
{
    const double pixelsPerSecond = PixelsPerSecond();
    const double zeroX = GetTimeZeroX();
    const uint32_t channels = static_cast<uint32_t>(m_channels.size());
    const int64_t firstTime = m_rawData.GetFirstSampleTime();
    VisitIndices(m_rawData, from, last, {}, [&](Index k, int64_t time, double) {
        const int x = XOfTime(time, firstTime, pixelsPerSecond, zeroX);
        for (uint32_t channel = 0; channel < channels; ++channel)
            PointAt(channel, k).x = x;
    });
}

ScopeData::Index ScopeData::ColumnRunEnd(Index first, Index bound, int x, Index guessLength, int64_t firstTime,
                                         double pixelsPerSecond, double zeroX, int& nextX) const
{
    int probedX = x;
    const auto inColumn = [&](Index k) {
        probedX = XOfRecord(k, firstTime, pixelsPerSecond, zeroX);
        return probedX <= x;
    };
    // in: a record known in the column; out: one known after it (or past the last).
    Index in = first;
    Index out = bound + 1;
    const Index guess = std::min(bound, first + std::max<Index>(guessLength, 1) - 1);
    if (guess > first) {
        if (inColumn(guess)) {
            in = guess;
        } else {
            out = guess;
            nextX = probedX;
            // Back from the guess, the run being a little shorter than the last.
            for (Index step = 1; out - in > step; step *= 2) {
                if (inColumn(out - step)) {
                    in = out - step;
                    break;
                }
                out -= step;
                nextX = probedX;
            }
        }
    }
    // Runs are about as long as the last one: step out from the guess first.
    for (Index step = 1; in + 1 < out; step *= 2) {
        const Index probe = in + std::min(step, out - in - 1);
        if (!inColumn(probe)) {
            out = probe;
            nextX = probedX;
            break;
        }
        in = probe;
    }
    while (in + 1 < out) {
        const Index middle = in + (out - in) / 2;
        if (inColumn(middle)) {
            in = middle;
        } else {
            out = middle;
            nextX = probedX;
        }
    }
    return in;
}

bool ScopeData::CanReduceFromExtremes(const std::vector<uint32_t>& channels) const
{
    // Columns are runs of records only while x grows with the index.
    if (!XFollowsIndex())
        return false;
    for (uint32_t channel : channels) {
        // A row is then the floor of a strictly monotonic map of the value.
        if (!HasChannel(channel) || std::find(m_extremeChannels.begin(), m_extremeChannels.end(), channel) ==
                                        m_extremeChannels.end())
            return false;
        const double pixelsPerValue = PixelsPerValue(channel);
        if (!(std::isfinite(pixelsPerValue) && pixelsPerValue != 0.0 && std::isfinite(GetZeroY(channel))))
            return false;
    }
    return true;
}

namespace {

// One record of a column that may stand for it: its index and pixel row.
struct ColumnRow {
    uint64_t index;
    int y;
};

// Appends the column's points as AppendColumnExtremes does: first, the
// lowest and highest in the order of their records, last.
void AppendColumn(int x, const ColumnRow& first, const ColumnRow& low, const ColumnRow& high, const ColumnRow& last,
                  std::vector<wxPoint>& out)
{
    const ColumnRow& firstExtreme = low.index < high.index ? low : high;
    const ColumnRow& secondExtreme = low.index < high.index ? high : low;
    out.emplace_back(x, first.y);
    if (firstExtreme.index != first.index)
        out.emplace_back(x, firstExtreme.y);
    if (secondExtreme.index != firstExtreme.index && secondExtreme.index != first.index)
        out.emplace_back(x, secondExtreme.y);
    if (last.index != secondExtreme.index && last.index != first.index)
        out.emplace_back(x, last.y);
}

// The lower row wins, or the earlier record on a tie.
bool IsAbove(const ColumnRow& a, const ColumnRow& b) { return a.y < b.y || (a.y == b.y && a.index < b.index); }
bool IsBelow(const ColumnRow& a, const ColumnRow& b) { return a.y > b.y || (a.y == b.y && a.index < b.index); }

} // namespace

bool ScopeData::XFollowsIndex() const
{
    const double pixelsPerSecond = PixelsPerSecond();
    return std::isfinite(pixelsPerSecond) && pixelsPerSecond >= 0.0 && std::isfinite(GetTimeZeroX()) &&
           m_extremesValid && !(m_timeDescends && m_timeDescentAt > m_firstMapped);
}

ScopeData::ShownRecords ScopeData::FindShownRecords() const
{
    // Records in time order have an x that never falls: each edge is found by
    // bisection on the records' times, not by a walk.
    const double pixelsPerSecond = PixelsPerSecond();
    const double zeroX = GetTimeZeroX();
    const int64_t firstTime = m_rawData.GetFirstSampleTime();
    const auto firstRightOf = [&](int x) {
        Index low = m_firstMapped;
        Index high = m_lastMapped + 1;
        while (low < high) {
            const Index middle = low + (high - low) / 2;
            if (XOfRecord(middle, firstTime, pixelsPerSecond, zeroX) > x)
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    ShownRecords shown;
    shown.first = firstRightOf(-1 - kColumnsBesideDiagram);
    shown.end = std::max(shown.first, firstRightOf(m_width - 1 + kColumnsBesideDiagram));
    return shown;
}

void ScopeData::ReduceCurves(const std::vector<uint32_t>& channels, std::vector<std::vector<wxPoint>>& curves) const
{
    curves.resize(channels.size());
    for (std::vector<wxPoint>& curve : curves)
        curve.clear();
    m_reducedRecords = 0;
    if (m_noOfPoints == 0)
        return;
    if (!CanReduceFromExtremes(channels)) {
        ReduceMappedPoints(channels, curves);
        return;
    }
    const ShownRecords shown = FindShownRecords();
    const size_t kept = m_extremeChannels.size();
    std::vector<size_t> positions;
    std::vector<double> pixelsPerValue;
    std::vector<double> zeroY;
    for (uint32_t channel : channels) {
        positions.push_back(size_t(std::find(m_extremeChannels.begin(), m_extremeChannels.end(), channel) -
                                   m_extremeChannels.begin()));
        pixelsPerValue.push_back(PixelsPerValue(channel));
        zeroY.push_back(GetZeroY(channel));
    }
    const double pixelsPerSecond = PixelsPerSecond();
    const double zeroX = GetTimeZeroX();
    const int64_t firstTime = m_rawData.GetFirstSampleTime();
    std::vector<ValueExtremes> extremes(kept);
    std::vector<double> firstValues(kept);
    std::vector<double> lastValues(kept);
    const auto readRecords = [this](Index from, Index to, ValueExtremes* out) {
        m_rawData.VisitRecords(from, to, m_extremeChannels, 0.0, [out, this](Index k, int64_t, const double* values) {
            for (size_t c = 0; c < m_extremeChannels.size(); ++c)
                out[c].Add(k, values[c]);
            return true;
        });
    };
    // The values of a column's last record and of the next column's first,
    // which follow each other, in one read.
    const auto readBoundary = [this, kept](Index last, std::vector<double>& lastOfColumn,
                                           std::vector<double>& firstOfNext) {
        std::fill(lastOfColumn.begin(), lastOfColumn.end(), 0.0);
        std::fill(firstOfNext.begin(), firstOfNext.end(), 0.0);
        m_rawData.VisitRecords(last, last + 1, m_extremeChannels, 0.0,
                               [&, kept](Index k, int64_t, const double* read) {
                                   std::copy(read, read + kept, k == last ? lastOfColumn.begin() : firstOfNext.begin());
                                   return true;
                               });
    };
    const auto rowOf = [&](size_t i, double value) { return ToPixel(value * pixelsPerValue[i] + zeroY[i]); };
    // A record beside the diagram stands alone: of its column only the line
    // to the diagram's edge shows, and that starts or ends at this record.
    const auto appendAlone = [&](Index k) {
        std::vector<double> values(kept);
        m_rawData.VisitRecords(k, k, m_extremeChannels, 0.0, [&values, kept](Index, int64_t, const double* read) {
            std::copy(read, read + kept, values.begin());
            return true;
        });
        const int x = XOfRecord(k, firstTime, pixelsPerSecond, zeroX);
        for (size_t i = 0; i < channels.size(); ++i)
            curves[i].emplace_back(x, rowOf(i, values[positions[i]]));
        ++m_reducedRecords;
    };
    if (shown.first > m_firstMapped)
        appendAlone(shown.first - 1);
    std::vector<double> nextFirstValues(kept);
    readBoundary(shown.first, nextFirstValues, firstValues);
    nextFirstValues.swap(firstValues);
    Index runLength = 1;
    int x = shown.first < shown.end ? XOfRecord(shown.first, firstTime, pixelsPerSecond, zeroX) : 0;
    for (Index begin = shown.first; begin < shown.end;) {
        int nextX = x;
        const Index end = ColumnRunEnd(begin, shown.end - 1, x, runLength, firstTime, pixelsPerSecond, zeroX, nextX);
        runLength = end - begin + 1;
        readBoundary(end, lastValues, nextFirstValues);
        if (end > begin) {
            std::fill(extremes.begin(), extremes.end(), ValueExtremes());
            m_extremes.Collect(begin, end, readRecords, extremes.data());
        }
        for (size_t i = 0; i < channels.size(); ++i) {
            const size_t c = positions[i];
            const auto row = [&](double value) { return rowOf(i, value); };
            const ColumnRow first{begin, row(firstValues[c])};
            if (end == begin) {
                curves[i].emplace_back(x, first.y);
                continue;
            }
            const ColumnRow last{end, row(lastValues[c])};
            ColumnRow low = first;
            ColumnRow high = first;
            const auto consider = [&](uint64_t index, double value) {
                if (index == ValueExtremes::kNone)
                    return;
                const ColumnRow candidate{index, row(value)};
                if (IsAbove(candidate, low))
                    low = candidate;
                if (IsBelow(candidate, high))
                    high = candidate;
            };
            const ValueExtremes& e = extremes[c];
            consider(e.lowAt, e.low);
            consider(e.highAt, e.high);
            consider(e.nanAt, std::numeric_limits<double>::quiet_NaN());
            consider(last.index, lastValues[c]);
            AppendColumn(x, first, low, high, last, curves[i]);
        }
        firstValues.swap(nextFirstValues);
        x = nextX;
        begin = end + 1;
    }
    m_reducedRecords += shown.end - shown.first;
    if (shown.end <= m_lastMapped)
        appendAlone(shown.end);
}

void ScopeData::ReduceMappedPoints(const std::vector<uint32_t>& channels,
                                   std::vector<std::vector<wxPoint>>& curves) const
{
    // Without x in record order (a record stamped before its predecessor, a
    // time axis without a scale) every mapped point is reduced.
    ShownRecords shown{m_firstMapped, m_lastMapped + 1};
    const bool ordered = XFollowsIndex();
    if (ordered)
        shown = FindShownRecords();
    const size_t first = size_t(shown.first - m_firstMapped);
    const size_t end = size_t(shown.end - m_firstMapped);
    std::vector<wxPoint> inside;
    for (size_t i = 0; i < channels.size(); ++i) {
        const wxPoint* points = GetChannelPoints(channels[i]);
        if (!points)
            continue;
        std::vector<wxPoint>& curve = curves[i];
        if (first > 0)
            curve.push_back(points[first - 1]);
        ReduceToColumnExtremes(points + first, end - first, inside);
        curve.insert(curve.end(), inside.begin(), inside.end());
        if (end < m_noOfPoints)
            curve.push_back(points[end]);
    }
    m_reducedRecords = (end - first) + (first > 0) + (end < m_noOfPoints);
}

void ScopeData::AutoScale(uint32_t channel, Index from, Index last)
{
    ChannelState& state = m_channels[channel];
    VisitIndices(m_rawData, from, last, {channel}, [&state](Index, int64_t, double value) {
        if (!std::isfinite(value))
            return;
        state.maximum = std::max(state.maximum, value);
        state.minimum = std::min(state.minimum, value);
    });
    for (int step = 0; step < kMaxAutoScaleSteps; ++step) {
        const double top = GetChannelTop(channel);
        const double bottom = GetChannelBottom(channel);
        const bool above = state.maximum > top && top > 0.0;
        const bool below = state.minimum < bottom && bottom < 0.0;
        if (!above && !below)
            break;
        StepUpScale(channel);
        state.remap = true;
    }
}

void ScopeData::MapValues(uint32_t channel, Index from, Index last)
{
    const double pixelsPerValue = PixelsPerValue(channel);
    const double zeroY = GetZeroY(channel);
    VisitIndices(m_rawData, from, last, {channel}, [&](Index k, int64_t, double value) {
        PointAt(channel, k).y = ToPixel(value * pixelsPerValue + zeroY);
    });
}

void ScopeData::ResetPoints()
{
    m_noOfPoints = 0;
    m_firstMapped = 0;
    m_lastMapped = 0;
    for (ChannelState& channel : m_channels) {
        channel.remap = true;
        channel.maximum = 0.0;
        channel.minimum = 0.0;
    }
    m_timeRemap = true;
    m_pointsMapped = false;
    m_extremesValid = false;
}

void ScopeData::DropPointsBefore(Index first)
{
    if (first > m_lastMapped) {
        ResetPoints();
        m_firstMapped = first;
        m_lastMapped = first;
        return;
    }
    if (first <= m_firstMapped)
        return;
    // Every x moves with the first record's time: the points are mapped
    // again when asked for, not moved here on every tick of a full store.
    m_noOfPoints = static_cast<uint32_t>(m_noOfPoints - (first - m_firstMapped));
    m_firstMapped = first;
    m_pointsMapped = false;
    m_timeRemap = true;
    for (ChannelState& channel : m_channels)
        channel.remap = true;
}

void ScopeData::DiscardToDuration()
{
    if (m_rawData.GetNoOfSamples() == 0)
        return;
    DiscardToDurationBefore(static_cast<uint64_t>(m_rawData.GetSampleTime(m_rawData.GetLastSampleIndex())));
}

void ScopeData::DiscardToDurationLive()
{
    if (m_rawData.GetNoOfSamples() == 0)
        return;
    DiscardToDurationBefore(m_clock());
}

void ScopeData::DiscardToDurationBefore(uint64_t windowEnd)
{
    const int64_t end = static_cast<int64_t>(windowEnd);
    const double window = m_duration + kDurationSlack;
    if (TickDifference(end, m_rawData.GetFirstSampleTime()) / kTicksPerSecond < window)
        return;
    const int64_t nearest = FindSampleAtTimeStamp(windowEnd - SecondsToTicks(m_duration));
    if (nearest < 0)
        return;
    Index index = static_cast<Index>(nearest);
    if (TickDifference(end, m_rawData.GetSampleTime(index)) / kTicksPerSecond > window)
        ++index;
    m_rawData.DiscardSamplesBefore(std::min(index, m_rawData.GetLastSampleIndex()));
}

// ---------------------------------------------------------------- settings

void ScopeData::SetDuration(double seconds)
{
    m_duration = seconds;
    CountChange();
}

void ScopeData::SetSampleInterval(double seconds)
{
    m_sampleInterval = seconds;
    CountChange();
}

void ScopeData::SetRollMode(bool rollMode)
{
    if (m_rawData.GetNoOfSamples() != 0)
        return;
    m_rollMode = rollMode;
    CountChange();
}

void ScopeData::GetScopeSettings(uint32_t (&words)[9]) const { m_rawData.GetScopeSettings(words); }
void ScopeData::SetScopeSettings(const uint32_t (&words)[9]) { m_rawData.SetScopeSettings(words); }
void ScopeData::GetScopeStatus(uint32_t (&words)[3]) const { m_rawData.GetScopeStatus(words); }
void ScopeData::SetScopeStatus(const uint32_t (&words)[3]) { m_rawData.SetScopeStatus(words); }
void ScopeData::GetScopeInfo(uint32_t (&words)[16]) const { m_rawData.GetScopeInfo(words); }

void ScopeData::SetState(ScopeState state)
{
    if (state == StateFinished && state != m_state) {
        m_rawData.Update(m_rollMode);
        if (m_rollMode)
            DiscardToDuration();
        // A span of a little more than whole seconds still counts as those seconds.
        m_duration = std::max(0.0, std::ceil(GetRecordedDuration() - kDurationSlack));
    }
    CountChange();
    m_state = state;
}

void ScopeData::SetComment(const wxString& comment)
{
    m_comment = comment;
    CountChange();
}

wxDateTime ScopeData::GetStartDateTime() const
{
    if (m_rawData.GetNoOfSamples() == 0)
        return wxDateTime();
    return FileTimeToDateTime(static_cast<uint64_t>(m_rawData.GetFirstSampleTime()));
}

double ScopeData::GetRecordedDuration() const
{
    if (m_rawData.GetNoOfSamples() == 0)
        return 0.0;
    const int64_t last = m_rawData.GetSampleTime(m_rawData.GetLastSampleIndex());
    return TickDifference(last, m_rawData.GetFirstSampleTime()) / kTicksPerSecond;
}

// ---------------------------------------------------------------- queries

double ScopeData::GetSampleTime(Index index) const
{
    if (m_rawData.GetNoOfSamples() == 0 || index < m_rawData.GetFirstSampleIndex() ||
        index > m_rawData.GetLastSampleIndex())
        return 0.0;
    return TickDifference(m_rawData.GetSampleTime(index), m_rawData.GetFirstSampleTime()) / kTicksPerSecond;
}

double ScopeData::GetSampleValue(uint32_t channel, Index index) const
{
    if (!m_rawData.IsChannelValid(channel))
        return 0.0;
    return m_rawData.GetSampleValue(channel, index, 0.0);
}

int64_t ScopeData::FindSampleAtX(int x) const
{
    if (m_noOfPoints == 0)
        return -1;
    if (m_validChannels.empty() || !HasChannel(m_validChannels.front()))
        return 0;
    // The records' x as the points hold them, without mapping every record.
    const double pixelsPerSecond = PixelsPerSecond();
    const double zeroX = GetTimeZeroX();
    const int64_t firstTime = m_rawData.GetFirstSampleTime();
    const auto xAt = [&](uint64_t i) -> int64_t {
        return XOfRecord(m_firstMapped + i, firstTime, pixelsPerSecond, zeroX);
    };
    if (x < zeroX || x > xAt(m_noOfPoints - 1))
        return -1;
    const uint64_t position = FindNearest(
        m_noOfPoints, [&](uint64_t i) { return xAt(i) < x; }, [&](uint64_t i) { return xAt(i) - x; },
        [&](uint64_t i) { return int64_t(x) - xAt(i); });
    return static_cast<int64_t>(m_firstMapped + position);
}

int64_t ScopeData::FindSampleAtTime(double seconds) const
{
    if (m_rawData.GetMaxNoOfSamples() == 0 || m_rawData.GetNoOfSamples() == 0)
        return -1;
    const Index first = m_rawData.GetFirstSampleIndex();
    const Index last = m_rawData.GetLastSampleIndex();
    if (!(seconds >= 0.0 && seconds <= GetSampleTime(last)))
        return -1;
    const uint64_t position = FindNearest(
        last - first + 1, [&](uint64_t i) { return GetSampleTime(first + i) < seconds; },
        [&](uint64_t i) { return GetSampleTime(first + i) - seconds; },
        [&](uint64_t i) { return seconds - GetSampleTime(first + i); });
    return static_cast<int64_t>(first + position);
}

int64_t ScopeData::FindSampleAtTimeStamp(uint64_t timeStamp) const
{
    if (m_rawData.GetMaxNoOfSamples() == 0 || m_rawData.GetNoOfSamples() == 0)
        return -1;
    const Index first = m_rawData.GetFirstSampleIndex();
    const Index last = m_rawData.GetLastSampleIndex();
    const auto stamp = [&](uint64_t i) { return static_cast<uint64_t>(m_rawData.GetSampleTime(first + i)); };
    if (timeStamp < stamp(0) || timeStamp > stamp(last - first))
        return -1;
    const uint64_t position = FindNearest(
        last - first + 1, [&](uint64_t i) { return stamp(i) < timeStamp; },
        [&](uint64_t i) { return stamp(i) - timeStamp; }, [&](uint64_t i) { return timeStamp - stamp(i); });
    return static_cast<int64_t>(first + position);
}

wxString ScopeData::FormatCsvRows(const wxString& separator, const wxString& quote) const
{
    if (m_rawData.GetNoOfSamples() == 0)
        return wxString();
    return FormatCsvRows(m_rawData.GetFirstSampleIndex(), m_rawData.GetLastSampleIndex(), separator, quote);
}

wxString ScopeData::FormatCsvRows(Index first, Index last, const wxString& separator, const wxString& quote) const
{
    std::string bytes;
    WriteCsvRowsUtf16LE(first, last, separator, quote, [&bytes](const char* piece, size_t size) {
        bytes.append(piece, size);
        return true;
    });
    return wxString(lm::DecodeUtf16LE(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

bool ScopeData::WriteCsvRowsUtf16LE(Index first, Index last, const wxString& separator, const wxString& quote,
                                    const BytesSink& write) const
{
    if (m_rawData.GetNoOfSamples() == 0)
        return true;
    first = std::max(first, m_rawData.GetFirstSampleIndex());
    last = std::min(last, m_rawData.GetLastSampleIndex());
    if (first > last)
        return true;
    CsvNumberRows rows(separator, quote, m_validChannels.size(), write);
    const int64_t firstTime = m_rawData.GetFirstSampleTime();
    // Rows are formatted straight from the store under its lock, as many as
    // the staging takes; the file is written outside the lock.
    const auto addRow = [&rows, firstTime](Index, int64_t time, const double* values) {
        rows.AddRow(TickDifference(time, firstTime) / kTicksPerSecond, values);
        return rows.HasRoom();
    };
    for (Index next = first; next <= last;) {
        next = m_rawData.VisitRecords(next, last, m_validChannels, 0.0, addRow);
        if (next <= last && !rows.Flush())
            break;
    }
    return rows.Finish();
}

} // namespace lmx
