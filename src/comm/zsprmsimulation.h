// The protocol library's simulated twin: answers the same calls from the
// built-in drive simulator instead of a drive. It still takes a copy of the
// library from the pool, so a simulated connection counts like a real one.
// What it does not simulate it answers with CommResult::kNotSimulated.
#pragma once

#include "src/comm/zsprm.h"

class DravonSimulator;

namespace ZSP {

class ZSP_RM_Simulation : public ZSP_RM {
public:
    ZSP_RM_Simulation();
    // Tests give their own pool and simulator, and may shorten the read delay.
    ZSP_RM_Simulation(lmx::LibraryPool& pool, DravonSimulator& simulator, int readDelayMs = kReadDelayMs);

    static constexpr int kReadDelayMs = 20;

    uint8_t SetCOMPort(int comPort, int baudRate) override;
    uint8_t SetCOMPortEx(int comPort, int baudRate, int timeoutMs) override;
    uint8_t SetContrDataFormat(int format) override;
    uint8_t SetBusAdr(int length, const uint8_t* address) override;
    uint8_t Online() override;
    void Offline() override;
    uint8_t Login(const char* passphrase) override;
    uint8_t RD_Table(uint16_t table, uint8_t* length, uint8_t* data) override;
    uint8_t WR_Table(uint16_t table, uint8_t length, const uint8_t* data) override;
    uint8_t RD_Page(uint8_t kind, uint32_t address, uint8_t count, uint8_t* data) override;
    uint8_t WR_Page(uint8_t kind, uint32_t address, uint8_t count, const uint8_t* data) override;
    uint8_t WR_RD_Table(uint16_t table, uint8_t mode, uint8_t* length, uint8_t* data) override;

private:
    DravonSimulator& m_simulator;
    int m_readDelayMs;
};

} // namespace ZSP
