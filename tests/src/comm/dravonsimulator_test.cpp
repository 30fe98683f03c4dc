#include "src/comm/dravonsimulator.h"

#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxparameterobjectvector.h"
#include "src/comm/zspdatatypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <thread>

#include <dlfcn.h>
#include <sys/time.h>
#include <time.h>

// This test binary's view of the wall clock: every call for the real time
// passes through these two functions, moved by an offset that a test sets,
// so that a test can put the system time back or forward without rights.
namespace {

std::atomic<int64_t> g_wallClockOffsetSeconds{0};

bool IsWallClock(clockid_t id)
{
    return id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE || id == CLOCK_TAI;
}

template <typename Function>
Function NextDefinition(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int clock_gettime(clockid_t id, struct timespec* time) noexcept
{
    using Real = int (*)(clockid_t, struct timespec*);
    static const Real real = NextDefinition<Real>("clock_gettime");
    const int result = real(id, time);
    if (result == 0 && IsWallClock(id))
        time->tv_sec += g_wallClockOffsetSeconds.load();
    return result;
}

extern "C" int gettimeofday(struct timeval* __restrict time, void* __restrict zone) noexcept
{
    using Real = int (*)(struct timeval*, void*);
    static const Real real = NextDefinition<Real>("gettimeofday");
    const int result = real(time, zone);
    if (result == 0)
        time->tv_sec += g_wallClockOffsetSeconds.load();
    return result;
}

namespace {

// A simulator on a clock the test moves, in milliseconds.
class SimulatorTest : public testing::Test {
protected:
    SimulatorTest() : m_simulator([this] { return m_nowMs * 10000; }) {}

    static DravonSimulator::NominalData Motor(float frequency, float speed = 1450, float motorType = 0)
    {
        DravonSimulator::NominalData data;
        data.frequency = frequency;
        data.speed = speed;
        data.current = 10;
        data.power = 4000;
        data.cosPhi = 0.8f;
        data.motorType = motorType;
        return data;
    }
    void UseMotor(float frequency, float speed = 1450, float motorType = 0)
    {
        m_simulator.SetNominalData(Motor(frequency, speed, motorType));
    }
    // Ticks every 50 ms up to the given time.
    void RunUntil(uint64_t ms)
    {
        while (m_nowMs < ms) {
            m_nowMs += DravonSimulator::kTickMs;
            m_simulator.Tick();
        }
    }
    float Frequency() { return m_simulator.GetValue(73); }

    uint64_t m_nowMs = 0;
    DravonSimulator m_simulator;
};

TEST_F(SimulatorTest, DemonstrationCycle)
{
    UseMotor(50);
    struct Sample {
        uint64_t ms;
        int32_t state;
        float frequency;
    };
    // The cycle: 2 s starting, 1 s ready, 1 s at 0 Hz, 3 s up to 50 Hz and 1 s there,
    // 6 s down to -50 Hz and 1 s there, 3 s back to 0 Hz and 1 s there, ready again.
    const Sample samples[] = {
        {1950, 0, 0},    {2000, 2, 0},     {2950, 2, 0},      {3000, 3, 0},     {3950, 3, 0},
        {5500, 3, 25},   {7000, 3, 50},    {7950, 3, 50},     {11000, 3, 0},    {14000, 3, -50},
        {14950, 3, -50}, {16500, 3, -25},  {18000, 3, 0},     {18950, 3, 0},    {19000, 2, 0},
        {19950, 2, 0},   {20000, 3, 0},    {22500, 3, 25},
    };
    for (const Sample& s : samples) {
        RunUntil(s.ms);
        EXPECT_EQ(m_simulator.GetState(), s.state) << s.ms;
        EXPECT_NEAR(Frequency(), s.frequency, 1e-3) << s.ms;
    }
}

TEST_F(SimulatorTest, MotorQuantitiesAreZeroUnlessRunningAndNoiseStaysInItsBand)
{
    UseMotor(50);
    RunUntil(2500); // ready
    ASSERT_EQ(m_simulator.GetState(), 2);
    for (uint16_t code : {74, 75, 97, 98, 101})
        EXPECT_EQ(m_simulator.GetValue(code), 0.0f) << code;
    struct Band {
        uint16_t code;
        float low;
        float high;
    };
    // noise(a) lies between 0.5 a and 1.5 a.
    const Band bands[] = {{100, 20, 60}, {76, 22.6f, 22.8f}, {77, 580.75f, 582.25f},
                          {96, 412.75f, 414.25f}, {102, 32.4f, 32.6f}};
    for (int draw = 0; draw < 50; ++draw) {
        for (const Band& b : bands) {
            const float value = m_simulator.GetValue(b.code);
            EXPECT_GE(value, b.low) << b.code;
            EXPECT_LE(value, b.high) << b.code;
        }
    }
    EXPECT_EQ(m_simulator.GetValue(106), 0.0f);
    EXPECT_EQ(m_simulator.GetValue(99), 0.0f);

    RunUntil(7500); // holding 50 Hz
    EXPECT_GT(m_simulator.GetValue(74), 300.0f);
    EXPECT_GT(m_simulator.GetValue(101), 0.0f);
    EXPECT_NEAR(m_simulator.GetValue(78), 50.0f, 1e-6);
}

TEST_F(SimulatorTest, ManualControlFollowsRunAndSetpoint)
{
    UseMotor(50);
    m_simulator.SetManualOverride(true);
    EXPECT_EQ(m_simulator.GetState(), 2);

    // A setpoint without the run flag is only stored.
    m_simulator.SetSetpoint(50);
    RunUntil(1000);
    EXPECT_EQ(Frequency(), 0.0f);

    m_simulator.SetRunning(true);
    EXPECT_EQ(m_simulator.GetState(), 3);
    RunUntil(2000);
    EXPECT_NEAR(Frequency(), 50.0f / 3, 1e-3);
    m_simulator.SetRunning(true); // a second start does not restart the ramp
    RunUntil(3500);
    EXPECT_NEAR(Frequency(), 25.0f, 1e-3);
    RunUntil(6000);
    EXPECT_NEAR(Frequency(), 25.0f, 1e-6);

    m_simulator.SetRunning(false);
    RunUntil(7450);
    EXPECT_EQ(m_simulator.GetState(), 3);
    EXPECT_GT(Frequency(), 0.0f);
    RunUntil(7550);
    EXPECT_EQ(Frequency(), 0.0f); // the ramp ends exactly at its target
    EXPECT_EQ(m_simulator.GetState(), 2);

    m_simulator.SetManualOverride(false);
    RunUntil(7600);
    EXPECT_EQ(m_simulator.GetState(), 2); // back in the demonstration cycle
}

TEST_F(SimulatorTest, RunningWithoutManualControlOnlyStops)
{
    UseMotor(50);
    RunUntil(6000); // ramping up in the cycle
    ASSERT_GT(Frequency(), 0.0f);
    m_simulator.SetRunning(true);
    EXPECT_FALSE(m_simulator.IsRunFlagSet());
    EXPECT_EQ(m_simulator.GetValue(78), 0.0f); // heading for 0 Hz
}

TEST_F(SimulatorTest, ARarelyReadRampEndsExactlyAtItsTarget)
{
    UseMotor(50);
    m_simulator.SetManualOverride(true);
    m_simulator.SetSetpoint(37);
    m_simulator.SetRunning(true);
    m_nowMs += 60000;
    EXPECT_EQ(Frequency(), 50.0f * 37 * 0.01f);
}

TEST_F(SimulatorTest, CyclicValuesAndTheirCap)
{
    UseMotor(50);
    m_simulator.SetCyclicList({73, 200, 135, 136});
    uint8_t length = 0;
    uint8_t data[256] = {};
    ASSERT_EQ(m_simulator.ReadCyclicValues(length, data), 0);
    ASSERT_EQ(length, 16);
    EXPECT_EQ(ZSP::BitsToFloat(ZSP::GetLE32(data + 4)), 0.0f);
    const float analog1 = ZSP::BitsToFloat(ZSP::GetLE32(data + 8));
    const float analog2 = ZSP::BitsToFloat(ZSP::GetLE32(data + 12));
    EXPECT_NEAR(analog1, 2.1 + 0.05, 0.026);
    EXPECT_NEAR(analog2, 4.7 + 0.05, 0.026);

    m_simulator.SetCyclicList(std::vector<uint8_t>(100, 77));
    uint8_t guarded[256 + 8];
    std::fill(std::begin(guarded), std::end(guarded), 0xCD);
    ASSERT_EQ(m_simulator.ReadCyclicValues(length, guarded), 0);
    EXPECT_EQ(length, 4 * DravonSimulator::kMaxCyclicValues);
    EXPECT_EQ(guarded[248], 0xCD); // nothing written past the 62 values
}

TEST_F(SimulatorTest, IoRecordFollowsTheStimulation)
{
    uint8_t values[DravonSimulator::kIoValuesSize] = {};
    ZSP::SetLE32(values + 8, ZSP::FloatToBits(1.0f));
    ZSP::SetLE32(values + 12, ZSP::FloatToBits(2.0f));
    uint8_t word[DravonSimulator::kIoWordSize] = {};
    ZSP::SetLE32(word + 4, 0xA5);
    m_simulator.SetIoStimulationValues(values);
    m_simulator.SetIoStimulationWord(word);

    auto record = m_simulator.ReadIoRecord();
    EXPECT_NEAR(ZSP::BitsToFloat(ZSP::GetLE32(&record[0])), 2.15, 0.026);
    EXPECT_EQ(ZSP::GetLE32(&record[8]), 0u);

    m_simulator.SetIoStimulationFlags(0x20 | 0x40 | 0x100000);
    record = m_simulator.ReadIoRecord();
    EXPECT_EQ(ZSP::BitsToFloat(ZSP::GetLE32(&record[0])), 6.0f);
    EXPECT_EQ(ZSP::BitsToFloat(ZSP::GetLE32(&record[4])), 2.0f);
    EXPECT_EQ(ZSP::GetLE32(&record[8]), 0xA5u);
    EXPECT_EQ(ZSP::GetLE32(&record[12]), 0u);
}

TEST_F(SimulatorTest, EveryMissingNominalDatumStillGivesFiniteValues)
{
    using Data = DravonSimulator::NominalData;
    struct Case {
        const char* name;
        float Data::*datum; // null: every datum is zero
    };
    const Case cases[] = {
        {"voltage", &Data::voltage},     {"current", &Data::current},   {"power", &Data::power},
        {"frequency", &Data::frequency}, {"speed", &Data::speed},       {"cos phi", &Data::cosPhi},
        {"resistance", &Data::resistance}, {"maximum frequency", &Data::maxFrequency}, {"all", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DravonSimulator simulator([this] { return m_nowMs * 10000; });
        Data data = Motor(50, 1450, 1);
        if (c.datum != nullptr) {
            data.*(c.datum) = 0;
        } else {
            data = Data();
            data.voltage = data.power = data.resistance = data.maxFrequency = 0;
            data.motorType = 1;
        }
        simulator.SetNominalData(data);
        simulator.SetManualOverride(true);
        simulator.SetSetpoint(100);
        simulator.SetRunning(true);
        for (int tick = 0; tick < 20; ++tick) {
            m_nowMs += DravonSimulator::kTickMs;
            simulator.Tick();
        }
        for (uint16_t code : {73, 74, 75, 76, 77, 78, 96, 97, 98, 100, 101, 102, 104})
            EXPECT_TRUE(std::isfinite(simulator.GetValue(code))) << code;
    }
}

TEST_F(SimulatorTest, AClockThatStepsBackDoesNotJumpTheCycle)
{
    UseMotor(50);
    RunUntil(2000);
    ASSERT_EQ(m_simulator.GetState(), DravonSimulator::Ready);
    // The clock goes back half a second, then on: the ready second starts over
    // from where the step began, not at once.
    m_nowMs = 1500;
    m_simulator.Tick();
    EXPECT_EQ(m_simulator.GetState(), DravonSimulator::Ready);
    EXPECT_NEAR(Frequency(), 0, 1e-3);
    RunUntil(2950);
    EXPECT_EQ(m_simulator.GetState(), DravonSimulator::Ready);
}

TEST_F(SimulatorTest, LoadCurveCanBeReplaced)
{
    UseMotor(50);
    m_simulator.SetManualOverride(true);
    m_simulator.SetSetpoint(100);
    m_simulator.SetRunning(true);
    RunUntil(5000); // at 50 Hz, ramp over
    EXPECT_GT(m_simulator.GetValue(101), 0.0f);
    m_simulator.SetSplinePoints(0, L"");
    // Without a load curve and without acceleration there is no torque but the noise.
    EXPECT_LT(m_simulator.GetValue(101), 0.0151f * 4000 / (1450 * 0.10471975511965978f));
}

// Initialisation from a document's parameters: a small vector built per case.
class SimulatorInitTest : public SimulatorTest {
protected:
    void Put(lmx::ParameterId id, const wxString& key, const lm::Variant& value)
    {
        m_parameters.CreateAndSetProperty(id, key, value, lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    }
    void PutValue(lmx::ParameterId id, double value) { Put(id, lmx::kKeyValue, lm::Variant(value)); }
    // Manual control switched on and running at the given setpoint of 0xD005B.
    void PutManualRun(double value, double limitHi)
    {
        Put(0xD005B, lmx::kKeyManualOverride, lm::Variant(true));
        Put(0xD005B, lmx::kKeySpcIsStarted, lm::Variant(true));
        PutValue(0xD005B, value);
        Put(0xD005B, lmx::kKeyLimitHi, lm::Variant(limitHi));
    }

    lmx::ParameterObjectVector m_parameters;
};

TEST_F(SimulatorInitTest, NominalDataComeFromParametersOrKeepTheirPresentValues)
{
    // The motor at f_N with a torque of M_N: motor voltage U_N, motor current I_N
    // (asynchronous model off), torque M_N, each with its running noise.
    const float voltage = 230, current = 8, power = 3000, frequency = 50, speed = 3000;
    const float torque = power / (speed * 0.10471975511965978f);
    for (bool fromParameters : {true, false}) {
        SCOPED_TRACE(fromParameters ? "from parameters" : "present values");
        m_nowMs = 0;
        DravonSimulator simulator([this] { return m_nowMs * 10000; });
        m_parameters.Clear();
        if (fromParameters) {
            PutValue(0x20144, voltage);
            PutValue(0x20146, current);
            PutValue(0x20147, power);
            PutValue(0x2014A, frequency);
            PutValue(0x20149, speed);
            PutValue(0x20170, 0);
        } else {
            DravonSimulator::NominalData data;
            data.voltage = voltage;
            data.current = current;
            data.power = power;
            data.frequency = frequency;
            data.speed = speed;
            simulator.SetNominalData(data);
        }
        PutValue(0x20001, 100); // f_max: the 50 % setpoint below is f_N
        PutManualRun(50, 100);
        simulator.InitFromParameters(m_parameters);
        EXPECT_EQ(simulator.GetState(), DravonSimulator::Running);
        m_nowMs = 2000; // the ramp (100 Hz in 3 s) has reached 50 Hz
        EXPECT_FLOAT_EQ(simulator.GetValue(73), frequency);
        EXPECT_NEAR(simulator.GetValue(74), voltage, 1e-3);
        EXPECT_GE(simulator.GetValue(75), current * 1.005f - 1e-3f);
        EXPECT_LE(simulator.GetValue(75), current * 1.015f + 1e-3f);
        EXPECT_GE(simulator.GetValue(101), torque * 1.005f - 1e-3f);
        EXPECT_LE(simulator.GetValue(101), torque * 1.015f + 1e-3f);
    }
}

TEST_F(SimulatorInitTest, ManualSetpointIsTakenFromItsParameter)
{
    struct Case {
        const char* name;
        bool manual;
        bool withSetpointParameter; // 0xD005D present
        bool remoteOff;             // 0xD005E switches manual control off
        double limitHi;
        float rampTarget;
        lmx::ParameterId collected; // 0 when none
    };
    // f_max is 100 Hz: 0xD005D holds 30 of 60 (50 %), 0xD005B holds 20 of limitHi.
    const Case cases[] = {
        {"0xD005D wins", true, true, false, 100, 50, 0xD005D},
        {"0xD005B when 0xD005D is missing", true, false, false, 100, 20, 0xD005B},
        {"limit 0 gives setpoint 0", true, false, false, 0, 0, 0xD005B},
        {"manual control off", false, true, false, 100, 0, 0},
        {"remote on/off overrides", true, true, true, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DravonSimulator simulator([this] { return m_nowMs * 10000; });
        m_parameters.Clear();
        PutValue(0x20001, 100);
        PutManualRun(20, c.limitHi);
        Put(0xD005B, lmx::kKeyManualOverride, lm::Variant(c.manual));
        if (c.withSetpointParameter) {
            PutValue(0xD005D, 30);
            Put(0xD005D, lmx::kKeyLimitHi, lm::Variant(60.0));
        }
        if (c.remoteOff) {
            Put(0xD005E, lmx::kKeyManualOverride, lm::Variant(false));
            Put(0xD005E, lmx::kKeyValue, lm::Variant(false));
        }
        simulator.InitFromParameters(m_parameters);
        EXPECT_EQ(simulator.IsManualOverride(), c.manual && !c.remoteOff);
        EXPECT_FLOAT_EQ(simulator.GetValue(78), c.rampTarget);
        for (lmx::ParameterId id : {0xD005B, 0xD005D}) {
            if (!m_parameters.Exists(id))
                continue;
            const bool collected = id == c.collected;
            EXPECT_EQ(m_parameters.GetProperties(id).GetState(lmx::kKeyLimitHi),
                      collected ? lmx::Property::Unmodified : lmx::Property::Created)
                << std::hex << id;
        }
    }
}

TEST_F(SimulatorInitTest, SplinesAreReplacedByTheirParameters)
{
    Put(0x120001, lmx::kKeySplineDataPoints, lm::Variant(L"-1;1|1;1"));
    Put(0x120002, lmx::kKeySplineDataPoints, lm::Variant(L"-1;3|1;3"));
    Put(0x120000, lmx::kKeySplineDataPoints, lm::Variant(L"0;0|1;0.5"));
    Put(0x120003, lmx::kKeySplineDataPoints, lm::Variant(L"0;7|1;7")); // no fourth spline
    UseMotor(50, 3000);
    PutValue(0x20001, 50);
    PutManualRun(100, 100);
    m_simulator.InitFromParameters(m_parameters);
    const auto inNoiseBand = [](float value, float base) {
        return value >= base + 0.025f - 1e-4f && value <= base + 0.075f + 1e-4f;
    };
    EXPECT_TRUE(inNoiseBand(m_simulator.GetValueByCode(135), 1)) << m_simulator.GetValueByCode(135);
    EXPECT_TRUE(inNoiseBand(m_simulator.GetValueByCode(136), 3)) << m_simulator.GetValueByCode(136);
    m_nowMs = 5000; // at f_N, ramp over: the load curve gives half the nominal torque
    const float torque = 4000 / (3000 * 0.10471975511965978f);
    EXPECT_GE(m_simulator.GetValue(101), torque * 0.505f - 1e-3f);
    EXPECT_LE(m_simulator.GetValue(101), torque * 0.515f + 1e-3f);
}

TEST_F(SimulatorInitTest, SimulatedValuesAreWrittenOnlyWhereTheyExistAndLeftUnmodified)
{
    PutValue(0x20001, 50);
    Put(0x60049, lmx::kKeyValue, lm::Variant(7.0f));
    Put(0x6004E, lmx::kKeyValue, lm::Variant(7.0f));
    Put(0x6004B, lmx::kKeyUnit, lm::Variant(L"A")); // an object without a value
    Put(0x70058, lmx::kKeyValue, lm::Variant(uint32_t{9}));
    Put(0x70076, lmx::kKeyValue, lm::Variant(int32_t{5}));
    Put(0x70077, lmx::kKeyValue, lm::Variant(int32_t{0})); // unchanged: never collected
    PutManualRun(40, 100);
    m_simulator.InitFromParameters(m_parameters);

    EXPECT_FLOAT_EQ(m_parameters.GetPropertyFloat(0x60049, lmx::kKeyValue, -1), 0);
    EXPECT_FLOAT_EQ(m_parameters.GetPropertyFloat(0x6004E, lmx::kKeyValue, -1), 20);
    EXPECT_EQ(m_parameters.GetPropertyULong(0x70058, lmx::kKeyValue, 0), 3u);
    EXPECT_EQ(m_parameters.GetPropertyLong(0x70076, lmx::kKeyValue, -1), 0);
    EXPECT_FALSE(m_parameters.HasProperty(0x6004B, lmx::kKeyValue));
    for (lmx::ParameterId id : {0x6004A, 0x60061, 0x60062, 0x60064, 0x60065, 0x60068, 0x70075, 0x7008D})
        EXPECT_FALSE(m_parameters.Exists(id)) << std::hex << id;
    for (lmx::ParameterId id : {0x60049, 0x6004E, 0x70058, 0x70076, 0xD005B}) {
        EXPECT_FALSE(m_parameters.IsModified(id)) << std::hex << id;
        EXPECT_EQ(m_parameters.GetProperties(id).GetState(lmx::kKeyValue), lmx::Property::Unmodified)
            << std::hex << id;
    }
    EXPECT_EQ(m_parameters.GetProperties(0x70077).GetState(lmx::kKeyValue), lmx::Property::Created);
}

// Moves this binary's wall clock for as long as it lives.
class WallClockShift {
public:
    explicit WallClockShift(int64_t seconds) { g_wallClockOffsetSeconds = seconds; }
    ~WallClockShift() { g_wallClockOffsetSeconds = 0; }
    WallClockShift(const WallClockShift&) = delete;
    WallClockShift& operator=(const WallClockShift&) = delete;
};

int64_t WallSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The simulator times its cycle on the steady clock: the system time set back
// would hold the cycle for as long, set forward would jump it.
TEST(SimulatorClock, ASystemTimeSetBackOrForwardLeavesTheCycleOnTime)
{
    constexpr int64_t kHour = 3600;
    struct Case {
        const char* name;
        int64_t shiftSeconds;
        int waitMs; // real time before the tick; the starting step lasts 2 s
        int32_t expected;
    };
    const Case cases[] = {
        {"set back an hour: the starting step still ends after its 2 s", -kHour, 2100, DravonSimulator::Ready},
        {"set forward an hour: the starting step does not end at once", kHour, 0, DravonSimulator::Starting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DravonSimulator simulator;
        const int64_t before = WallSeconds();
        WallClockShift shift(c.shiftSeconds);
        // The shift reaches what the program reads as the system time.
        ASSERT_NEAR(static_cast<double>(WallSeconds() - before), static_cast<double>(c.shiftSeconds), 5.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(c.waitMs));
        simulator.Tick();
        EXPECT_EQ(simulator.GetState(), c.expected);
    }
}

} // namespace
