// The C interface of the second family's drive-support library "libAxlebridge.so":
// the 22 functions that the program binds by name at run time. The library's own
// source and the program both include this file, so a signature that changes on
// one side breaks the build of the other.
//
// Every function returns a signed 32-bit result, 0 for success.
// - Text arguments are NUL-terminated wide strings, valid during the call only.
// - A record is a caller-owned buffer of kAxRecordSize bytes into which a read
//   writes its reply (little-endian words); nothing is written on a failure.
// - Callbacks take the caller's context first and are called only before the
//   function returns, on the calling thread.
// - An out list arrives with its capacity in count and leaves with the number
//   of items filled in.
#pragma once

#include <stdint.h>
#include <wchar.h>

#if defined(AXLEBRIDGE_BUILDING)
#define AXLEBRIDGE_API __attribute__((visibility("default")))
#else
#define AXLEBRIDGE_API
#endif

// Bytes of a record buffer.
constexpr int32_t kAxRecordSize = 44;

extern "C" {

struct AxIntList {
    int32_t* items;
    int32_t count;
};

typedef void (*AxTextCallback)(void* context, const wchar_t* text);
typedef void (*AxPairCallback)(void* context, int32_t first, int32_t second);

// Port name "COM<n>", Bluetooth link 1 or 0.
AXLEBRIDGE_API int32_t InitializeAxleassist(const wchar_t* port, int32_t bluetooth);
AXLEBRIDGE_API int32_t EnableCommunication(void);
AXLEBRIDGE_API int32_t UpdateComms(const wchar_t* port, int32_t bluetooth);
AXLEBRIDGE_API int32_t DisableCommunication(void);
// The library's version in the low 16 bits.
AXLEBRIDGE_API int32_t ReadDLLVersionNumber(void);

// driveType: 2 standard drive, 1 E drive, 0 any other drive id.
AXLEBRIDGE_API int32_t ReadDriveID(int32_t address, int32_t* driveId);
AXLEBRIDGE_API int32_t ReadDriveSerialNumber(int32_t address, int32_t driveType, AxTextCallback callback,
                                             void* context);
AXLEBRIDGE_API int32_t ReadDriveInfo(int32_t address, int32_t driveType, uint8_t* record);
AXLEBRIDGE_API int32_t ReadDriveStatus(int32_t address, int32_t driveType, uint8_t* record);
AXLEBRIDGE_API int32_t UpgradeDriveFirmware(int32_t address, int32_t driveType, const wchar_t* firmwareFile,
                                            const wchar_t* description, int32_t options);
AXLEBRIDGE_API int32_t GetProgress(void);
// One call of the callback per parameter: (parameter number, flag).
AXLEBRIDGE_API int32_t ReadParameterListFromDrive(int32_t address, int32_t driveType, AxPairCallback callback,
                                                  void* context);
AXLEBRIDGE_API int32_t WriteParameterListToDrive(int32_t address, const AxIntList* numbers, const AxIntList* values,
                                                 int32_t driveType, int32_t set, int32_t options);
AXLEBRIDGE_API int32_t ReadUserParameterFromDrive(int32_t address, int32_t driveType, AxIntList* values);
// Coordinates a, b, c of a parameter or actual value.
AXLEBRIDGE_API int32_t ReadSingleParameterFromDrive(int32_t address, int32_t a, int32_t b, int32_t c,
                                                    uint8_t* record);
AXLEBRIDGE_API int32_t WriteSingleParameterToDrive(int32_t address, int32_t a, int32_t b, uint16_t value);
AXLEBRIDGE_API int32_t RestoreDefaultParamSet(int32_t address, int32_t set);
AXLEBRIDGE_API int32_t RunDrive(int32_t address, int32_t driveType);
AXLEBRIDGE_API int32_t StopDrive(int32_t address, int32_t driveType);
AXLEBRIDGE_API int32_t ResetDrive(int32_t address, int32_t driveType);
AXLEBRIDGE_API int32_t SetDriveSpeedRef(int32_t address, int32_t driveType, int32_t speedReference);
AXLEBRIDGE_API int32_t ReadDriveVariables(int32_t address, int32_t driveType, uint8_t* record);

} // extern "C"
