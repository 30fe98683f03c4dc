// COM port names resolve to devices here, for the protocol library and the
// program alike, so that both always mean the same device. No toolkit: the
// library compiles this unit in.
//  1. an alias: $XDG_CONFIG_HOME/dravonpc/ports/COMn (~/.config/dravonpc/ports
//     without the variable). An alias that exists names the port's device,
//     also when it does not lead to a usable character device: the port is
//     then missing, and another device is never taken in its place;
//  2. otherwise the fixed blocks: COM1-9 /dev/ttyS0-8, COM10-19 /dev/ttyUSB0-9,
//     COM20-29 /dev/ttyACM0-9, COM30-39 /dev/rfcomm0-9;
//  3. any other number has no device.
#pragma once

#include <cstddef>

namespace zspcom {

// Both write a zero-terminated path into path (size bytes). Plain character
// buffers: the library exports no C++ library code.
// The folder of COM aliases; false when the path does not fit.
bool AliasFolder(char* path, size_t size);
// The device path of COM<number>; false when the number has no device or the
// path does not fit.
bool ResolveComPort(unsigned number, char* path, size_t size);

} // namespace zspcom
