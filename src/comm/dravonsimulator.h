// A first-family drive without hardware: an inverter feeding a motor, with an
// output frequency that ramps towards a target, the motor quantities derived
// from its nominal data, two analog values shaped by splines and constant
// temperatures and voltages with a little noise. It runs a demonstration cycle
// (forward, reverse, stop) on its own and follows a setpoint and on/off
// commands while manual control is on.
//
// One simulator serves the process. Its timer advances the model on the GUI
// thread; communication threads read it through the simulated library; one
// lock guards the whole model.
#pragma once

#include "common.wx/lmxclock.h"
#include "core/lmspline.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <vector>

namespace lmx {
class ParameterObjectVector;
class ModifiedOrCreatedCollector;
}

class DravonSimulator : public wxEvtHandler {
public:
    // A steady time in 100-ns units; tests replace it.
    using Clock = std::function<uint64_t()>;

    static constexpr int kTimerId = 100;
    static constexpr int kTickMs = 50;
    static constexpr size_t kIoRecordSize = 16;
    static constexpr size_t kIoValuesSize = 24;
    static constexpr size_t kIoWordSize = 12;
    // A cyclic reply holds at most this many 4-byte values.
    static constexpr size_t kMaxCyclicValues = 62;

    enum State : int32_t { Starting = 0, Ready = 2, Running = 3 };

    static DravonSimulator& GetInstance();

    explicit DravonSimulator(Clock clock = {});
    ~DravonSimulator() override;

    void Attach();
    void Detach();
    void Reset();

    void SetManualOverride(bool on);
    void SetRunning(bool on);
    int SetSetpoint(float percent);

    float GetValue(uint16_t code);
    float GetValueByCode(uint8_t code);
    int32_t GetState();
    std::array<uint8_t, kIoRecordSize> ReadIoRecord();
    int SetIoStimulationValues(const uint8_t* values);
    int SetIoStimulationWord(const uint8_t* word);
    int SetIoStimulationFlags(uint32_t flags);
    int SetCyclicList(const std::vector<uint8_t>& codes);
    int ReadCyclicValues(uint8_t& length, uint8_t* data);

    // One step of the model, as the timer makes it every 50 ms.
    void Tick();
    int GetAttachCount();
    bool IsTimerRunning() const { return m_timer.IsRunning(); }

    // Model data; the document sets it from the drive's parameters.
    struct NominalData {
        float voltage = 400;   // U_N
        float current = 0;     // I_N
        float power = 400;     // P_N
        float frequency = 0;   // f_N
        float speed = 0;       // n_N, rpm
        float cosPhi = 0;
        float motorType = 0;   // 1: asynchronous motor
        float resistance = 1;  // R
        float maxFrequency = 50;
    };
    void SetNominalData(const NominalData& data);
    // Takes the model's data from the document's parameters (missing ones keep the
    // present values) and writes the simulated values back, leaving them unmodified so
    // that they do not count as the user's changes.
    void InitFromParameters(lmx::ParameterObjectVector& parameters);
    bool SetSplinePoints(uint32_t index, const std::wstring& points);
    bool IsManualOverride();
    bool IsRunFlagSet();

private:
    enum class Step { Starting, Ready, Zero, Forward, Reverse, Return, Manual };

    void OnTimer(wxTimerEvent& event);

    // Everything below runs with m_lock held.
    uint64_t Now() const { return m_clock(); }
    float Noise(float amplitude);
    double RampValue();
    void StartRamp(float target);
    void ApplySetpoint();
    void EnterStep(Step step);
    void EnterManual();
    uint64_t TicksSinceStep() const;
    bool Waited(double ms) const;
    void ResetModel();
    void DeriveMotorData();
    void ReadModelData(const lmx::ParameterObjectVector& parameters);
    void ReadManualControl(const lmx::ParameterObjectVector& parameters);
    void ReadSplines(const lmx::ParameterObjectVector& parameters);
    void ReadManualSetpoint(const lmx::ParameterObjectVector& parameters, lmx::ModifiedOrCreatedCollector& collector);
    void WriteSimulatedValues(lmx::ParameterObjectVector& parameters, lmx::ModifiedOrCreatedCollector& collector);

    struct Motor {
        float voltage = 0, current = 0, torque = 0, speed = 0, mechanicalPower = 0, electricalPower = 0;
    };
    Motor ComputeMotor();
    float AnalogValue(uint32_t spline, float defaultValue);
    float ValueOfCode(uint16_t code);

    std::recursive_mutex m_lock;
    Clock m_clock;
    lmx::ClockTimer m_timer;
    std::minstd_rand m_random;

    uint64_t m_stepStamp = 0;
    int32_t m_state = Starting;
    Step m_step = Step::Starting;
    int m_attachCount = 0;
    std::vector<uint8_t> m_cyclicList;
    std::array<uint8_t, kIoValuesSize> m_ioValues{};
    std::array<uint8_t, kIoWordSize> m_ioWord{};
    uint32_t m_ioFlags = 0;
    bool m_manualOverride = false;
    bool m_runFlag = false;
    float m_setpoint = 0;
    float m_analog1Default = 2.1f;
    float m_analog2Default = 4.7f;
    NominalData m_nominal;
    float m_polePairs = 1;
    float m_magnetisingCurrent = 0;
    float m_activeCurrent = 0;
    float m_nominalTorque = 0;
    double m_boostVoltage = 4.0;
    float m_igbtTemperature = 22.5f;
    float m_dcLinkVoltage = 580;
    float m_rampTarget = 0;
    float m_mainsVoltage = 412;
    float m_internalTemperature = 32.3f;
    float m_rampBase = 0;
    float m_reservedA = 0;
    float m_reservedB = 0;
    float m_rampTime = 3;
    float m_reversingTime = 3;
    double m_rampRate = 0;
    double m_rampSpan = 0;
    lm::SplineArray m_splines;

    wxDECLARE_EVENT_TABLE();
};
