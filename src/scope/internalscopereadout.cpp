/*
 * Turns the blocks a drive sends of its internal scope memory into time-stamped samples, and
 * derives the scope's button states from its settings and status words. Begin must come first: it
 * resets the position and takes the settings and status that the rest relies on. TakeBlock then
 * stores each block and says whether to request another, and Assemble reads the buffers out oldest
 * first. Buffer 0 holds the time base and buffer n the values of channel n - 1.
 */
#include "src/scope/internalscopereadout.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace scope {

namespace {

constexpr uint32_t kLastBuffer = kInternalScopeBuffers - 1;
constexpr uint32_t kLastBlock = kInternalScopeBlocksPerBuffer - 1;
// The drive's scope states in which its memory holds a finished recording.
constexpr uint32_t kStateIdle = 0;
constexpr uint32_t kStateHolding = 4;
constexpr uint32_t kStateTriggered = 5;

// Reinterprets the bits instead of converting the number: 0x3F800000 gives 1.0, not 1065353216.
float WordToFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

} // namespace

uint32_t InternalChannelSignal(const InternalScopeSettings& settings, uint32_t channel)
{
    // Only the low half of the word counts, so 0x00050000 reads as 0, which means off, as does a
    // channel out of range.
    return channel < kInternalScopeChannels ? settings[kSettingsFirstSignal + channel] & 0xFFFFu : 0;
}

bool InternalChannelOn(const InternalScopeSettings& settings, uint32_t channel)
{
    return InternalChannelSignal(settings, channel) != 0;
}

InternalScopeButtons InternalScopeButtonsFor(const InternalScopeSettings& settings, const InternalScopeStatus& status)
{
    InternalScopeButtons buttons;
    for (uint32_t channel = 0; channel < kInternalScopeChannels; ++channel)
        buttons.startStopEnabled = buttons.startStopEnabled || InternalChannelOn(settings, channel);
    const uint32_t state = status[kStatusState];
    buttons.modeBoxDecided = state <= kStateTriggered;
    buttons.modeBoxEnabled = state == kStateIdle || state == kStateTriggered;
    buttons.running = settings[kSettingsRun] == 1;
    buttons.nextCommand = buttons.running ? kInternalStop : kInternalRun;
    buttons.showPlay = settings[kSettingsPause] == 1 && state != kStateIdle;
    // Wider than the mode box's condition: data can also be fetched in the holding state, while
    // the mode box stays disabled there.
    buttons.getDataEnabled = state == kStateIdle || state == kStateHolding || state == kStateTriggered;
    return buttons;
}

std::vector<uint32_t> InternalRingOrder(uint32_t oldest)
{
    // With oldest 3 the order is 3, 4, up to the last index, then 0, 1, 2. An index outside the
    // buffer falls back to 0, so the result is still a full permutation.
    const uint32_t first = oldest < kInternalScopeBufferValues ? oldest : 0;
    std::vector<uint32_t> order;
    order.reserve(kInternalScopeBufferValues);
    for (uint32_t i = first; i < kInternalScopeBufferValues; ++i)
        order.push_back(i);
    for (uint32_t i = 0; i < first; ++i)
        order.push_back(i);
    return order;
}

// Adds the distance from first to value, in ticks, to start and saturates at the int64_t limits.
// With start 100 and an offset of -2.7 the result is 98.
int64_t InternalSampleTime(int64_t start, float value, float first)
{
    const double offset =
        (static_cast<double>(value) - static_cast<double>(first)) * kInternalScopeTicksPerTimeUnit;
    // NaN fails every comparison below and would reach the integer cast, which is undefined for
    // it.
    if (std::isnan(offset))
        return start;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    // 2^63 is exact as a double; everything from there on is out of range.
    constexpr double kLimit = 9223372036854775808.0;
    // An offset this large counts as kMax; adding that to a start of zero or less cannot overflow.
    if (offset >= kLimit)
        return start > 0 ? kMax : start + kMax;
    if (offset <= -kLimit)
        return start < 0 ? kMin : start + kMin;
    const auto ticks = static_cast<int64_t>(offset); // the fraction dropped
    // Compared by subtraction, because start + ticks could itself overflow, which is undefined for
    // signed integers.
    if (ticks > 0 && start > kMax - ticks)
        return kMax;
    if (ticks < 0 && start < kMin - ticks)
        return kMin;
    return start + ticks;
}

void InternalScopeReadout::Begin(const InternalScopeSettings& settings, const InternalScopeStatus& status)
{
    m_settings = settings;
    m_status = status;
    m_reading = true;
    m_buffer = 0;
    m_block = 0;
    for (auto& buffer : m_buffers)
        buffer.fill(0.0f);
}

// Needs a position within range, which TakeBlock checks before calling.
void InternalScopeReadout::Store(const InternalScopeBlock& words)
{
    float* into = m_buffers[m_buffer].data() + static_cast<size_t>(m_block) * kInternalScopeBlockWords;
    for (uint32_t i = 0; i < kInternalScopeBlockWords; ++i)
        into[i] = WordToFloat(words[i]);
}

void InternalScopeReadout::Advance()
{
    if (m_block == kLastBlock) {
        ++m_buffer;
        m_block = 0;
    } else {
        ++m_block;
    }
}

InternalScopeReadout::Step InternalScopeReadout::TakeBlock(const InternalScopeBlock& words)
{
    // The position lies past the end once the last channel's final block was stored, so a further
    // block is refused instead of written out of bounds.
    if (m_buffer > kLastBuffer || m_block > kLastBlock) {
        m_reading = false;
        return Step::Ended;
    }
    if (m_buffer == 0) {
        Store(words);
        Advance();
    } else if (m_buffer < kLastBuffer) {
        // A buffer whose channel is off is asked for once; its block is dropped.
        if (InternalChannelOn(m_settings, m_buffer - 1u)) {
            Store(words);
            Advance();
        } else {
            // m_block is already 0 here, since Advance resets it on entering a buffer, so the next
            // buffer starts at its first block.
            ++m_buffer;
        }
    } else if (!InternalChannelOn(m_settings, m_buffer - 1u)) {
        m_reading = false;
        return Step::Complete;
    } else {
        Store(words);
        if (m_block == kLastBlock) {
            // Moves past the last block on purpose, so that the check at the top ends any later
            // call.
            ++m_block;
            m_reading = false;
            return Step::Complete;
        }
        ++m_block;
    }
    return m_reading ? Step::RequestNext : Step::Ended;
}

// Values hold only the channels that are on, in channel order: with channels 0 and 2 on, channel 2
// is at index 1. Blocks not received count as zeros.
std::vector<InternalScopeSample> InternalScopeReadout::Assemble(int64_t start) const
{
    const std::vector<uint32_t> order = InternalRingOrder(m_status[kStatusOldest]);
    const auto& timeBase = m_buffers[0];
    // The oldest sample is the reference, so it gets exactly start as its time.
    const float first = timeBase[order.front()];
    std::vector<InternalScopeSample> samples;
    samples.reserve(order.size());
    for (uint32_t i : order) {
        InternalScopeSample sample;
        for (uint32_t channel = 0; channel < kInternalScopeChannels; ++channel)
            if (InternalChannelOn(m_settings, channel))
                sample.values.push_back(static_cast<double>(m_buffers[channel + 1][i]));
        sample.time = InternalSampleTime(start, timeBase[i], first);
        samples.push_back(std::move(sample));
    }
    return samples;
}

} // namespace scope
