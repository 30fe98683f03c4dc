#include "src/comm/dravonsimulator.h"

#include "src/comm/zspdatatypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// A simulator on a clock the test moves, in milliseconds.
class SimulatorTest : public testing::Test {
protected:
    SimulatorTest() : m_simulator([this] { return m_nowMs * 10000; }) {}

    void UseMotor(float frequency, float speed = 1450, float motorType = 0)
    {
        DravonSimulator::NominalData data;
        data.frequency = frequency;
        data.speed = speed;
        data.current = 10;
        data.power = 4000;
        data.cosPhi = 0.8f;
        data.motorType = motorType;
        m_simulator.SetNominalData(data);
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

TEST_F(SimulatorTest, MissingNominalDataStillGivesFiniteValues)
{
    DravonSimulator::NominalData zero;
    zero.voltage = 0;
    zero.power = 0;
    zero.motorType = 1;
    m_simulator.SetNominalData(zero);
    m_simulator.SetManualOverride(true);
    m_simulator.SetSetpoint(100);
    m_simulator.SetRunning(true);
    RunUntil(1000);
    for (uint16_t code : {73, 74, 75, 78, 97, 98, 100, 101, 104})
        EXPECT_TRUE(std::isfinite(m_simulator.GetValue(code))) << code;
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

} // namespace
