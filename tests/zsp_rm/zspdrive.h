// A fake drive on a pseudo-terminal (reached as a COM port) or on loopback TCP,
// with the bus address the tests use, for the protocol library's tests.
#pragma once

#include "tools/fakedrive/fakedrive.h"

#include <cstdint>
#include <string>

namespace zsptest {

enum class Link { Serial, Tcp };

inline const char* LinkName(Link link)
{
    return link == Link::Serial ? "Serial" : "Tcp";
}

constexpr int kTestComPort = 7;
// Short enough that time-out cases stay quick, long enough for a loaded machine.
constexpr int32_t kTestTimeoutMs = 250;

// Starts the drive on the link; answers to no address and to the 4-byte address
// EC 04 FF 00; tables 9 and 300 hold a few bytes.
bool StartDrive(fakedrive::FakeDrive& drive, Link link);

// Chooses the drive's link through the library's exports (SetCOMPortEx or
// SetTCPPortEx) with the test time-out.
uint8_t ChooseLink(const fakedrive::FakeDrive& drive, Link link, int32_t timeoutMs = kTestTimeoutMs);

// Hex text of bytes, "02 00 FE".
std::string Hex(const fakedrive::Bytes& bytes);

} // namespace zsptest
