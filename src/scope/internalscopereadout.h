// The drive's own oscilloscope, as the online panel drives it: which buttons
// its settings and status allow, and the readout of its sample memory (five
// buffers of 2000 floats, read block by block) into samples in the order of
// the drive's ring memory. No window code, so it tests on its own.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace scope {

constexpr uint32_t kInternalScopeSettingsWords = 9;
constexpr uint32_t kInternalScopeStatusWords = 3;
constexpr uint32_t kInternalScopeBlockWords = 16;
constexpr uint32_t kInternalScopeChannels = 4;
// Buffer 0 holds the time base, buffers 1 to 4 the channels 0 to 3.
constexpr uint32_t kInternalScopeBuffers = kInternalScopeChannels + 1;
constexpr uint32_t kInternalScopeBufferValues = 2000;
constexpr uint32_t kInternalScopeBlocksPerBuffer = kInternalScopeBufferValues / kInternalScopeBlockWords;
// Ticks of the 64-bit time stamp per unit of the drive's time base.
constexpr double kInternalScopeTicksPerTimeUnit = 1000000.0;

// Words of the settings record: run flag, pause flag, signal numbers of the
// channels from word 2 (0 = channel off), trigger source, threshold, prescaler.
enum InternalScopeSettingsWord : uint32_t {
    kSettingsRun = 0,
    kSettingsPause = 1,
    kSettingsFirstSignal = 2,
};
// Words of the status: the scope's state, the base address of its sample
// memory and the position of the oldest value in each buffer.
enum InternalScopeStatusWord : uint32_t {
    kStatusState = 0,
    kStatusBaseAddress = 1,
    kStatusOldest = 2,
};

using InternalScopeSettings = std::array<uint32_t, kInternalScopeSettingsWords>;
using InternalScopeStatus = std::array<uint32_t, kInternalScopeStatusWords>;
using InternalScopeBlock = std::array<uint32_t, kInternalScopeBlockWords>;

// Commands of the drive's own oscilloscope, sent through the document.
enum InternalScopeCommand : int {
    kInternalRun = 1,
    kInternalStop = 2,
    kInternalRunPaused = 4,
    kInternalConfigure = 6,
    kInternalReadStatus = 7,
};

// What the control group shows for one settings record and status.
struct InternalScopeButtons {
    bool startStopEnabled = false; // some channel has a signal
    bool running = false;          // "&Stop" shown, the pause button usable
    int nextCommand = kInternalRun;
    bool showPlay = false;
    bool getDataEnabled = false; // together with the time-axis controls
    // Whether the mode's check box may be used; only decided for states up to 5.
    bool modeBoxDecided = false;
    bool modeBoxEnabled = false;
};
InternalScopeButtons InternalScopeButtonsFor(const InternalScopeSettings& settings, const InternalScopeStatus& status);

// The signal number a channel of the settings record names, 0 for off. The
// drive's signal numbers are 16 bits wide: the bits above them carry nothing
// (a 16-bit drive's "off", 0xFFFF, reads back as 0x10000).
uint32_t InternalChannelSignal(const InternalScopeSettings& settings, uint32_t channel);
// A channel is on when it names a signal, known to the program or not; the
// readout and the channel names follow this one rule.
bool InternalChannelOn(const InternalScopeSettings& settings, uint32_t channel);

// Positions of a buffer from the oldest value on, wrapping at the end. A
// position the buffer cannot hold counts as 0, so nothing is read outside it.
std::vector<uint32_t> InternalRingOrder(uint32_t oldest);

// The start time plus the time-base offset (value - first) in ticks, in
// 64-bit integer arithmetic with the fraction dropped. An offset that is not
// a number adds nothing; one beyond the 64-bit range stops at its end.
int64_t InternalSampleTime(int64_t start, float value, float first);

struct InternalScopeSample {
    std::vector<double> values; // the channels that are on, in channel order
    int64_t time = 0;
};

// One readout of the drive's sample memory: which block to ask for next and
// where each arriving block goes.
class InternalScopeReadout {
public:
    enum class Step {
        RequestNext, // ask for Next()
        Complete,    // all buffers in: assemble them
        Ended,       // stopped before the end: nothing more to read
    };
    struct Request {
        uint8_t buffer = 0;
        uint8_t block = 0;
    };

    // Begins at buffer 0, block 0 with all buffers 0; the channels that are
    // on and the ring position are those of this settings record and status.
    void Begin(const InternalScopeSettings& settings, const InternalScopeStatus& status);
    // No block is asked for after the one outstanding.
    void Stop() { m_reading = false; }
    bool IsReading() const { return m_reading; }
    Request Next() const { return {m_buffer, m_block}; }
    uint32_t BaseAddress() const { return m_status[kStatusBaseAddress]; }
    // The drive's configuration the readout began with: which signal each channel holds.
    const InternalScopeSettings& GetSettings() const { return m_settings; }

    // Stores a block at the current position (a block of a channel that is
    // off only moves on to the next buffer).
    Step TakeBlock(const InternalScopeBlock& words);

    // The samples in ring order, time stamps counted from start.
    std::vector<InternalScopeSample> Assemble(int64_t start) const;

private:
    void Store(const InternalScopeBlock& words);
    void Advance();

    InternalScopeSettings m_settings {};
    InternalScopeStatus m_status {};
    bool m_reading = false;
    uint8_t m_buffer = 0;
    uint8_t m_block = 0;
    std::array<std::array<float, kInternalScopeBufferValues>, kInternalScopeBuffers> m_buffers {};
};

} // namespace scope
