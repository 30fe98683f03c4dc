// One simulated drive on the bus: its values, its state machine (run and stop
// ramps, trips, the self-commissioning measurement) and the records it answers
// with. Time moves only through Advance, so a test drives it with a manual clock.
#pragma once

#include "tools/axlebridge/simrecord.h"
#include "tools/axlebridge/simvalues.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace axlebridge {

// State words the drive shows by itself (others only when a test sets them).
enum DriveState : int32_t {
    kStateReady = 0,
    kStateRunning = 1,
    kStateTripped = 2,
    kStateStopping = 4,
    kStateMeasuring = 5,
};

class SimDrive {
public:
    SimDrive(int32_t driveId, int64_t nowMs);

    int32_t Id() const { return m_id; }
    // A new id of the other variant brings that variant's values.
    void SetId(int32_t driveId);
    Variant GetVariant() const { return m_variant; }
    const std::wstring& SerialNumber() const { return m_serial; }
    void SetSerialNumber(const std::wstring& serial) { m_serial = serial; }

    // Moves ramps and a running measurement on to the given time.
    void Advance(int64_t nowMs);
    // Takes the given time as the last one seen without moving anything.
    void Rebase(int64_t nowMs) { m_lastMs = nowMs; }

    void WriteInfo(Record& record) const;
    void WriteStatus(Record& record) const;
    void WriteVariables(Record& record) const;
    // 0, or kUnknownCoordinates.
    int32_t WriteValue(const Coordinates& at, Record& record) const;
    std::vector<std::pair<int32_t, int32_t>> ParameterList() const;

    int32_t WriteParameter(int32_t a, int32_t b, uint16_t word);
    int32_t RestoreDefaults(int32_t set);
    int32_t Run();
    void Stop() { m_running = false; }
    void Reset() { m_fault = 0; }
    int32_t SetSpeedReference(int32_t reference);

    // Test switches.
    int32_t State() const;
    void ForceState(int32_t state) { m_forcedState = state; }
    // A fault code other than 0 trips the drive; 0 clears the trip.
    void SetFault(int32_t fault, int64_t nowMs);
    void SetInputs(int32_t bits) { m_inputs = bits; }
    void SetOutputs(int32_t bits) { m_outputs = bits; }
    // The fault a measurement ends with; 0 lets it succeed.
    void SetMeasurementFault(int32_t fault) { m_measurementFault = fault; }

private:
    int32_t Parameter(const Coordinates& at) const;
    SimValue ActualValue(const Coordinates& at) const;
    int32_t MotorCurrentTenths() const;
    void Ramp(int64_t elapsedMs);
    void FinishMeasurement(int64_t nowMs);
    void StartMeasurement();
    void LogTrip(int32_t fault, int64_t nowMs);

    int32_t m_id;
    Variant m_variant;
    std::wstring m_serial;
    ValueMap m_parameters;
    ValueMap m_actualValues;
    int64_t m_lastMs;
    bool m_running = false;
    double m_speed = 0;
    int32_t m_speedReference = 0;
    int32_t m_fault = 0;
    int32_t m_forcedState = -1;
    int32_t m_inputs;
    int32_t m_outputs = 0;
    int64_t m_measuringLeftMs = 0;
    int32_t m_measurementFault = 0;
    int32_t m_measurements = 0;
    // Latest trip first: fault code and the time stamp in hours and seconds.
    struct Trip {
        int32_t fault = 0;
        int32_t hours = 0;
        int32_t seconds = 0;
    };
    std::array<Trip, 4> m_trips{};
};

} // namespace axlebridge
