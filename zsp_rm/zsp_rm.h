// The device protocol library's exported C interface: one connection to one drive
// per loaded copy of the library. Every function but Offline and CloseCOMport
// returns a result code (0 success; see zsp_rm/zspresult.h).
//
// Buffers that receive data (RD_Page, RD_Table, WR_RD_Table) must hold 250 bytes;
// a reply carrying more data is refused with result 9 and nothing is written.
#pragma once

#include <stdint.h>

#if defined(ZSP_RM_BUILDING)
#define ZSP_RM_API extern "C" __attribute__((visibility("default")))
#else
#define ZSP_RM_API extern "C"
#endif

// Transport choice. None of them opens anything; each closes an open port and
// switches the automatic connect off.
ZSP_RM_API uint8_t SetCOMPort(int32_t comPort, int32_t baudRate);
ZSP_RM_API uint8_t SetCOMPortEx(int32_t comPort, int32_t baudRate, int32_t timeoutMs);
ZSP_RM_API uint8_t SetTCPPort(int32_t tcpPort, const char* ipAddress);
ZSP_RM_API uint8_t SetTCPPortEx(int32_t tcpPort, const char* ipAddress, int32_t timeoutMs);
// Serial port at 19200 baud with bus address EC 04 address(0 -> FF) address4, opened.
ZSP_RM_API uint8_t OpenCOMport(int32_t comPort, uint8_t address, uint8_t address4);

// length is 0, 1, 2 or 4; address points to four bytes.
ZSP_RM_API uint8_t SetBusAdr(int32_t length, const uint8_t* address);
// 0 detect the drive's byte order at Online, 1 as the PC's, 2 reversed.
ZSP_RM_API uint8_t SetContrDataFormat(int32_t format);

ZSP_RM_API uint8_t Online(void);
ZSP_RM_API void Offline(void);
ZSP_RM_API void CloseCOMport(void);

// A pass phrase of at most 7 characters.
ZSP_RM_API uint8_t Login(const char* passphrase);

// Memory pages of 1..64 bytes.
ZSP_RM_API uint8_t RD_Page(uint8_t kind, uint32_t address, uint8_t count, uint8_t* data);
ZSP_RM_API uint8_t WR_Page(uint8_t kind, uint32_t address, uint8_t count, const uint8_t* data);

// Device tables. WR_RD_Table sends length bytes as a table write (mode 0) or a
// table read (any other mode) and returns the reply's length and data in their place.
ZSP_RM_API uint8_t RD_Table(uint16_t table, uint8_t* length, uint8_t* data);
ZSP_RM_API uint8_t WR_Table(uint16_t table, uint8_t length, const uint8_t* data);
ZSP_RM_API uint8_t WR_RD_Table(uint16_t table, uint8_t mode, uint8_t* length, uint8_t* data);
