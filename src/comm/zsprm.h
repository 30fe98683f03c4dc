// The protocol library, loaded at run time.
//
// One loaded copy of the library holds exactly one drive connection, so every
// wrapper takes its own copy from a process-wide pool: the file beside the
// program, then its numbered copies. Each library function is bound by its
// exported name; a missing library or function answers 0x70.
#pragma once

#include "common.wx/lmxlibrarypool.h"
#include "src/comm/commresults.h"
#include "zsp_rm/zsp_rm.h"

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

    // The library file of a program at this path: beside the program (a build
    // tree), else, for a program in an installed "bin" folder, in
    // <prefix>/lib/<program>/. Never the working folder or the loader's path;
    // the file beside the program when neither exists.
    static wxFileName FindLibraryFile(const wxString& programPath);
    // The program's pool of library copies, made on first use.
    static lmx::LibraryPool& GetLibraryPool();
    static int GetFreeCopyCount();

private:
    void Bind();

    lmx::LibraryPool& m_pool;
    lmx::ModuleHandle m_module = nullptr;
    // The types come from the library's own declarations: a signature that
    // drifts there does not compile here.
    decltype(&::SetCOMPort) m_setCOMPort = nullptr;
    decltype(&::SetCOMPortEx) m_setCOMPortEx = nullptr;
    decltype(&::SetTCPPort) m_setTCPPort = nullptr;
    decltype(&::SetTCPPortEx) m_setTCPPortEx = nullptr;
    decltype(&::SetContrDataFormat) m_setContrDataFormat = nullptr;
    decltype(&::SetBusAdr) m_setBusAdr = nullptr;
    decltype(&::Online) m_online = nullptr;
    decltype(&::Offline) m_offline = nullptr;
    decltype(&::Login) m_login = nullptr;
    decltype(&::RD_Table) m_rdTable = nullptr;
    decltype(&::WR_Table) m_wrTable = nullptr;
    decltype(&::RD_Page) m_rdPage = nullptr;
    decltype(&::WR_Page) m_wrPage = nullptr;
    decltype(&::WR_RD_Table) m_wrRdTable = nullptr;
};

} // namespace ZSP
