// Work with a communication thread without knowing the drive family behind
// it: a thread of the right family for a port, and connect, disconnect and
// value requests that pick the family's command by the thread's class.
#pragma once

#include <cstdint>
#include <string>

class InverterComThread;

// A new thread (owned by the caller, not started) of the port's family; null
// when no further copy of that family's library can be loaded.
InverterComThread* CreateComThreadForPort(const std::wstring& portText);

// Each returns false for a null thread, for a thread of neither family (the
// connect and disconnect only) and when the queue's lock was not obtained in
// time. The replies go to the thread's reply handler.
bool SendConnect(InverterComThread* thread, const std::wstring& portText);
bool SendDisconnect(InverterComThread* thread);
bool RequestParameterValue(InverterComThread* thread, uint32_t id);
bool RequestParameterValueHigh(InverterComThread* thread, uint32_t id);
