/*
 * Answers protocol calls from a DravonSimulator instead of a drive. The set-up and login calls
 * overridden here succeed at once; table reads fetch simulated values, table writes hand theirs to
 * the simulator, and WR_RD_Table sets the cyclic list in mode 0 and reads its values in mode 1.
 * Reads of anything not simulated answer kNotSimulated, while writes of it answer 0 and change
 * nothing.
 */
#include "src/comm/zsprmsimulation.h"

#include "common.wx/lmxclock.h"

#include "src/comm/commresults.h"
#include "src/comm/dravonsimulator.h"
#include "src/comm/zspdatatypes.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace ZSP {

namespace {

// Every table, page and request the simulator does not simulate gets this
// answer of its own, so that no one takes it for a drive's fault.
constexpr auto kNotSimulated = static_cast<uint8_t>(CommResult::kNotSimulated);

// Tables accepted here are answered with the simulator's value as a float. The gaps count: 99, 103
// and 105 are not simulated.
bool IsSimulatedValueTable(uint16_t table)
{
    return (table >= 73 && table <= 78) || (table >= 96 && table <= 98) || (table >= 100 && table <= 102) ||
           table == 104 || table == 106 || table == 107;
}

// data needs room for four bytes. The float 1.0, for example, has the bits 0x3F800000 and is
// stored as 00 00 80 3F.
void PutDword(uint8_t* length, uint8_t* data, uint32_t value)
{
    SetLE32(data, value);
    *length = 4;
}

} // namespace

ZSP_RM_Simulation::ZSP_RM_Simulation()
    : ZSP_RM_Simulation(GetLibraryPool(), DravonSimulator::GetInstance())
{
}

// The base class still asks the pool for a library copy, so a simulated drive can use up one of
// them too.
ZSP_RM_Simulation::ZSP_RM_Simulation(lmx::LibraryPool& pool, DravonSimulator& simulator, int readDelayMs)
    : ZSP_RM(pool), m_simulator(simulator), m_readDelayMs(readDelayMs)
{
}

uint8_t ZSP_RM_Simulation::SetCOMPort(int, int)
{
    return 0;
}

uint8_t ZSP_RM_Simulation::SetCOMPortEx(int, int, int)
{
    return 0;
}

uint8_t ZSP_RM_Simulation::SetContrDataFormat(int)
{
    return 0;
}

uint8_t ZSP_RM_Simulation::SetBusAdr(int, const uint8_t*)
{
    return 0;
}

uint8_t ZSP_RM_Simulation::Online()
{
    return 0;
}

void ZSP_RM_Simulation::Offline() {}

uint8_t ZSP_RM_Simulation::Login(const char*)
{
    return 0;
}

uint8_t ZSP_RM_Simulation::RD_Table(uint16_t table, uint8_t* length, uint8_t* data)
{
    // The delay comes before the table is looked at, so a table that is not simulated takes just
    // as long.
    lmx::SleepMs(m_readDelayMs);
    if (IsSimulatedValueTable(table)) {
        PutDword(length, data, FloatToBits(m_simulator.GetValue(table)));
        return 0;
    }
    switch (table) {
    case 88:
        PutDword(length, data, static_cast<uint32_t>(m_simulator.GetState()));
        return 0;
    case 115: {
        const auto record = m_simulator.ReadIoRecord();
        std::memcpy(data, record.data(), record.size());
        *length = static_cast<uint8_t>(record.size());
        return 0;
    }
    case 117:
    case 118:
    case 119:
    case 141:
        PutDword(length, data, 0);
        return 0;
    case 85:
        // An all-zero record of the second, longer version.
        std::memset(data, 0, kTable85RecordSize);
        *length = kTable85RecordSize;
        return 0;
    default:
        return kNotSimulated;
    }
}

uint8_t ZSP_RM_Simulation::WR_Table(uint16_t table, uint8_t length, const uint8_t* data)
{
    switch (table) {
    case 108:
        // Fewer than four bytes hold no float: the value is dropped, yet the write answers 0. The
        // two cases below treat short data the same way.
        return length >= 4 ? static_cast<uint8_t>(m_simulator.SetSetpoint(BitsToFloat(GetLE32(data)))) : 0;
    case 154:
        return length >= DravonSimulator::kIoValuesSize ? static_cast<uint8_t>(m_simulator.SetIoStimulationValues(data))
                                                        : 0;
    case 155:
        return length >= DravonSimulator::kIoWordSize ? static_cast<uint8_t>(m_simulator.SetIoStimulationWord(data))
                                                      : 0;
    default:
        return 0;
    }
}

uint8_t ZSP_RM_Simulation::RD_Page(uint8_t, uint32_t, uint8_t, uint8_t*)
{
    return kNotSimulated;
}

uint8_t ZSP_RM_Simulation::WR_Page(uint8_t, uint32_t, uint8_t, const uint8_t*)
{
    return 0;
}

uint8_t ZSP_RM_Simulation::WR_RD_Table(uint16_t table, uint8_t mode, uint8_t* length, uint8_t* data)
{
    if (mode == 0) {
        if (table == 1) {
            // Zero codes are left out: the bytes 73, 0, 78 give the list 73, 78, and zeros alone
            // give an empty list.
            std::vector<uint8_t> codes;
            for (uint8_t i = 0; i < *length; ++i)
                if (data[i] != 0)
                    codes.push_back(data[i]);
            return static_cast<uint8_t>(m_simulator.SetCyclicList(codes));
        }
        if (table == 153)
            return *length >= 4 ? static_cast<uint8_t>(m_simulator.SetIoStimulationFlags(GetLE32(data))) : 0;
        return 0;
    }
    if (mode == 1) {
        if (table == 1)
            return static_cast<uint8_t>(m_simulator.ReadCyclicValues(*length, data));
        // Succeeds without touching length or data, so both keep what the caller put there.
        if (table == 116)
            return 0;
    }
    // Reached by the remaining tables in mode 1 and by every mode above 1.
    return kNotSimulated;
}

} // namespace ZSP
