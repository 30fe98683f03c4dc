// The protocol library, loaded at run time.
//
// One loaded copy of the library holds exactly one drive connection, so every
// wrapper takes its own copy from a process-wide pool: the file beside the
// program, then its numbered copies. Each library function is bound by its
// exported name; a missing library or function answers 0x70.
#pragma once

#include "common.wx/lmxlibrarypool.h"
#include "src/comm/commresults.h"

#include <cstdint>

namespace ZSP {

// The program's own result for a library function that could not be bound.
constexpr uint8_t kResultNoLibraryFunction = CommResult::kNoLibraryFunction;

// How many numbered copies of the library the program makes beside the file:
// with the file itself, eight drives can be connected at once.
constexpr int kLibraryCopies = 7;

class ZSP_RM {
public:
    // Takes a copy from the program's pool.
    ZSP_RM();
    // Takes a copy from the given pool (tests, other library files).
    explicit ZSP_RM(lmx::LibraryPool& pool);
    virtual ~ZSP_RM();
    ZSP_RM(const ZSP_RM&) = delete;
    ZSP_RM& operator=(const ZSP_RM&) = delete;

    virtual uint8_t SetCOMPort(int comPort, int baudRate);
    virtual uint8_t SetCOMPortEx(int comPort, int baudRate, int timeoutMs);
    virtual uint8_t SetTCPPort(int tcpPort, const char* ipAddress);
    virtual uint8_t SetTCPPortEx(int tcpPort, const char* ipAddress, int timeoutMs);
    virtual uint8_t SetContrDataFormat(int format);
    virtual uint8_t SetBusAdr(int length, const uint8_t* address);
    virtual uint8_t Online();
    virtual void Offline();
    virtual uint8_t Login(const char* passphrase);
    virtual uint8_t RD_Table(uint16_t table, uint8_t* length, uint8_t* data);
    virtual uint8_t WR_Table(uint16_t table, uint8_t length, const uint8_t* data);
    virtual uint8_t RD_Page(uint8_t kind, uint32_t address, uint8_t count, uint8_t* data);
    virtual uint8_t WR_Page(uint8_t kind, uint32_t address, uint8_t count, const uint8_t* data);
    virtual uint8_t WR_RD_Table(uint16_t table, uint8_t mode, uint8_t* length, uint8_t* data);

    // True when a copy was loaded and every function is bound.
    bool IsComplete() const;
    bool HasLibrary() const { return m_module != nullptr; }

    // The program's pool of library copies, made on first use.
    static lmx::LibraryPool& GetLibraryPool();
    static int GetFreeCopyCount();

private:
    void Bind();

    lmx::LibraryPool& m_pool;
    lmx::ModuleHandle m_module = nullptr;
    uint8_t (*m_setCOMPort)(int32_t, int32_t) = nullptr;
    uint8_t (*m_setCOMPortEx)(int32_t, int32_t, int32_t) = nullptr;
    uint8_t (*m_setTCPPort)(int32_t, const char*) = nullptr;
    uint8_t (*m_setTCPPortEx)(int32_t, const char*, int32_t) = nullptr;
    uint8_t (*m_setContrDataFormat)(int32_t) = nullptr;
    uint8_t (*m_setBusAdr)(int32_t, const uint8_t*) = nullptr;
    uint8_t (*m_online)() = nullptr;
    void (*m_offline)() = nullptr;
    uint8_t (*m_login)(const char*) = nullptr;
    uint8_t (*m_rdTable)(uint16_t, uint8_t*, uint8_t*) = nullptr;
    uint8_t (*m_wrTable)(uint16_t, uint8_t, const uint8_t*) = nullptr;
    uint8_t (*m_rdPage)(uint8_t, uint32_t, uint8_t, uint8_t*) = nullptr;
    uint8_t (*m_wrPage)(uint8_t, uint32_t, uint8_t, const uint8_t*) = nullptr;
    uint8_t (*m_wrRdTable)(uint16_t, uint8_t, uint8_t*, uint8_t*) = nullptr;
};

} // namespace ZSP
