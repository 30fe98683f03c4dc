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
using axlebridge::CallArgs;
using axlebridge::Function;
using axlebridge::RecordKind;
using axlebridge::DriveCommand;

namespace {

std::optional<int32_t> Enter(Function function, const std::string& arguments = std::string())
{
    return Bus::Instance().Enter(function, arguments);
}

int32_t ReadRecord(Function function, RecordKind kind, int32_t address, int32_t driveType, uint8_t* record)
{
    if (const auto forced = Enter(function, CallArgs(address, driveType)))
        return *forced;
    return Bus::Instance().ReadRecord(kind, address, driveType, record);
}

int32_t DriveCommandCall(Function function, DriveCommand command, int32_t address, int32_t driveType)
{
    if (const auto forced = Enter(function, CallArgs(address, driveType)))
        return *forced;
    return Bus::Instance().Command(command, address);
}

} // namespace

extern "C" {

int32_t InitializeAxleassist(const wchar_t* port, int32_t bluetooth)
{
    if (const auto forced = Enter(Function::InitializeAxleassist, CallArgs(port, bluetooth)))
        return *forced;
    return Bus::Instance().Initialize(port, bluetooth);
}

int32_t EnableCommunication(void)
{
    if (const auto forced = Enter(Function::EnableCommunication))
        return *forced;
    return Bus::Instance().EnableCommunication();
}

// Takes a new port as InitializeAxleassist does.
int32_t UpdateComms(const wchar_t* port, int32_t bluetooth)
{
    if (const auto forced = Enter(Function::UpdateComms, CallArgs(port, bluetooth)))
        return *forced;
    return Bus::Instance().Initialize(port, bluetooth);
}

int32_t DisableCommunication(void)
{
    if (const auto forced = Enter(Function::DisableCommunication))
        return *forced;
    return Bus::Instance().DisableCommunication();
}

int32_t ReadDLLVersionNumber(void)
{
    if (const auto forced = Enter(Function::ReadDLLVersionNumber))
        return *forced;
    return axlebridge::kLibraryVersion;
}

int32_t ReadDriveID(int32_t address, int32_t* driveId)
{
    if (const auto forced = Enter(Function::ReadDriveID, CallArgs(address)))
        return *forced;
    return Bus::Instance().ReadDriveId(address, driveId);
}

int32_t ReadDriveSerialNumber(int32_t address, int32_t driveType, AxTextCallback callback, void* context)
{
    if (const auto forced = Enter(Function::ReadDriveSerialNumber, CallArgs(address, driveType)))
        return *forced;
    if (callback == nullptr)
        return axlebridge::kReadRefused;
    std::vector<std::wstring> texts;
    const int32_t result = Bus::Instance().ReadSerialNumber(address, texts);
    for (const std::wstring& text : texts)
        callback(context, text.c_str());
    return result;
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
    if (const auto forced = Enter(Function::UpgradeDriveFirmware,
                                  CallArgs(address, driveType, firmwareFile, description, options)))
        return *forced;
    return axlebridge::kNotSupported;
}

int32_t ReadParameterListFromDrive(int32_t address, int32_t driveType, AxPairCallback callback, void* context)
{
    if (const auto forced = Enter(Function::ReadParameterListFromDrive, CallArgs(address, driveType)))
        return *forced;
    if (callback == nullptr)
        return axlebridge::kReadRefused;
    std::vector<std::pair<int32_t, int32_t>> list;
    const int32_t result = Bus::Instance().ReadParameterList(address, driveType, list);
    for (const auto& [number, flag] : list)
        callback(context, number, flag);
    return result;
}

int32_t WriteParameterListToDrive(int32_t address, const AxIntList* /*numbers*/, const AxIntList* /*values*/,
                                  int32_t driveType, int32_t set, int32_t options)
{
    if (const auto forced = Enter(Function::WriteParameterListToDrive, CallArgs(address, driveType, set, options)))
        return *forced;
    return axlebridge::kNotSupported;
}

int32_t ReadUserParameterFromDrive(int32_t address, int32_t driveType, AxIntList* /*values*/)
{
    if (const auto forced = Enter(Function::ReadUserParameterFromDrive, CallArgs(address, driveType)))
        return *forced;
    return axlebridge::kNotSupported;
}

int32_t ReadSingleParameterFromDrive(int32_t address, int32_t a, int32_t b, int32_t c, uint8_t* record)
{
    if (const auto forced = Enter(Function::ReadSingleParameterFromDrive, CallArgs(address, a, b, c)))
        return *forced;
    return Bus::Instance().ReadValue(address, {a, b, c}, record);
}

int32_t WriteSingleParameterToDrive(int32_t address, int32_t a, int32_t b, uint16_t value)
{
    if (const auto forced = Enter(Function::WriteSingleParameterToDrive, CallArgs(address, a, b, int32_t(value))))
        return *forced;
    return Bus::Instance().WriteParameter(address, a, b, value);
}

int32_t RestoreDefaultParamSet(int32_t address, int32_t set)
{
    if (const auto forced = Enter(Function::RestoreDefaultParamSet, CallArgs(address, set)))
        return *forced;
    return Bus::Instance().RestoreDefaults(address, set);
}

int32_t RunDrive(int32_t address, int32_t driveType)
{
    return DriveCommandCall(Function::RunDrive, DriveCommand::Run, address, driveType);
}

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
    if (const auto forced = Enter(Function::SetDriveSpeedRef, CallArgs(address, driveType, speedReference)))
        return *forced;
    return Bus::Instance().SetSpeedReference(address, speedReference);
}

int32_t ReadDriveVariables(int32_t address, int32_t driveType, uint8_t* record)
{
    return ReadRecord(Function::ReadDriveVariables, RecordKind::Variables, address, driveType, record);
}

} // extern "C"
