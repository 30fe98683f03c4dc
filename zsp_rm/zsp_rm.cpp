#include "zsp_rm/zsp_rm.h"

#include "zsp_rm/zsplink.h"
#include "zsp_rm/zspresult.h"

#include <cstring>

namespace {

constexpr int32_t kDefaultSerialTimeoutMs = 1300;
constexpr int32_t kDefaultTcpTimeoutMs = 2000;
constexpr int32_t kOpenComBaudRate = 19200;

// The one connection of this loaded copy; built at load, closed at unload.
ZspLink g_link;

uint8_t ChooseSerial(int32_t comPort, int32_t baudRate, int32_t timeoutMs)
{
    g_link.SetAutoConnect(false);
    ZspTransportSettings settings;
    settings.comPort = comPort;
    settings.baudRate = baudRate;
    settings.timeoutMs = timeoutMs;
    return g_link.SetTransport(kZspTransportSerial, settings);
}

} // namespace

ZSP_RM_API uint8_t SetCOMPort(int32_t comPort, int32_t baudRate)
{
    return ChooseSerial(comPort, baudRate, kDefaultSerialTimeoutMs);
}

ZSP_RM_API uint8_t SetCOMPortEx(int32_t comPort, int32_t baudRate, int32_t timeoutMs)
{
    return ChooseSerial(comPort, baudRate, timeoutMs);
}

ZSP_RM_API uint8_t SetTCPPort(int32_t tcpPort, const char* ipAddress)
{
    return SetTCPPortEx(tcpPort, ipAddress, kDefaultTcpTimeoutMs);
}

ZSP_RM_API uint8_t SetTCPPortEx(int32_t tcpPort, const char* ipAddress, int32_t timeoutMs)
{
    g_link.SetAutoConnect(false);
    ZspTransportSettings settings;
    // A text too long for an IPv4 address stays empty, so that connecting fails.
    if (ipAddress && strnlen(ipAddress, kZspMaxIpText + 1) <= kZspMaxIpText)
        std::strcpy(settings.ipAddress, ipAddress);
    settings.tcpPort = static_cast<uint16_t>(tcpPort);
    settings.timeoutMs = timeoutMs;
    return g_link.SetTransport(kZspTransportTcp, settings);
}

ZSP_RM_API uint8_t OpenCOMport(int32_t comPort, uint8_t address, uint8_t address4)
{
    uint8_t result = ChooseSerial(comPort, kOpenComBaudRate, kDefaultSerialTimeoutMs);
    if (result != kZspOk)
        return result;
    const uint8_t busAddress[4] = {0xEC, 0x04, static_cast<uint8_t>(address ? address : 0xFF),
                                   address4};
    result = g_link.SetBusAddress(4, busAddress);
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
    return g_link.ExchangeTable(table, mode != 0, length, data);
}
