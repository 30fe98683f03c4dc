/*
 * Sets up a fake drive and points the library at it. StartDrive runs first: on TCP, ChooseLink
 * asks the started drive for its port, while the serial link uses a fixed COM number.
 */
#include "tests/zsp_rm/zspdrive.h"

#include "zsp_rm/zsp_rm.h"

#include <cstdio>

namespace zsptest {

bool StartDrive(fakedrive::FakeDrive& drive, Link link)
{
    drive.AddBusAddress({});
    drive.AddBusAddress({0xEC, 0x04, 0xFF, 0x00});
    drive.SetIdentification({0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70});
    drive.SetTable(9, {0x01, 0x02, 0x03, 0x04});
    drive.SetTable(300, {0xAA, 0x00, 0xBB});
    return link == Link::Serial ? drive.StartPty(kTestComPort) : drive.StartTcp();
}

uint8_t ChooseLink(const fakedrive::FakeDrive& drive, Link link, int32_t timeoutMs)
{
    if (link == Link::Serial)
        return SetCOMPortEx(kTestComPort, 115200, timeoutMs);
    return SetTCPPortEx(drive.TcpPort(), "127.0.0.1", timeoutMs);
}

std::string Hex(const fakedrive::Bytes& bytes)
{
    std::string text;
    for (uint8_t byte : bytes) {
        char part[4];
        // Four bytes hold a space, two digits and the terminator; the first byte gets no space.
        std::snprintf(part, sizeof part, text.empty() ? "%02X" : " %02X", byte);
        text += part;
    }
    return text;
}

} // namespace zsptest
