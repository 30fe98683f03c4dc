/*
 * Exports the library's C functions as thin calls into one ZspLink object, which holds the
 * transport choice, bus address, data format and open port between calls. Callers pick a transport
 * first, then set the address and format, go online and exchange pages or tables. Result codes
 * come back from the link unchanged, and nothing here checks arguments or locks the shared object.
 */
#include "zsp_rm/zsp_rm.h"

#include "zsp_rm/zsplink.h"
#include "zsp_rm/zspresult.h"

namespace {

constexpr int32_t kOpenComBaudRate = 19200;

// The one connection of this loaded copy; built at load, closed at unload.
ZspLink g_link;

} // namespace

ZSP_RM_API uint8_t SetCOMPort(int32_t comPort, int32_t baudRate)
{
    return g_link.SetSerial(comPort, baudRate, kZspDefaultSerialTimeoutMs);
}

ZSP_RM_API uint8_t SetCOMPortEx(int32_t comPort, int32_t baudRate, int32_t timeoutMs)
{
    return g_link.SetSerial(comPort, baudRate, timeoutMs);
}

ZSP_RM_API uint8_t SetTCPPort(int32_t tcpPort, const char* ipAddress)
{
    return g_link.SetTcp(tcpPort, ipAddress, kZspDefaultTcpTimeoutMs);
}

ZSP_RM_API uint8_t SetTCPPortEx(int32_t tcpPort, const char* ipAddress, int32_t timeoutMs)
{
    return g_link.SetTcp(tcpPort, ipAddress, timeoutMs);
}

// Bundles transport choice, addressing and opening in one call, stopping at the first step that
// fails.
ZSP_RM_API uint8_t OpenCOMport(int32_t comPort, uint8_t address, uint8_t address4)
{
    uint8_t result = g_link.SetSerial(comPort, kOpenComBaudRate, kZspDefaultSerialTimeoutMs);
    if (result != kZspOk)
        return result;
    // OpenCOMport(3, 0, 7) gives the address bytes EC 04 FF 07; address4 goes in as passed, also
    // when it is 0.
    const uint8_t busAddress[4] = {0xEC, 0x04, static_cast<uint8_t>(address ? address : 0xFF),
                                   address4};
    result = g_link.SetBusAddress(4, busAddress);
    // Opening must come last: while the byte order is detected automatically, SetBusAddress closes
    // the port.
    return result != kZspOk ? result : g_link.Open();
}

ZSP_RM_API uint8_t SetBusAdr(int32_t length, const uint8_t* address)
{
    return g_link.SetBusAddress(length, address);
}

ZSP_RM_API uint8_t SetContrDataFormat(int32_t format)
{
    return g_link.SetDataFormat(format);
}

ZSP_RM_API uint8_t Online(void)
{
    return g_link.Open();
}

ZSP_RM_API void Offline(void)
{
    g_link.Close();
}

ZSP_RM_API void CloseCOMport(void)
{
    g_link.Close();
}

ZSP_RM_API uint8_t Login(const char* passphrase)
{
    return g_link.Login(passphrase);
}

ZSP_RM_API uint8_t RD_Page(uint8_t kind, uint32_t address, uint8_t count, uint8_t* data)
{
    return g_link.ReadPage(kind, address, count, data);
}

ZSP_RM_API uint8_t WR_Page(uint8_t kind, uint32_t address, uint8_t count, const uint8_t* data)
{
    return g_link.WritePage(kind, address, count, data);
}

ZSP_RM_API uint8_t RD_Table(uint16_t table, uint8_t* length, uint8_t* data)
{
    return g_link.ReadTable(table, length, data);
}

ZSP_RM_API uint8_t WR_Table(uint16_t table, uint8_t length, const uint8_t* data)
{
    return g_link.WriteTable(table, length, data);
}

ZSP_RM_API uint8_t WR_RD_Table(uint16_t table, uint8_t mode, uint8_t* length, uint8_t* data)
{
    // Folds every non-zero mode into true, so the link sees only two cases.
    return g_link.ExchangeTable(table, mode != 0, length, data);
}
