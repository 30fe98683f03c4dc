// Serial ports under their COM names: resolving a name to a device and opening it
// exclusively as a raw line.
#pragma once

#include <cstdint>
#include <cstddef>

// The device behind COM<number> (1 to 99), as zspcom::ResolveComPort names it:
// an existing alias in the user's "dravonpc/ports" config folder, else the fixed
// blocks. Writes the path into device (size bytes); false when the number has
// no device or the path does not fit.
bool ZspResolveComPort(int32_t comPort, char* device, size_t size);

// The rate a port is set to: one of the supported rates as given, anything else 9600.
int32_t ZspEffectiveBaudRate(int32_t baudRate);

// Opens a character device exclusively for reading and writing and sets it to raw
// 8 data bits, no flow control, the given rate, parity code (0 none, 1 odd, 2 even,
// 3 mark, 4 space; else none) and stop-bit code (0 one, 1 one and a half, 2 two;
// else one). Reads never block. Returns the descriptor, or -1.
int ZspOpenSerialPort(const char* device, int32_t baudRate, int parity, int stopBits);
