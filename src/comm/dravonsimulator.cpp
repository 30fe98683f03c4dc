/*
 * Simulates a drive with its motor and answers value, I/O and cyclic reads from that model. A
 * timer calls Tick, which walks a fixed cycle of ready, forward and reverse steps, or follows the
 * manual run flag and setpoint. The timer does not advance the frequency: RampValue computes it
 * from the clock on demand, and ComputeMotor derives the motor values from it. The step waits and
 * the ramp share one time stamp, so starting a ramp also restarts the wait. Entry points such as
 * GetValue take the lock, which is recursive because they call one another; helpers such as
 * ValueOfCode expect it held.
 */
#include "src/comm/dravonsimulator.h"

#include "common.wx/lmxclock.h"

#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxparameterobjectvector.h"
#include "core/lmparse.h"
#include "src/comm/zspdatatypes.h"

#include <algorithm>
#include <chrono>
#include <cmath>

wxBEGIN_EVENT_TABLE(DravonSimulator, wxEvtHandler)
    EVT_TIMER(DravonSimulator::kTimerId, DravonSimulator::OnTimer)
wxEND_EVENT_TABLE()

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr double kTicksPerSecond = 1e7; // 100-ns units
constexpr uint64_t kTicksPerMs = 10000;
constexpr double kTwoPi = 6.2831853;
constexpr double kRpmToRadPerSecond = 0.10471975511965978;
// The ramp rate (Hz per 100 ns) at which the acceleration torque is a tenth of the nominal torque.
constexpr double kReferenceRampRate = 1.666e-6;
// Pole pairs are searched up to this count, so that odd nominal data cannot loop.
constexpr float kMaxPolePairs = 100;

// The points are frequency;torque, both relative to nominal, and follow y = x * |x|: at 0.5 the
// load is 0.25, and in reverse the torque changes sign as well.
const wchar_t* const kLoadCurve = L"-1;-1|-0.75;-0.5625|-0.5;-0.25|-0.25;-0.0625|0;0|0.25;0.0625|0.5;0.25|"
                                  L"0.75;0.5625|1.0;1.0";

// A quotient that stays finite when nominal data are missing (zero).
double Ratio(double numerator, double denominator)
{
    return denominator != 0 ? numerator / denominator : 0.0;
}

// Parameters the model reads and writes.
constexpr lmx::ParameterId kMaxFrequencyId = 0x20001;
constexpr lmx::ParameterId kNominalVoltageId = 0x20144;
constexpr lmx::ParameterId kNominalCurrentId = 0x20146;
constexpr lmx::ParameterId kNominalPowerId = 0x20147;
constexpr lmx::ParameterId kCosPhiId = 0x20148;
constexpr lmx::ParameterId kNominalSpeedId = 0x20149;
constexpr lmx::ParameterId kNominalFrequencyId = 0x2014A;
constexpr lmx::ParameterId kMotorTypeId = 0x20170;
constexpr lmx::ParameterId kResistanceId = 0x20173;
constexpr lmx::ParameterId kFirstSplineId = 0x120000;
constexpr lmx::ParameterId kManualControlId = 0xD005B;
constexpr lmx::ParameterId kManualSetpointId = 0xD005D;
constexpr lmx::ParameterId kRemoteOnOffId = 0xD005E;
constexpr lmx::ParameterId kStateWordId = 0x70058;
constexpr lmx::ParameterId kErrorWordIds[] = {0x70076, 0x70077, 0x7008D, 0x70075};
constexpr lmx::ParameterId kActualValueBaseId = 0x60000;
// The value codes whose simulated values are written into the parameters.
constexpr uint16_t kWrittenValueCodes[] = {73, 74, 75, 78, 97, 98, 100, 101, 104};
constexpr uint32_t kSplineCount = 3;

float ReadFloat(const lmx::ParameterObjectVector& parameters, lmx::ParameterId id, float present)
{
    return static_cast<float>(parameters.GetPropertyDouble(id, lmx::kKeyValue, present));
}

// The model only measures intervals, so it runs on the steady clock: a change
// of the system time must not jump the cycle. In 100-ns units.
uint64_t SteadyTime()
{
    return static_cast<uint64_t>(lmx::ClockNowUs()) * 10;
}

} // namespace

DravonSimulator& DravonSimulator::GetInstance()
{
    static DravonSimulator simulator;
    return simulator;
}

DravonSimulator::DravonSimulator(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(SteadyTime)), m_timer(this, kTimerId)
{
    m_stepStamp = Now();
    m_splines.SetPoints(0, kLoadCurve);
}

DravonSimulator::~DravonSimulator()
{
    m_timer.Stop();
}

void DravonSimulator::Attach()
{
    Lock lock(m_lock);
    if (m_attachCount == 0) {
        // Reset zeroes the count, so it is set to 1 only afterwards. Later users join the running
        // model without disturbing it.
        Reset();
        m_timer.Start(kTickMs);
        m_attachCount = 1;
    } else {
        ++m_attachCount;
    }
}

void DravonSimulator::Detach()
{
    Lock lock(m_lock);
    // Surplus calls stop at zero. The model keeps its last state until the next first Attach
    // resets it.
    if (m_attachCount > 0)
        --m_attachCount;
    if (m_attachCount == 0)
        m_timer.Stop();
}

int DravonSimulator::GetAttachCount()
{
    Lock lock(m_lock);
    return m_attachCount;
}

void DravonSimulator::Reset()
{
    Lock lock(m_lock);
    ResetModel();
}

void DravonSimulator::ResetModel()
{
    m_stepStamp = Now();
    m_state = Starting;
    m_step = Step::Starting;
    m_attachCount = 0;
    m_cyclicList.clear();
    m_runFlag = false;
    m_setpoint = 0;
    m_boostVoltage = 4.0;
    m_analog1Default = 2.1f;
    m_analog2Default = 4.7f;
    // Reset keeps the nominal speed and power factor, but not the other nominal data.
    m_nominal.voltage = 400;
    m_nominal.current = 0;
    m_nominal.power = 400;
    m_nominal.frequency = 0;
    m_nominal.motorType = 0;
    m_nominal.resistance = 1;
    m_nominal.maxFrequency = 50;
    m_polePairs = 1;
    m_magnetisingCurrent = 0;
    m_igbtTemperature = 22.5f;
    m_dcLinkVoltage = 580;
    m_rampTarget = 0;
    m_mainsVoltage = 412;
    m_internalTemperature = 32.3f;
    m_rampBase = 0;
    m_reservedA = 0;
    m_reservedB = 0;
    // In seconds. With the maximum of 50 Hz set above, 3 s give a ramp rate of 50 / 3e7 = 1.667e-6
    // Hz per 100 ns, close to kReferenceRampRate.
    m_rampTime = 3;
    m_reversingTime = 3;
    m_rampRate = 0;
    m_rampSpan = 0;
}

void DravonSimulator::SetNominalData(const NominalData& data)
{
    Lock lock(m_lock);
    m_nominal = data;
    DeriveMotorData();
}

bool DravonSimulator::SetSplinePoints(uint32_t index, const std::wstring& points)
{
    Lock lock(m_lock);
    return m_splines.SetPoints(index, points);
}

void DravonSimulator::InitFromParameters(lmx::ParameterObjectVector& parameters)
{
    Lock lock(m_lock);
    lmx::ModifiedOrCreatedCollector collector;
    ReadModelData(parameters);
    ReadManualControl(parameters);
    DeriveMotorData();
    m_nominal.maxFrequency = ReadFloat(parameters, kMaxFrequencyId, m_nominal.maxFrequency);
    ReadSplines(parameters);
    // This step comes late because it does nothing unless the override has been read, and the ramp
    // it may start scales with the maximum frequency.
    ReadManualSetpoint(parameters, collector);
    WriteSimulatedValues(parameters, collector);
    parameters.MarkAllUnmodified(&collector.m_ids);
}

void DravonSimulator::ReadModelData(const lmx::ParameterObjectVector& parameters)
{
    NominalData& n = m_nominal;
    n.voltage = ReadFloat(parameters, kNominalVoltageId, n.voltage);
    n.current = ReadFloat(parameters, kNominalCurrentId, n.current);
    n.power = ReadFloat(parameters, kNominalPowerId, n.power);
    n.frequency = ReadFloat(parameters, kNominalFrequencyId, n.frequency);
    n.speed = ReadFloat(parameters, kNominalSpeedId, n.speed);
    n.cosPhi = ReadFloat(parameters, kCosPhiId, n.cosPhi);
    n.motorType = ReadFloat(parameters, kMotorTypeId, n.motorType);
    n.resistance = ReadFloat(parameters, kResistanceId, n.resistance);
}

// Remote on/off, when present, overrides the manual control parameter.
void DravonSimulator::ReadManualControl(const lmx::ParameterObjectVector& parameters)
{
    bool manual = parameters.GetPropertyBool(kManualControlId, lmx::kKeyManualOverride, m_manualOverride);
    manual = parameters.GetPropertyBool(kRemoteOnOffId, lmx::kKeyManualOverride, manual);
    // The override goes in before the run flag because SetRunning(true) starts the drive only
    // while the override is on.
    SetManualOverride(manual);
    bool running = parameters.GetPropertyBool(kManualControlId, lmx::kKeySpcIsStarted, m_runFlag);
    running = parameters.GetPropertyBool(kRemoteOnOffId, lmx::kKeyValue, running);
    SetRunning(running);
}

void DravonSimulator::ReadSplines(const lmx::ParameterObjectVector& parameters)
{
    for (uint32_t k = 0; k < kSplineCount; ++k) {
        const lmx::ParameterId id = kFirstSplineId + k;
        if (parameters.HasProperty(id, lmx::kKeySplineDataPoints))
            m_splines.SetPoints(k, parameters.GetPropertyText(id, lmx::kKeySplineDataPoints, wxEmptyString).ToStdWstring());
    }
}

void DravonSimulator::ReadManualSetpoint(const lmx::ParameterObjectVector& parameters,
                                         lmx::ModifiedOrCreatedCollector& collector)
{
    if (!m_manualOverride)
        return;
    const lmx::ParameterId id = parameters.Exists(kManualSetpointId) ? kManualSetpointId : kManualControlId;
    const double value = parameters.GetPropertyDouble(id, lmx::kKeyValue, 0);
    const double limit = parameters.GetPropertyDouble(id, lmx::kKeyLimitHi, 0);
    // The setpoint becomes a percentage of the parameter's own upper limit: 25 with a limit of 50
    // gives 50 %. A limit of 0 gives 0.
    SetSetpoint(static_cast<float>(Ratio(value * 100, limit)));
    lmx::AddUniqueId(collector.m_ids, id);
}

// Only values that exist are assigned, without conversion: the document's parameter
// set decides which of them the simulator fills in.
void DravonSimulator::WriteSimulatedValues(lmx::ParameterObjectVector& parameters,
                                           lmx::ModifiedOrCreatedCollector& collector)
{
    const auto write = [&](lmx::ParameterId id, const lm::Variant& value) {
        parameters.SetProperty(id, lmx::kKeyValue, value, lmx::PropertyMap::SetMode::AssignIfExists, &collector);
    };
    for (uint16_t code : kWrittenValueCodes)
        write(kActualValueBaseId + code, lm::Variant(ValueOfCode(code)));
    write(kStateWordId, lm::Variant(static_cast<uint32_t>(m_state)));
    for (lmx::ParameterId id : kErrorWordIds)
        write(id, lm::Variant(int32_t{0}));
}

void DravonSimulator::DeriveMotorData()
{
    const float fN = m_nominal.frequency;
    const float nN = m_nominal.speed;
    m_polePairs = 1;
    // For 50 Hz and 1450 rpm the loop goes from 1 to 2 because 50 > 2 * 24.17, and stops there
    // because 50 < 3 * 24.17. The outer test leaves one pole pair when the speed is no more than
    // five times the frequency (250 rpm at 50 Hz), which covers a speed of zero.
    if (nN * 12 / 60 > fN) {
        while (fN > (m_polePairs + 1) * nN / 60 && m_polePairs < kMaxPolePairs)
            m_polePairs += 1;
    }
    m_activeCurrent = m_nominal.current;
    m_magnetisingCurrent = 0;
    // For motor type 1 the active current is the mean of two estimates, one from power and
    // voltage, one from power factor and current; the magnetising current is the perpendicular
    // remainder. With power 1500, 400 V, 50 Hz, 1450 rpm, power factor 0.8 and 3.3 A, the
    // estimates 2.46 and 2.64 give 2.55 active and 2.09 magnetising.
    if (m_nominal.motorType == 1) {
        const float apparent = static_cast<float>(
            Ratio(Ratio(fN, nN * m_polePairs / 60) * m_nominal.power * 1.1, std::sqrt(3.0) * m_nominal.voltage));
        m_activeCurrent = 0.5f * apparent + 0.5f * m_nominal.cosPhi * m_nominal.current;
        const float squared = m_nominal.current * m_nominal.current - m_activeCurrent * m_activeCurrent;
        // The active estimate can exceed the nominal current; the clamp keeps the root from
        // becoming NaN.
        m_magnetisingCurrent = std::sqrt(std::max(0.0f, squared));
        m_boostVoltage = m_nominal.voltage / 100.0;
    }
    m_nominalTorque = static_cast<float>(Ratio(m_nominal.power, nN * kRpmToRadPerSecond));
}

float DravonSimulator::Noise(float amplitude)
{
    // The result lies between 0.5 and 1.5 times the amplitude, so it shifts a value upwards rather
    // than spreading around it: 0.2 gives 0.1 to 0.3.
    const int r = static_cast<int>(m_random() % 32768);
    return static_cast<float>((r / 32767.0 + 0.5) * amplitude);
}

// The frequency at this moment is the base plus rate times elapsed ticks. Once the span is
// exceeded, the end value becomes the base and the rate 0, so later calls stay there. With base 0,
// span 50 and 1.667e-6 per tick, one second gives 16.7 and four seconds give 50. A call can change
// the ramp, so even a plain read needs the lock.
double DravonSimulator::RampValue()
{
    const double elapsed = static_cast<double>(TicksSinceStep());
    const double delta = m_rampRate * elapsed;
    if (delta > m_rampSpan) {
        m_rampBase = static_cast<float>(m_rampBase + m_rampSpan);
        m_rampRate = 0;
        return m_rampBase;
    }
    if (delta < -m_rampSpan) {
        m_rampBase = static_cast<float>(m_rampBase - m_rampSpan);
        m_rampRate = 0;
        return m_rampBase;
    }
    return m_rampBase + delta;
}

void DravonSimulator::StartRamp(float target)
{
    // The old ramp has to be evaluated before its rate, span and stamp are replaced, since the
    // result is the base of the new one.
    m_rampBase = static_cast<float>(RampValue());
    m_rampRate = 0;
    m_rampTarget = target;
    m_rampSpan = std::fabs(static_cast<double>(target) - m_rampBase);
    m_stepStamp = Now();
    // The rate comes from the maximum frequency, not from the span: with 50 Hz and 3 s, going from
    // 50 to -50 takes 6 s. A target equal to the base leaves the rate at 0.
    const double rate = Ratio(m_nominal.maxFrequency, m_rampTime * kTicksPerSecond);
    if (target > m_rampBase)
        m_rampRate = rate;
    else if (target < m_rampBase)
        m_rampRate = -rate;
}

void DravonSimulator::ApplySetpoint()
{
    if (m_runFlag)
        m_state = Running;
    else if (m_state != Running)
        return;
    // The setpoint is a percentage of the maximum frequency: 40 with a maximum of 50 Hz ramps to
    // 20 Hz.
    StartRamp(m_nominal.maxFrequency * m_setpoint * 0.01f);
}

uint64_t DravonSimulator::TicksSinceStep() const
{
    // A clock that went back counts as no time passed, never as a huge span.
    const uint64_t now = Now();
    return now > m_stepStamp ? now - m_stepStamp : 0;
}

bool DravonSimulator::Waited(double ms) const
{
    const uint64_t elapsedMs = TicksSinceStep() / kTicksPerMs;
    return elapsedMs >= static_cast<uint64_t>(ms);
}

void DravonSimulator::EnterStep(Step step)
{
    m_step = step;
    m_stepStamp = Now();
    switch (step) {
    case Step::Starting:
        m_state = Starting;
        break;
    case Step::Ready:
        m_state = Ready;
        m_rampTarget = 0;
        m_rampBase = 0;
        m_rampRate = 0;
        m_rampSpan = 0;
        break;
    case Step::Zero:
    case Step::Return:
        m_state = Running;
        StartRamp(0);
        break;
    case Step::Forward:
        m_state = Running;
        StartRamp(m_nominal.frequency);
        break;
    case Step::Reverse:
        m_state = Running;
        StartRamp(-m_nominal.frequency);
        break;
    case Step::Manual:
        EnterManual();
        break;
    }
}

void DravonSimulator::EnterManual()
{
    m_step = Step::Manual;
    m_stepStamp = Now();
    m_state = Ready;
    m_rampTarget = 0;
    m_rampBase = 0;
    m_rampRate = 0;
    m_rampSpan = 0;
    // This starts a ramp only if the run flag is already set; otherwise the drive waits in Ready
    // at 0 Hz.
    ApplySetpoint();
}

// Each automatic step holds for its wait and then enters the next. With ramp and reversing times
// of 3 s, a round from Ready to Ready takes 1 + 1 + 4 + 7 + 4 = 17 s plus the timer's delays. The
// round does not pass through Starting again.
void DravonSimulator::Tick()
{
    Lock lock(m_lock);
    const double rampMs = m_rampTime * 1000.0;
    switch (m_step) {
    case Step::Starting:
        if (Waited(2000))
            EnterStep(Step::Ready);
        break;
    case Step::Ready:
        if (Waited(1000))
            EnterStep(Step::Zero);
        break;
    case Step::Zero:
        if (Waited(1000))
            EnterStep(Step::Forward);
        break;
    case Step::Forward:
        if (Waited(rampMs + 1000))
            EnterStep(Step::Reverse);
        break;
    case Step::Reverse:
        if (Waited((m_reversingTime + m_rampTime) * 1000.0 + 1000))
            EnterStep(Step::Return);
        break;
    case Step::Return:
        if (Waited(rampMs + 1000))
            EnterStep(Step::Ready);
        break;
    case Step::Manual:
        // After a stop the drive stays Running until the ramp is back at 0. Comparing with exactly
        // 0 works because a ramp to 0 has a span equal to the size of its base, so its end value
        // cancels out.
        if (!m_manualOverride)
            EnterStep(Step::Ready);
        else
            m_state = (m_runFlag || RampValue() != 0) ? Running : Ready;
        break;
    }
}

void DravonSimulator::OnTimer(wxTimerEvent&)
{
    Tick();
}

void DravonSimulator::SetManualOverride(bool on)
{
    Lock lock(m_lock);
    // Only the change from off to on restarts the model in manual. Switching off just clears the
    // flag, and the next Tick goes back to Ready.
    if (!m_manualOverride && on)
        EnterManual();
    m_manualOverride = on;
}

bool DravonSimulator::IsManualOverride()
{
    Lock lock(m_lock);
    return m_manualOverride;
}

bool DravonSimulator::IsRunFlagSet()
{
    Lock lock(m_lock);
    return m_runFlag;
}

void DravonSimulator::SetRunning(bool on)
{
    Lock lock(m_lock);
    // A start without manual override takes the stop path below, which clears the flag and ramps
    // to 0. A repeated start returns early so that the ramp under way is not begun anew.
    if (on && m_manualOverride) {
        if (m_runFlag)
            return;
        m_runFlag = true;
        ApplySetpoint();
        return;
    }
    m_runFlag = false;
    StartRamp(0);
}

int DravonSimulator::SetSetpoint(float percent)
{
    Lock lock(m_lock);
    m_setpoint = percent;
    if (m_runFlag && m_manualOverride)
        ApplySetpoint();
    return 0;
}

DravonSimulator::Motor DravonSimulator::ComputeMotor()
{
    Motor motor;
    const double f = RampValue();
    if (m_state != Running)
        return motor;
    const NominalData& n = m_nominal;
    const double relative = Ratio(f, n.frequency);
    // Voltage rises linearly from the boost at standstill to nominal at nominal frequency: 400 V
    // with a boost of 4 V gives 396 * 0.5 + 4 = 202 V at half the frequency.
    motor.voltage = static_cast<float>((n.voltage - m_boostVoltage) * std::fabs(relative) + m_boostVoltage);
    double torque = m_nominalTorque * m_splines.Evaluate(0, relative, 0.0);
    // The rate is signed, so the ramp adds torque while the frequency rises and takes some away
    // while it falls.
    if (m_rampRate != 0)
        torque += m_nominalTorque * 0.1 * m_rampRate / kReferenceRampRate;
    motor.torque = static_cast<float>(torque);
    const double activePart = Ratio(torque * m_activeCurrent, m_nominalTorque);
    // The two currents add as perpendicular parts, so without load the magnetising current
    // remains; 2.09 and 2.55 give 3.3.
    motor.current = static_cast<float>(std::sqrt(m_magnetisingCurrent * m_magnetisingCurrent + activePart * activePart));
    double speed = f * 60 / m_polePairs;
    // Motor type 1 slips in proportion to its torque: at 50 Hz with two pole pairs and a nominal
    // speed of 1450 rpm, full torque takes 50 off 1500.
    if (n.motorType == 1)
        speed -= (n.frequency * 60 / m_polePairs - n.speed) * Ratio(torque, m_nominalTorque);
    motor.speed = static_cast<float>(speed);
    motor.mechanicalPower = static_cast<float>(speed * kTwoPi / 60 * torque);
    motor.electricalPower = static_cast<float>(n.resistance * 4.5 * motor.current * motor.current +
                                               f * kTwoPi * torque / m_polePairs);
    return motor;
}

float DravonSimulator::AnalogValue(uint32_t spline, float defaultValue)
{
    const double relative = Ratio(RampValue(), m_nominal.frequency);
    return static_cast<float>(m_splines.Evaluate(spline, relative, defaultValue));
}

float DravonSimulator::ValueOfCode(uint16_t code)
{
    const bool running = m_state == Running;
    // Values that use this carry noise only while the drive runs. Temperatures and the link and
    // mains voltages are noisy at rest too, and the frequency codes 73 and 104 have no noise.
    auto whileRunning = [&](float amplitude) { return running ? Noise(amplitude) : 0.0f; };
    const Motor motor = ComputeMotor();
    switch (code) {
    case 73:
    case 104:
        return static_cast<float>(RampValue());
    case 74:
        return motor.voltage;
    case 75:
        return motor.current + whileRunning(0.01f * m_nominal.current);
    case 76:
        return m_igbtTemperature + Noise(0.2f);
    case 77:
        return m_dcLinkVoltage + Noise(1.5f);
    case 78:
        return m_rampTarget;
    case 96:
        return m_mainsVoltage + Noise(1.5f);
    case 97:
        return motor.electricalPower + whileRunning(0.02f * m_nominal.power);
    case 98:
        return static_cast<float>(Ratio(motor.electricalPower, m_dcLinkVoltage)) +
               whileRunning(static_cast<float>(Ratio(0.01 * m_nominal.power, m_dcLinkVoltage)));
    case 100:
        return motor.mechanicalPower + Noise(0.01f * m_nominal.power);
    case 101:
        return motor.torque + whileRunning(0.01f * m_nominalTorque);
    case 102:
        return m_internalTemperature + Noise(0.2f);
    case 106:
        return m_reservedA;
    case 107:
        return m_reservedB;
    default:
        return 0;
    }
}

float DravonSimulator::GetValue(uint16_t code)
{
    Lock lock(m_lock);
    return ValueOfCode(code);
}

float DravonSimulator::GetValueByCode(uint8_t code)
{
    Lock lock(m_lock);
    // Codes 135 and 136 are answered only on this path; GetValue returns 0 for them.
    if (code == 135)
        return AnalogValue(1, m_analog1Default) + Noise(0.05f);
    if (code == 136)
        return AnalogValue(2, m_analog2Default) + Noise(0.05f);
    return ValueOfCode(code);
}

int32_t DravonSimulator::GetState()
{
    Lock lock(m_lock);
    return m_state;
}

std::array<uint8_t, DravonSimulator::kIoRecordSize> DravonSimulator::ReadIoRecord()
{
    Lock lock(m_lock);
    float analog1 = AnalogValue(1, m_analog1Default) + Noise(0.05f);
    float analog2 = AnalogValue(2, m_analog2Default) + Noise(0.05f);
    uint32_t word = 0;
    // Each flag bit replaces one input, noise included. A stimulated analog value v reads as 10 -
    // 4v, so 1.5 gives 4 and 0 gives 10.
    if (m_ioFlags & 0x20)
        analog1 = 10 - 4 * ZSP::BitsToFloat(ZSP::GetLE32(&m_ioValues[8]));
    if (m_ioFlags & 0x40)
        analog2 = 10 - 4 * ZSP::BitsToFloat(ZSP::GetLE32(&m_ioValues[12]));
    if (m_ioFlags & 0x100000)
        word = ZSP::GetLE32(&m_ioWord[4]);
    std::array<uint8_t, kIoRecordSize> record{};
    ZSP::SetLE32(&record[0], ZSP::FloatToBits(analog1));
    ZSP::SetLE32(&record[4], ZSP::FloatToBits(analog2));
    ZSP::SetLE32(&record[8], word);
    return record;
}

int DravonSimulator::SetIoStimulationValues(const uint8_t* values)
{
    Lock lock(m_lock);
    // The caller must supply kIoValuesSize bytes. They are copied, and show in the I/O record only
    // while the matching flag is set.
    std::copy(values, values + kIoValuesSize, m_ioValues.begin());
    return 0;
}

int DravonSimulator::SetIoStimulationWord(const uint8_t* word)
{
    Lock lock(m_lock);
    std::copy(word, word + kIoWordSize, m_ioWord.begin());
    return 0;
}

int DravonSimulator::SetIoStimulationFlags(uint32_t flags)
{
    Lock lock(m_lock);
    // The flags replace the earlier set as a whole, so a cleared bit hands that input back to the
    // model while the stored stimulation values stay.
    m_ioFlags = flags;
    return 0;
}

int DravonSimulator::SetCyclicList(const std::vector<uint8_t>& codes)
{
    Lock lock(m_lock);
    m_cyclicList = codes;
    return 0;
}

int DravonSimulator::ReadCyclicValues(uint8_t& length, uint8_t* data)
{
    Lock lock(m_lock);
    // A reply holds at most 62 values, however long the list.
    const size_t count = std::min(m_cyclicList.size(), kMaxCyclicValues);
    // Values follow in list order, four bytes each, so the caller's buffer needs room for up to
    // 248 bytes.
    for (size_t i = 0; i < count; ++i)
        ZSP::SetLE32(data + 4 * i, ZSP::FloatToBits(GetValueByCode(m_cyclicList[i])));
    // The limit of 62 values keeps this within a byte: 4 * 62 = 248, while 64 values would wrap to
    // 0.
    length = static_cast<uint8_t>(4 * count);
    return 0;
}
