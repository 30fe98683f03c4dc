// The tables a first-family drive answers the program's connect, its reads of
// parameters and its writes with: the fake drive filled as the program finds a
// drive, for the tests and for trying the tool by hand.
#pragma once

#include "tools/fakedrive/fakedrive.h"

#include "src/comm/zspdatatypes.h"

#include <cstdint>
#include <vector>

namespace fakedrive {

// A parameter record of group 2 with a name and one value, limited only by
// what its float holds.
ZSP::ParameterRecord MakeParameter(unsigned index, const char* name, float value);
// The same in the given parameter group.
ZSP::ParameterRecord MakeParameter(unsigned index, unsigned group, const char* name, float value);
// The bytes of a record as a table holds them.
Bytes RecordBytes(const ZSP::RecordBase& record);
// The brand the drive names at connect: the device text of its operating-panel record 31.
void SetDeviceBrand(FakeDrive& drive, const char* brand);
// What the program reads at connect: the board type in the identification, the
// firmware word (BCD, major in the high byte) and the brand.
void SetConnectTables(FakeDrive& drive, uint8_t boardType, uint16_t firmware);
// Gives the drive parameter 20 ("Speed") with the value.
void SetSpeedParameter(FakeDrive& drive, float value);
// A ready drive of kind GDS with parameter 20 "Speed" = 9 (basic settings)
// and the motor's rated voltage, current and speed (motor data), and no
// further operating-panel records: connect, export, end-of-line report,
// download and language texts all find what they read, and the cockpit its
// values. It holds the tables the program writes: commands, setpoint, remote
// word, error acknowledgement and history, self-commissioning and the three
// stimulation tables (override mask 153, inputs 154, outputs 155), all zero.
// Bus addresses are the caller's.
void SetCompleteDrive(FakeDrive& drive);

// The drive's inputs and outputs as the program reads them with the actual
// values: the input word with digital inputs 1 to 4 (table 66) and analog
// inputs 1 and 2 and analog output 1 (table 115), all at rest. A drive that
// has them gets their stimulation rows on the Control page.
void SetInputOutputTables(FakeDrive& drive);

// An entry of the drive's operating panel (table 90): its value and limits
// are unsigned 32-bit words; a write-protected entry refuses every write, and
// its record says so with a write level no access level reaches.
struct PanelEntry {
    unsigned index;
    const char* name;
    uint32_t value;
    uint32_t limitLo;
    uint32_t limitHi;
    bool writeProtected;
};
void SetPanelEntries(FakeDrive& drive, const std::vector<PanelEntry>& entries);
// Write-protects the panel entry, and states it in the entry's record when the drive holds one.
void ProtectPanelEntry(FakeDrive& drive, unsigned index);
// The panel of the drive started by hand with --panel: entry 0 "Panel type"
// is write protected, entries 1 "Contrast" (0..10) and 2 "Backlight" (0..1)
// take writes within their limits.
void SetSamplePanel(FakeDrive& drive);
// Gives a parameter or panel record the drive holds other limits, as the drive
// stores them; false when the drive has no such record.
bool SetParameterLimits(FakeDrive& drive, unsigned index, float limitLo, float limitHi);
bool SetPanelLimits(FakeDrive& drive, unsigned index, uint32_t limitLo, uint32_t limitHi);

} // namespace fakedrive
