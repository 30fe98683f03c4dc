/*
 * Gives each object its own loaded copy of the protocol library and forwards calls to it. The
 * constructor takes a copy from a pool and binds the functions by name, each wrapper calls through
 * its bound pointer, and the destructor hands the copy back. A failed load does not stop
 * construction: the pointers stay null, which shows in the results of the calls and in
 * IsComplete().
 */
#include "src/comm/zsprm.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

namespace ZSP {

namespace {

const wxString kLibraryFileName = wxT("libZsp_RM.so");

// Calls a bound function, or answers that the library lacks it.
template <typename Function, typename... Args>
uint8_t CallOrMissing(Function function, Args... args)
{
    // A null pointer stands both for a library that was not loaded and for a function that was not
    // bound, so the wrappers need no check of m_module.
    return function ? function(args...) : kResultNoLibraryFunction;
}

} // namespace

ZSP_RM::ZSP_RM() : ZSP_RM(GetLibraryPool()) {}

// The pool is kept by reference and used again in the destructor, so it has to outlive this
// object.
ZSP_RM::ZSP_RM(lmx::LibraryPool& pool) : m_pool(pool)
{
    m_module = m_pool.Load();
    if (m_module)
        Bind();
}

// A null module means no copy was taken, so there is none to give back.
ZSP_RM::~ZSP_RM()
{
    if (m_module)
        m_pool.Free(m_module);
}

// Needs a loaded module. The strings are the library's exported names and have to stay as they are
// even if a member is renamed.
void ZSP_RM::Bind()
{
    lmx::BindFunction(m_module, "SetCOMPort", m_setCOMPort);
    lmx::BindFunction(m_module, "SetCOMPortEx", m_setCOMPortEx);
    lmx::BindFunction(m_module, "SetTCPPort", m_setTCPPort);
    lmx::BindFunction(m_module, "SetTCPPortEx", m_setTCPPortEx);
    lmx::BindFunction(m_module, "SetContrDataFormat", m_setContrDataFormat);
    lmx::BindFunction(m_module, "SetBusAdr", m_setBusAdr);
    lmx::BindFunction(m_module, "Online", m_online);
    lmx::BindFunction(m_module, "Offline", m_offline);
    lmx::BindFunction(m_module, "Login", m_login);
    lmx::BindFunction(m_module, "RD_Table", m_rdTable);
    lmx::BindFunction(m_module, "WR_Table", m_wrTable);
    lmx::BindFunction(m_module, "RD_Page", m_rdPage);
    lmx::BindFunction(m_module, "WR_Page", m_wrPage);
    lmx::BindFunction(m_module, "WR_RD_Table", m_wrRdTable);
}

// A function added to Bind() has to be added here too, or its absence goes unnoticed until a call
// answers 0x70.
bool ZSP_RM::IsComplete() const
{
    return m_module && m_setCOMPort && m_setCOMPortEx && m_setTCPPort && m_setTCPPortEx && m_setContrDataFormat &&
           m_setBusAdr && m_online && m_offline && m_login && m_rdTable && m_wrTable && m_rdPage && m_wrPage &&
           m_wrRdTable;
}

wxFileName ZSP_RM::FindLibraryFile(const wxString& programPath)
{
    return lmx::FindProgramLibrary(programPath, kLibraryFileName);
}

lmx::LibraryPool& ZSP_RM::GetLibraryPool()
{
    // Never destroyed: a communication thread that was let go may still be
    // inside a copy while the program ends, and frees it after that. It ends
    // with the program's static objects all the same.
    static auto* pool = new lmx::LibraryPool(FindLibraryFile(wxStandardPaths::Get().GetExecutablePath()), kLibraryCopies);
    // Has to follow the pool, which it is built from. Both are function-local statics, so threads
    // arriving together still create them only once.
    static const lmx::LibraryPool::EndOfProgram end(*pool);
    return *pool;
}

// Asking for the count creates the pool if nothing has used it before.
int ZSP_RM::GetFreeCopyCount()
{
    return GetLibraryPool().GetAvailableCount();
}

uint8_t ZSP_RM::SetCOMPort(int comPort, int baudRate)
{
    return CallOrMissing(m_setCOMPort, comPort, baudRate);
}

uint8_t ZSP_RM::SetCOMPortEx(int comPort, int baudRate, int timeoutMs)
{
    return CallOrMissing(m_setCOMPortEx, comPort, baudRate, timeoutMs);
}

uint8_t ZSP_RM::SetTCPPort(int tcpPort, const char* ipAddress)
{
    return CallOrMissing(m_setTCPPort, tcpPort, ipAddress);
}

uint8_t ZSP_RM::SetTCPPortEx(int tcpPort, const char* ipAddress, int timeoutMs)
{
    return CallOrMissing(m_setTCPPortEx, tcpPort, ipAddress, timeoutMs);
}

uint8_t ZSP_RM::SetContrDataFormat(int format)
{
    return CallOrMissing(m_setContrDataFormat, format);
}

uint8_t ZSP_RM::SetBusAdr(int length, const uint8_t* address)
{
    return CallOrMissing(m_setBusAdr, length, address);
}

uint8_t ZSP_RM::Online()
{
    return CallOrMissing(m_online);
}

void ZSP_RM::Offline()
{
    // With no return value to carry 0x70, a missing function makes this call do nothing.
    if (m_offline)
        m_offline();
}

uint8_t ZSP_RM::Login(const char* passphrase)
{
    return CallOrMissing(m_login, passphrase);
}

uint8_t ZSP_RM::RD_Table(uint16_t table, uint8_t* length, uint8_t* data)
{
    return CallOrMissing(m_rdTable, table, length, data);
}

uint8_t ZSP_RM::WR_Table(uint16_t table, uint8_t length, const uint8_t* data)
{
    return CallOrMissing(m_wrTable, table, length, data);
}

uint8_t ZSP_RM::RD_Page(uint8_t kind, uint32_t address, uint8_t count, uint8_t* data)
{
    return CallOrMissing(m_rdPage, kind, address, count, data);
}

uint8_t ZSP_RM::WR_Page(uint8_t kind, uint32_t address, uint8_t count, const uint8_t* data)
{
    return CallOrMissing(m_wrPage, kind, address, count, data);
}

uint8_t ZSP_RM::WR_RD_Table(uint16_t table, uint8_t mode, uint8_t* length, uint8_t* data)
{
    return CallOrMissing(m_wrRdTable, table, mode, length, data);
}

} // namespace ZSP
