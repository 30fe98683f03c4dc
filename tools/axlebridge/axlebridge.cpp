// The exported functions: each one is counted and logged, may be held or answer
// with a result a test forced, and otherwise works on the simulated bus.
#include "src/family2/axlebridgeapi.h"

#include "tools/axlebridge/axresult.h"
#include "tools/axlebridge/callargs.h"
#include "tools/axlebridge/simbus.h"

#include <string>
#include <utility>
#include <vector>

using axlebridge::Bus;
using axlebridge::Call;
using axlebridge::CallArgs;
using axlebridge::DriveCommand;
using axlebridge::Function;
using axlebridge::RecordKind;

namespace {

// The common path of the three record reads. The drive type goes into the log text and on to the
// bus, which answers kReadRefused when it is not the type of the drive at that address. The record
// must have room for kAxRecordSize bytes, since a successful read always fills the whole of it.
int32_t ReadRecord(Function function, RecordKind kind, int32_t address, int32_t driveType, uint8_t* record)
{
    return Call(function, CallArgs(address, driveType),
                [&](Bus& bus) { return bus.ReadRecord(kind, address, driveType, record); });
}

// The drive type appears only in the logged arguments; the bus finds the drive by its address
// alone.
int32_t DriveCommandCall(Function function, DriveCommand command, int32_t address, int32_t driveType)
{
    return Call(function, CallArgs(address, driveType), [&](Bus& bus) { return bus.Command(command, address); });
}

// What this stand-in does not offer answers so, whatever it is given.
int32_t NotSupported(Bus&)
{
    return axlebridge::kNotSupported;
}

} // namespace

extern "C" {

// Comes first in a session: until a port name has been accepted, EnableCommunication answers
// kNotCommunicating. The bluetooth flag is logged and has no other effect on the bus.
int32_t InitializeAxleassist(const wchar_t* port, int32_t bluetooth)
{
    return Call(Function::InitializeAxleassist, CallArgs(port, bluetooth),
                [&](Bus& bus) { return bus.Initialize(port); });
}

int32_t EnableCommunication(void)
{
    return Call(Function::EnableCommunication, CallArgs(), [](Bus& bus) { return bus.EnableCommunication(); });
}

// Takes a new port as InitializeAxleassist does.
int32_t UpdateComms(const wchar_t* port, int32_t bluetooth)
{
    // Only the port name is checked and accepted here, so communication that is already enabled
    // stays enabled.
    return Call(Function::UpdateComms, CallArgs(port, bluetooth),
                [&](Bus& bus) { return bus.Initialize(port); });
}

// The accepted port is kept, so EnableCommunication works again afterwards without another
// InitializeAxleassist.
int32_t DisableCommunication(void)
{
    return Call(Function::DisableCommunication, CallArgs(), [](Bus& bus) { return bus.DisableCommunication(); });
}

int32_t ReadDLLVersionNumber(void)
{
    // Does not consult the bus state, so it answers before any port is given. The value 0x0100 has
    // 1 in its high byte and 0 in its low byte.
    return Call(Function::ReadDLLVersionNumber, CallArgs(), [](Bus&) { return axlebridge::kLibraryVersion; });
}

int32_t ReadDriveID(int32_t address, int32_t* driveId)
{
    // A null driveId gives kReadRefused, but only after the checks for communication and for a
    // drive at the address, whose codes come first.
    return Call(Function::ReadDriveID, CallArgs(address), [&](Bus& bus) { return bus.ReadDriveId(address, driveId); });
}

// The bus first collects the texts while it holds its lock; the callbacks run after that lock is
// released, so a callback may call the library again without blocking on it.
int32_t ReadDriveSerialNumber(int32_t address, int32_t driveType, AxTextCallback callback, void* context)
{
    return Call(Function::ReadDriveSerialNumber, CallArgs(address, driveType), [&](Bus& bus) {
        // Checked before the bus is asked, so a null callback is refused even while communication
        // is off. The cast gives each return of the lambda the same type, which its deduced return
        // type needs.
        if (callback == nullptr)
            return int32_t(axlebridge::kReadRefused);
        std::vector<std::wstring> texts;
        const int32_t result = bus.ReadSerialNumber(address, texts);
        // A failed read leaves the list empty, so the callback does not run. Each text pointer
        // holds only during its callback, as the strings are local; a caller that wants to keep
        // the text must copy it.
        for (const std::wstring& text : texts)
            callback(context, text.c_str());
        return result;
    });
}

int32_t ReadDriveInfo(int32_t address, int32_t driveType, uint8_t* record)
{
    return ReadRecord(Function::ReadDriveInfo, RecordKind::Info, address, driveType, record);
}

int32_t ReadDriveStatus(int32_t address, int32_t driveType, uint8_t* record)
{
    return ReadRecord(Function::ReadDriveStatus, RecordKind::Status, address, driveType, record);
}

int32_t UpgradeDriveFirmware(int32_t address, int32_t driveType, const wchar_t* firmwareFile,
                             const wchar_t* description, int32_t options)
{
    // The file name and description only reach the log, where a null text reads "null"; no file is
    // opened.
    return Call(Function::UpgradeDriveFirmware, CallArgs(address, driveType, firmwareFile, description, options),
                NotSupported);
}

int32_t ReadParameterListFromDrive(int32_t address, int32_t driveType, AxPairCallback callback, void* context)
{
    // Works as the serial number read does: the pairs are gathered under the bus's lock and handed
    // out one by one after it is released. If the bus refuses, the callback is not called and the
    // result alone tells why.
    return Call(Function::ReadParameterListFromDrive, CallArgs(address, driveType), [&](Bus& bus) {
        if (callback == nullptr)
            return int32_t(axlebridge::kReadRefused);
        std::vector<std::pair<int32_t, int32_t>> list;
        const int32_t result = bus.ReadParameterList(address, driveType, list);
        for (const auto& [number, flag] : list)
            callback(context, number, flag);
        return result;
    });
}

int32_t WriteParameterListToDrive(int32_t address, const AxIntList* /*numbers*/, const AxIntList* /*values*/,
                                  int32_t driveType, int32_t set, int32_t options)
{
    // The two lists are left out of the logged arguments, since the log text is made of numbers
    // and texts only.
    return Call(Function::WriteParameterListToDrive, CallArgs(address, driveType, set, options), NotSupported);
}

int32_t ReadUserParameterFromDrive(int32_t address, int32_t driveType, AxIntList* /*values*/)
{
    return Call(Function::ReadUserParameterFromDrive, CallArgs(address, driveType), NotSupported);
}

int32_t ReadSingleParameterFromDrive(int32_t address, int32_t a, int32_t b, int32_t c, uint8_t* record)
{
    // The three coordinates travel to the bus as one value, while the log shows them singly after
    // the address.
    return Call(Function::ReadSingleParameterFromDrive, CallArgs(address, a, b, c),
                [&](Bus& bus) { return bus.ReadValue(address, {a, b, c}, record); });
}

int32_t WriteSingleParameterToDrive(int32_t address, int32_t a, int32_t b, uint16_t value)
{
    // The value is logged unsigned, so 0xFFFF reads 65535 in the log and not -1.
    return Call(Function::WriteSingleParameterToDrive, CallArgs(address, a, b, int32_t(value)),
                [&](Bus& bus) { return bus.WriteParameter(address, a, b, value); });
}

int32_t RestoreDefaultParamSet(int32_t address, int32_t set)
{
    return Call(Function::RestoreDefaultParamSet, CallArgs(address, set),
                [&](Bus& bus) { return bus.RestoreDefaults(address, set); });
}

// Passes on the drive's own answer, so a run can be refused by a drive that was reached.
int32_t RunDrive(int32_t address, int32_t driveType)
{
    return DriveCommandCall(Function::RunDrive, DriveCommand::Run, address, driveType);
}

// Unlike RunDrive, this answers kOk as soon as a drive at the address was reached; ResetDrive does
// the same.
int32_t StopDrive(int32_t address, int32_t driveType)
{
    return DriveCommandCall(Function::StopDrive, DriveCommand::Stop, address, driveType);
}

int32_t ResetDrive(int32_t address, int32_t driveType)
{
    return DriveCommandCall(Function::ResetDrive, DriveCommand::Reset, address, driveType);
}

int32_t SetDriveSpeedRef(int32_t address, int32_t driveType, int32_t speedReference)
{
    return Call(Function::SetDriveSpeedRef, CallArgs(address, driveType, speedReference),
                [&](Bus& bus) { return bus.SetSpeedReference(address, speedReference); });
}

int32_t ReadDriveVariables(int32_t address, int32_t driveType, uint8_t* record)
{
    return ReadRecord(Function::ReadDriveVariables, RecordKind::Variables, address, driveType, record);
}

} // extern "C"
