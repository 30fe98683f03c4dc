#include "tools/axlebridge/simvalues.h"

namespace axlebridge {

namespace {

SimValue Value(int32_t value, int32_t minimum, int32_t maximum, int32_t decimals = 0)
{
    SimValue v;
    v.value = value;
    v.minimum = minimum;
    v.maximum = maximum;
    v.decimals = decimals;
    return v;
}

// An actual value whose six record words carry data of their own.
SimValue Words(int32_t w0, int32_t w1, int32_t w2, int32_t w3, int32_t w4, int32_t w5)
{
    SimValue v;
    v.value = w0;
    v.maximum = w1;
    v.minimum = w2;
    v.decimals = w3;
    v.extra = w4;
    v.unit = w5;
    return v;
}

// Hours in word 0, seconds of the hour in word 1.
SimValue Time(int32_t hours, int32_t seconds)
{
    return Words(hours, seconds, 0, 0, 0, 0);
}

SimValue Reading(int32_t value, int32_t decimals = 0)
{
    return Words(value, 0, 0, decimals, 0, 0);
}

SimValue ReadOnly(SimValue value)
{
    value.readOnly = true;
    return value;
}

// Packed parameters carry several small settings in one 16-bit word.
SimValue Packed(int32_t word)
{
    return Value(word, 0, 0xFFFF);
}

constexpr int32_t kSpeedLimit = 30000;
constexpr int32_t kStandardParameterCount = 60;

ValueMap StandardParameters()
{
    ValueMap map;
    for (int32_t g = 1; g <= kStandardParameterCount; ++g)
        map[{g, 0, 0}] = Value(0, 0, 1000);
    const std::pair<int32_t, SimValue> named[] = {
        {1, Value(3000, 0, kSpeedLimit)},       // maximum speed (speed units: 1/60 Hz)
        {2, Value(0, 0, kSpeedLimit)},          // minimum speed
        {3, Value(50, 0, 60000, 1)},            // acceleration time, s
        {4, Value(50, 0, 60000, 1)},            // deceleration time, s
        {5, Value(0, 0, 3)},                    // stop mode
        {6, Value(0, 0, 1)},                    // energy optimiser
        {7, Value(400, 0, 500)},                // motor rated voltage, V
        {8, Value(45, 1, 100, 1)},              // motor rated current, A
        {9, Value(50, 25, 500)},                // motor rated frequency, Hz
        {10, Value(0, 0, kSpeedLimit)},         // motor rated speed, 1/min (0: show Hz)
        {11, Value(30, 0, 200, 1)},             // voltage boost, %
        {12, Value(0, 0, 9)},                   // control source
        {14, Value(101, 0, 30000)},             // extended menu access
        {15, Value(1, 0, 12)},                  // digital input function
        {17, Value(8, 4, 32)},                  // switching frequency, kHz
        {18, Value(1, 0, 7)},                   // relay output function
        {19, Value(1000, 0, 2000, 1)},          // relay threshold, %
        {20, Value(600, -kSpeedLimit, kSpeedLimit)},  // preset speeds 1..4
        {21, Value(1200, -kSpeedLimit, kSpeedLimit)},
        {22, Value(1800, -kSpeedLimit, kSpeedLimit)},
        {23, Value(2400, -kSpeedLimit, kSpeedLimit)},
        {25, Value(8, 0, 11)},                  // analog output function
        {26, Value(0, 0, kSpeedLimit)},         // skip band width
        {27, Value(0, 0, kSpeedLimit)},         // skip speed
        {28, Value(0, 0, 500)},                 // V/f voltage adjustment, V
        {29, Value(0, 0, 500)},                 // V/f frequency adjustment, Hz
        {30, Packed(0x1203)},                   // start mode, restarts, restart delay
        {31, Value(1, 0, 7)},                   // keypad start mode
        {32, Packed(0x0A05)},                   // DC injection time and current
        {36, Packed(0x1001)},                   // serial address, baud rate, trip action
        {37, Value(101, 0, 9999)},              // access code definition
        {39, Value(0, -5000, 5000, 1)},         // analog input offset, %
        {40, Packed(0x43E8)},                   // display scaling factor and source
        {48, ReadOnly(Value(0, 0, 1000))},      // thermal overload memory (read only)
        {50, Value(1, 0, 1)},                   // thermal overload retention
        {51, Value(0, 0, 1)},                   // motor control mode
        {52, Value(0, 0, 1)},                   // self-commissioning
        {53, Value(50, 0, 200)},                // vector speed gain, %
        {54, Value(1500, 0, 1750, 1)},          // current limit, %
        {55, Value(320, 0, 65535, 2)},          // stator resistance, ohm
        {56, Value(1500, 0, 65535, 1)},         // stator inductance, mH
        {57, Value(18, 0, 1000, 1)},            // magnetising current, A
        {59, Value(200, 0, 1000, 1)},           // DC injection current, %
        {60, Packed(0x0021)},                   // overload reaction and restarts
    };
    for (const auto& [g, value] : named)
        map[{g, 0, 0}] = value;
    return map;
}

// Menu o holds the numbers o01..o<count>, in the order of the parameter list.
struct EMenu {
    int32_t menu;
    int32_t count;
};
constexpr EMenu kEMenus[] = {{1, 26}, {2, 41}, {3, 21}, {4, 21}, {5, 21}, {6, 31}, {7, 21}, {8, 21}, {9, 44}};

ValueMap EParameters()
{
    ValueMap map;
    for (const EMenu& m : kEMenus) {
        for (int32_t g = 1; g <= m.count; ++g)
            map[{m.menu, g, 0}] = Value(0, 0, 1000);
    }
    SimValue operatingMode = Value(12, 0, 100, 1);
    operatingMode.unit = 109; // a code shown unscaled
    const std::pair<int32_t, SimValue> named[] = {
        {101, Value(3000, 0, kSpeedLimit)},     // maximum speed
        {102, Value(0, 0, kSpeedLimit)},        // minimum speed
        {103, Value(50, 0, 6000, 1)},           // acceleration time, s
        {104, Value(50, 0, 6000, 1)},           // deceleration time, s
        {105, Value(0, 0, 4)},                  // stop mode
        {106, Value(0, 0, 1)},                  // energy optimiser
        {107, Value(400, 0, 500)},              // motor rated voltage, V
        {108, Value(45, 1, 100, 1)},            // motor rated current, A
        {109, Value(50, 25, 500)},              // motor rated frequency, Hz
        {110, Value(0, 0, kSpeedLimit)},        // motor rated speed (0: show Hz)
        {111, Value(30, 0, 200, 1)},            // voltage boost, %
        {112, Value(0, 0, 9)},                  // control source
        {113, operatingMode},                   // operating mode
        {114, Value(101, 0, 30000)},            // extended menu access
        {216, Value(1200, 0, kSpeedLimit)},     // skip band 1 upper and lower speed
        {217, Value(600, 0, kSpeedLimit)},
        {219, Value(1800, 0, kSpeedLimit)},     // skip band 2 upper and lower speed
        {220, Value(1500, 0, kSpeedLimit)},
        {240, Value(101, 0, 9999)},             // access code for menus 2 to 5 and 8
        {307, Value(1000, 0, 1000, 1)},         // PID upper and lower limit, %
        {308, Value(0, 0, 1000, 1)},
        {313, Value(5, 0, 10)},                 // PID feedback source
        {314, Value(3000, 0, kSpeedLimit)},     // PID maximum speed
        {402, Value(0, 0, 1)},                  // self-commissioning
        {608, Value(0, 0, kSpeedLimit)},        // standby speed
        {630, Value(201, 0, 9999)},             // access code for all menus
        {810, Value(0, -kSpeedLimit, kSpeedLimit)}, // speed offset
        {817, Value(3000, 0, kSpeedLimit)},     // fire mode upper and lower speed
        {818, Value(0, 0, kSpeedLimit)},
        {944, ReadOnly(Value(0, 0, 1000))},     // firmware checksum (read only)
    };
    for (const auto& [number, value] : named)
        map[{number / 100, number % 100, 0}] = value;
    // Preset speeds 1..10, which may run in either direction.
    for (int32_t g = 1; g <= 10; ++g)
        map[{2, g, 0}] = Value(300 * g, -kSpeedLimit, kSpeedLimit);
    return map;
}

void Add(ValueMap& map, int32_t g, SimValue value)
{
    map[{0, g, 0}] = value;
}

// Actual value g read element by element: the value itself and its elements 1..4.
void AddElements(ValueMap& map, int32_t g, const int32_t (&elements)[4], int32_t decimals)
{
    map[{0, g, 0}] = Reading(elements[0], decimals);
    for (int32_t h = 1; h <= 4; ++h)
        map[{0, g, h}] = Reading(elements[h - 1], decimals);
}

// The trip log (actual value 13 and the times of its four entries) is the
// drive's own; these entries only reserve the coordinates.
void AddTripLog(ValueMap& map)
{
    Add(map, 13, Words(0, 0, 0, 0, 0, 0));
    for (int32_t h = 1; h <= 4; ++h)
        map[{0, 13, h}] = Time(0, 0);
}

ValueMap StandardActualValues()
{
    ValueMap map;
    Add(map, 1, Reading(2048, 1));   // analog input 1, % (sent as 512ths)
    Add(map, 2, Reading(1024, 1));   // analog input 2, %
    Add(map, 3, Reading(0));         // speed reference (the drive's own)
    Add(map, 4, Reading(0, 1));      // torque reference, %
    Add(map, 6, Reading(565));       // DC bus voltage, V
    Add(map, 7, Reading(0));         // output voltage (the drive's own)
    Add(map, 8, Reading(32));        // heatsink temperature, °C
    Add(map, 9, Reading(0, 2));      // output power, kW
    Add(map, 10, Time(3, 1510));     // run time since enable
    Add(map, 11, Time(125, 42));     // run time since the last trip
    Add(map, 12, Time(310, 3000));   // run time since the trip before
    AddTripLog(map);
    Add(map, 14, Time(1234, 56));    // time since mains on
    AddElements(map, 15, {10, 12, 15, 9}, 1);     // motor current log, A
    AddElements(map, 16, {30, 31, 33, 32}, 0);    // heatsink temperature log, °C
    AddElements(map, 17, {560, 562, 565, 563}, 0); // DC bus voltage log, V
    AddElements(map, 18, {0, 0, 0, 0}, 0);        // motor speed log
    Add(map, 19, Reading(1));        // digital input status
    Add(map, 20, Reading(0, 1));     // output frequency (the drive's own)
    Add(map, 21, Words(0x0102, 0x3A4F, 0x0200, 0x12, 0x3, 0x45)); // control board ids
    Add(map, 22, Words(0x0310, 0x5C21, 0x0105, 0x00, 0x1, 0x07)); // power board ids
    Add(map, 23, Time(850, 1200));   // fan run time
    Add(map, 24, Time(40, 600));     // time since service
    Add(map, 25, Reading(35));       // drive temperature, °C
    Add(map, 26, Words(1234, 5, 0, 0, 0, 0));      // energy: kWh (0.1) and MWh
    Add(map, 27, Time(2, 330));      // run time of the present trip
    Add(map, 30, Words(12, 3456, 78, 3, 0, 133));  // serial number digit groups
    Add(map, 31, Words(455, 460, 0, 0, 0, 0));     // fan speeds, 0.1 %
    Add(map, 43, Time(500, 0));      // time to next service
    AddElements(map, 47, {40, 41, 43, 42}, 0);    // motor temperature log, °C
    return map;
}

ValueMap EActualValues()
{
    ValueMap map;
    Add(map, 1, Reading(1));         // digital input status
    Add(map, 2, Reading(500, 1));    // analog input 1, %
    Add(map, 3, Reading(0));         // internal value the program ignores
    Add(map, 4, Reading(0));         // speed reference (the drive's own)
    Add(map, 5, Reading(250, 1));    // analog input 2, %
    Add(map, 6, Reading(0));         // output speed (the drive's own)
    Add(map, 7, Reading(0));         // ramp speed (the drive's own)
    Add(map, 8, Reading(0, 1));      // motor current (the drive's own), 4096ths
    Add(map, 9, Reading(0, 1));      // torque, 4096ths
    Add(map, 10, Reading(0, 2));     // output power, 4096ths
    Add(map, 11, Reading(0));        // output voltage (the drive's own)
    Add(map, 12, Reading(143));      // heatsink temperature, 4096ths
    AddTripLog(map);
    Add(map, 17, Reading(290, 2));   // measured stator resistance, ohm
    Add(map, 20, Reading(565));      // DC bus voltage, V
    Add(map, 23, Time(850, 1200));   // fan run time
    Add(map, 24, Time(40, 600));     // time since service
    Add(map, 25, Reading(0));        // speed at the last trip
    Add(map, 26, Words(1234, 5, 0, 1, 0, 0));      // energy: kWh and MWh
    Add(map, 27, Words(77, 12, 0, 0, 0, 0));       // starts and trips
    Add(map, 30, Words(12, 3456, 78, 3, 0, 133));  // serial number digit groups
    Add(map, 31, Time(3, 1510));     // run time since enable
    Add(map, 32, Time(125, 42));     // run time since the last trip
    Add(map, 33, Time(310, 3000));   // run time since the trip before
    Add(map, 34, Time(1234, 56));    // time since mains on
    Add(map, 35, Words(30, 31, 0, 0, 0, 0));       // heatsink and board temperature
    Add(map, 51, Words(0x0102, 0x3A4F, 0x0200, 0x12, 0x3, 0x45)); // control board ids
    Add(map, 52, Words(0x0310, 0x5C21, 0x0105, 0x00, 0x1, 0x07)); // power board ids
    Add(map, 53, Words(10, 12, 0, 1, 0, 0));       // phase currents U and V, A
    Add(map, 54, Words(11, 0, 0, 1, 0, 0));        // phase current W and spare
    Add(map, 57, Words(400, 398, 0, 0, 0, 0));     // input voltages, V
    Add(map, 59, Reading(0));        // speed before the last stop
    Add(map, 63, Reading(0));        // fire mode speed
    Add(map, 65, Time(500, 0));      // time to next service
    Add(map, 73, Reading(125));      // cooling time left, s
    Add(map, 77, Words(2, 1, 0, 0, 0, 0));         // fieldbus module and state
    Add(map, 78, Words(0, 0, 0, 0, 0, 0));         // option module and state
    Add(map, 79, Words(305, 112, 0, 0, 0, 0));     // firmware versions
    return map;
}

// Index i of the E drive's list stands for menu o's parameter g (index 0 for none).
std::vector<int32_t> ENumbersInListOrder()
{
    std::vector<int32_t> numbers = {0};
    for (const EMenu& m : kEMenus) {
        for (int32_t g = 1; g <= m.count; ++g)
            numbers.push_back(100 * m.menu + g);
    }
    return numbers;
}

int32_t Flag(bool advanced, const ValueMap& parameters, const Coordinates& at)
{
    const auto found = parameters.find(at);
    return advanced || (found != parameters.end() && found->second.readOnly) ? 1 : 0;
}

} // namespace

Variant VariantOfDriveId(int32_t driveId)
{
    return (driveId & 0xF000) == 0x1000 ? Variant::E : Variant::Standard;
}

int32_t DriveTypeOfId(int32_t driveId)
{
    if ((driveId & 0xF0FF) == 2)
        return 2;
    return (driveId & 0xF000) == 0x1000 ? 1 : 0;
}

ValueMap DefaultParameters(Variant variant)
{
    return variant == Variant::E ? EParameters() : StandardParameters();
}

ValueMap DefaultActualValues(Variant variant)
{
    return variant == Variant::E ? EActualValues() : StandardActualValues();
}

std::vector<std::pair<int32_t, int32_t>> ParameterList(Variant variant, const ValueMap& parameters)
{
    std::vector<std::pair<int32_t, int32_t>> list;
    if (variant == Variant::Standard) {
        for (int32_t g = 1; g <= kStandardParameterCount; ++g)
            list.emplace_back(g, Flag(g > 14, parameters, {g, 0, 0}));
        return list;
    }
    for (int32_t number : ENumbersInListOrder()) {
        const int32_t menu = number / 100;
        const bool advanced = menu == 6 || menu == 7 || menu == 9;
        list.emplace_back(number, number == 0 ? 0 : Flag(advanced, parameters, {menu, number % 100, 0}));
    }
    return list;
}

const DriveRoles& RolesOf(Variant variant)
{
    static const DriveRoles standard = {
        {1, 0, 0}, {3, 0, 0}, {4, 0, 0}, {7, 0, 0}, {52, 0, 0}, {{55, 0, 0}, {56, 0, 0}, {57, 0, 0}}};
    static const DriveRoles e = {{1, 1, 0}, {1, 3, 0}, {1, 4, 0}, {1, 7, 0}, {4, 2, 0}, {{0, 17, 0}}};
    return variant == Variant::E ? e : standard;
}

} // namespace axlebridge
