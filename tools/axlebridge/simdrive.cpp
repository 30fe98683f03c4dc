/*
 * Simulates one drive that moves only when it is told the time. Commands and parameter writes just
 * set flags, targets and values; Advance then turns elapsed milliseconds into measurement progress
 * and speed, and the Write functions turn the outcome into records. Ramp times, limits and scaling
 * are looked up in the parameter map through the variant's roles, so a written parameter changes
 * later behaviour. Readers compute from the state as of the last Advance, so the clock has to be
 * moved on before a record is taken.
 */
#include "tools/axlebridge/simdrive.h"

#include "tools/axlebridge/axresult.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace axlebridge {

namespace {

// How long the self-commissioning measurement keeps the drive in state 5.
constexpr int64_t kMeasurementMs = 4000;
// What a measurement adds to each measured value, so a test sees new values.
constexpr int32_t kMeasuredStep = 11;
constexpr int64_t kMsPerHour = 3600000;
// Hours the drive had been powered before the library was loaded.
constexpr int32_t kHoursAtStart = 1234;

// The 16-bit words of the info record: drive word, voltage class, power in
// 0.01 units, 1 for horsepower, phases, a spare word, then hex A, version A,
// hex B, version B and hex C.
constexpr uint16_t kStandardInfo[] = {0x0312, 3, 150, 0, 3, 0, 0x1A2B, 305, 0x00C1, 112, 0xBEEF};
constexpr uint16_t kEInfo[] = {0x0456, 2, 100, 1, 1, 0, 0x2C3D, 210, 0x00E4, 104, 0xCAFE};

std::wstring DefaultSerial(Variant variant)
{
    return variant == Variant::E ? L"E3-000456" : L"S2-000123";
}

int32_t DefaultInputs()
{
    return 1; // the release input is asserted
}

} // namespace

// The members after the variant are built from it, which works because the class declares
// m_variant ahead of them.
SimDrive::SimDrive(int32_t driveId, int64_t nowMs)
    : m_id(driveId), m_variant(VariantOfDriveId(driveId)), m_serial(DefaultSerial(m_variant)),
      m_parameters(DefaultParameters(m_variant)), m_actualValues(DefaultActualValues(m_variant)), m_lastMs(nowMs),
      m_inputs(DefaultInputs())
{
}

void SimDrive::SetId(int32_t driveId)
{
    m_id = driveId;
    const Variant variant = VariantOfDriveId(driveId);
    // An id of the same variant keeps the serial number and all written values. Otherwise these
    // are replaced, while speed, fault and trip log carry over.
    if (variant == m_variant)
        return;
    m_variant = variant;
    m_serial = DefaultSerial(variant);
    m_parameters = DefaultParameters(variant);
    m_actualValues = DefaultActualValues(variant);
}

void SimDrive::Advance(int64_t nowMs)
{
    // A clock that steps back counts as no time passed, yet its time becomes the new base for the
    // next call.
    const int64_t elapsed = std::max<int64_t>(0, nowMs - m_lastMs);
    m_lastMs = nowMs;
    if (m_measuringLeftMs > 0) {
        // Capped at what is left, so the remainder lands exactly on 0 and the measurement finishes
        // once.
        m_measuringLeftMs -= std::min(elapsed, m_measuringLeftMs);
        if (m_measuringLeftMs == 0)
            FinishMeasurement(nowMs);
    }
    // Checked after the measurement, because one that ends in a fault has just stopped the motor.
    if (m_fault == 0)
        Ramp(elapsed);
}

void SimDrive::Ramp(int64_t elapsedMs)
{
    const double target = m_running ? m_speedReference : 0;
    if (m_speed == target)
        return;
    const DriveRoles& roles = RolesOf(m_variant);
    // Away from zero in the same direction is acceleration. Going from -300 to 1000 uses the
    // deceleration time until the speed is no longer negative.
    const bool speedingUp = std::abs(target) > std::abs(m_speed) && target * m_speed >= 0;
    const int32_t rampTenths = Parameter(speedingUp ? roles.accelerationTime : roles.decelerationTime);
    // At least 1, so a missing or zero maximum still gives a moving ramp. With a maximum of 1500
    // and a ramp time of 50 tenths, 100 ms give a step of 30.
    const double maximum = std::max(1, Parameter(roles.maximumSpeed));
    // The ramp time takes the speed from standstill to the maximum speed.
    const double step = rampTenths <= 0 ? HUGE_VAL : maximum * double(elapsedMs) / (rampTenths * 100.0);
    // Landing exactly on the target prevents overshoot and makes the equality test above reliable.
    // The infinite step of a zero ramp time always ends here.
    if (std::abs(target - m_speed) <= step)
        m_speed = target;
    else
        m_speed += target > m_speed ? step : -step;
}

// The order is the priority: a trip hides a forced state, which hides the measurement, which hides
// running. A negative forced state means none.
int32_t SimDrive::State() const
{
    if (m_fault != 0)
        return kStateTripped;
    if (m_forcedState >= 0)
        return m_forcedState;
    if (m_measuringLeftMs > 0)
        return kStateMeasuring;
    if (m_running)
        return kStateRunning;
    return m_speed != 0 ? kStateStopping : kStateReady;
}

void SimDrive::SetFault(int32_t fault, int64_t nowMs)
{
    m_fault = fault;
    if (fault == 0)
        return;
    // A trip switches the output off: the motor coasts and a measurement ends.
    m_running = false;
    m_speed = 0;
    m_measuringLeftMs = 0;
    LogTrip(fault, nowMs);
}

void SimDrive::LogTrip(int32_t fault, int64_t nowMs)
{
    // Shifts every trip one place back; the oldest wraps round to the front, where it is
    // overwritten.
    std::rotate(m_trips.rbegin(), m_trips.rbegin() + 1, m_trips.rend());
    const int64_t seconds = nowMs / 1000;
    // At 7325000 ms the stamp is 1236 hours and 125 seconds.
    m_trips[0] = {fault, kHoursAtStart + int32_t(nowMs / kMsPerHour), int32_t(seconds % 3600)};
}

int32_t SimDrive::Run()
{
    if (m_fault != 0)
        return kDriveTripped;
    m_running = true;
    return kOk;
}

int32_t SimDrive::SetSpeedReference(int32_t reference)
{
    const int64_t maximum = Parameter(RolesOf(m_variant).maximumSpeed);
    // Widened first, since the absolute value of the lowest 32-bit number does not fit in 32 bits.
    if (std::llabs(int64_t(reference)) > maximum)
        return kSpeedOutOfRange;
    m_speedReference = reference;
    return kOk;
}

int32_t SimDrive::WriteParameter(int32_t a, int32_t b, uint16_t word)
{
    const auto found = m_parameters.find({a, b, 0});
    if (found == m_parameters.end())
        return kUnknownCoordinates;
    SimValue& parameter = found->second;
    if (parameter.readOnly)
        return kNoDrive;
    // Parameters that may be negative take the word as two's complement.
    const int32_t value = parameter.minimum < 0 ? int32_t(int16_t(word)) : int32_t(word);
    // The word 0xFFF6 is checked as -10 if the minimum is negative, otherwise as 65526.
    if (value < parameter.minimum || value > parameter.maximum)
        return kOutOfLimits;
    // Writing 1 here starts the measurement, and only from the ready state. The trip is tested
    // first to give it its own result.
    if (found->first == RolesOf(m_variant).selfCommissioning && value == 1) {
        if (m_fault != 0)
            return kDriveTripped;
        if (State() != kStateReady)
            return kOutOfLimits;
        StartMeasurement();
    }
    parameter.value = value;
    return kOk;
}

void SimDrive::StartMeasurement()
{
    m_measuringLeftMs = kMeasurementMs;
}

void SimDrive::FinishMeasurement(int64_t nowMs)
{
    const DriveRoles& roles = RolesOf(m_variant);
    // Cleared before the fault check, so the parameter returns to 0 whether the measurement
    // succeeds or trips.
    m_parameters[roles.selfCommissioning].value = 0;
    if (m_measurementFault != 0)
        return SetFault(m_measurementFault, nowMs);
    ++m_measurements;
    for (const Coordinates& at : roles.measured) {
        // Coordinates with a equal to 0 live in the actual values; the others are parameters,
        // which must stay within their maximum.
        if (at.a == 0) {
            m_actualValues[at].value += kMeasuredStep;
            continue;
        }
        SimValue& measured = m_parameters[at];
        measured.value = std::min(measured.value + kMeasuredStep, measured.maximum);
    }
}

int32_t SimDrive::RestoreDefaults(int32_t set)
{
    if (set != 1)
        return kUnknownCoordinates;
    m_parameters = DefaultParameters(m_variant);
    return kOk;
}

int32_t SimDrive::Parameter(const Coordinates& at) const
{
    const auto found = m_parameters.find(at);
    // Unknown coordinates read as 0, which is why callers that divide by the result raise it to at
    // least 1.
    return found == m_parameters.end() ? 0 : found->second.value;
}

int32_t SimDrive::MotorCurrentTenths() const
{
    if (m_speed == 0)
        return 0;
    const double maximum = std::max(1, Parameter(RolesOf(m_variant).maximumSpeed));
    // From just above 10 when barely turning to 30 at maximum speed.
    return int32_t(10 + 20 * std::abs(m_speed) / maximum);
}

SimValue SimDrive::ActualValue(const Coordinates& at) const
{
    // Works on a copy, so the stored value stays as it was. The coordinates must exist, as at()
    // throws otherwise; WriteValue checks this.
    SimValue value = m_actualValues.at(at);
    const DriveRoles& roles = RolesOf(m_variant);
    const int32_t speed = int32_t(m_speed);
    const int64_t maximum = std::max(1, Parameter(roles.maximumSpeed));
    // The product is 64 bits wide. A rated voltage of 400 at half the maximum speed gives 200.
    const int32_t outputVoltage = int32_t(Parameter(roles.ratedVoltage) * std::llabs(speed) / maximum);
    if (at.b == 13) {
        if (at.c == 0) {
            // Two fault codes fit in each word, the latest in the low byte: 3 after 7 gives 3 + 7
            // * 256 = 1795.
            value.value = (m_trips[0].fault & 0xFF) | (m_trips[1].fault & 0xFF) << 8;
            value.maximum = (m_trips[2].fault & 0xFF) | (m_trips[3].fault & 0xFF) << 8;
        } else {
            // Here c counts from 1 for the latest trip, and the maximum field carries the seconds.
            value.value = m_trips[at.c - 1].hours;
            value.maximum = m_trips[at.c - 1].seconds;
        }
        return value;
    }
    if (at.c != 0)
        return value;
    if (m_variant == Variant::Standard) {
        switch (at.b) {
        case 3: value.value = m_speedReference; break;
        case 7: value.value = outputVoltage; break;
        // A speed of 1500 gives 250, which is 25.0 Hz.
        case 20: value.value = std::abs(speed) / 6; break; // 0.1 Hz from 1/60 Hz
        }
        return value;
    }
    switch (at.b) {
    case 4: value.value = m_speedReference; break;
    case 6:
    case 7: value.value = speed; break;
    case 8: value.value = MotorCurrentTenths() * 4096 / 1000; break;
    case 11: value.value = outputVoltage; break;
    }
    return value;
}

int32_t SimDrive::WriteValue(const Coordinates& at, Record& record) const
{
    SimValue value;
    if (at.a != 0) {
        const auto found = m_parameters.find(at);
        if (found == m_parameters.end())
            return kUnknownCoordinates;
        value = found->second;
    } else {
        if (m_actualValues.count(at) == 0)
            return kUnknownCoordinates;
        value = ActualValue(at);
    }
    // Reached only for known coordinates; a failed lookup leaves the record untouched.
    record.Put32Words({value.value, value.maximum, value.minimum, value.decimals, value.extra, value.unit});
    return kOk;
}

void SimDrive::WriteInfo(Record& record) const
{
    record.Put16Words(m_variant == Variant::E ? kEInfo : kStandardInfo);
}

void SimDrive::WriteStatus(Record& record) const
{
    record.Put32(0, State());
    record.Put32(4, m_fault);
    record.Put32(8, m_inputs);
    record.Put32(12, m_outputs);
    // The fraction is cut off, so a speed between -1 and 1 shows as 0 although State still sees
    // movement.
    record.Put32(32, int32_t(m_speed));
}

void SimDrive::WriteVariables(Record& record) const
{
    // The latest trip's code stays here after the fault itself is cleared.
    record.Put32Words({MotorCurrentTenths(), 1234, kHoursAtStart, m_measurements, m_trips[0].fault, 0, 0, 0, 0, 32,
                     455});
}

std::vector<std::pair<int32_t, int32_t>> SimDrive::ParameterList() const
{
    // Qualified because the member of the same name hides the free function.
    return axlebridge::ParameterList(m_variant, m_parameters);
}

} // namespace axlebridge
