// Result codes of the protocol library, their texts and the device-error mapping.
#pragma once

#include <cstdint>

// Every operation answers with one of these unsigned 8-bit codes; 0 is success.
enum ZspResultCode : uint8_t {
    kZspOk = 0,
    kZspUndefinedError = 1,
    kZspPortNotAvailable = 2,
    kZspPortNotOpen = 3,
    kZspSendFailed = 4,
    kZspInvalidCommand = 5,
    kZspTooManyDataBytes = 6,
    kZspNoReply = 7,
    kZspInvalidArgument = 8,
    kZspInvalidFrame = 9,
    kZspChecksumError = 10,
    kZspFormatMismatch = 11,
    kZspFrameTooLongForTarget = 12,
    kZspTextTooLong = 13,
    kZspNoTransport = 14,
    kZspFirstDeviceError = 30,
    kZspLastDeviceError = 49,
};

// Longest text with its terminating zero; a text buffer must hold this many bytes.
constexpr int kZspResultTextSize = 48;

// Copies the code's text (Windows-1252, zero-terminated) into text, which must hold
// kZspResultTextSize bytes. Returns 0, or 1 when the code has no text of its own and
// the generic "undefined error" text was written.
uint8_t ZspResultText(uint8_t code, char* text);

// The result code of a device error reply's error byte: 0 -> 0, 1..11 -> 30..40,
// 0x81..0x89 -> 41..49, anything else -> 1.
uint8_t MapDeviceError(uint8_t deviceCode);
