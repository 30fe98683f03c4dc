// The result codes of the communication layer in one place: the protocol
// library's codes that the layer acts on, the program's own codes for an
// unbound library function and for what the simulator does not simulate, and
// the layer's codes from 4200 on. 0 is success.
#pragma once

namespace CommResult {

constexpr int kOk = 0;
// The protocol library's codes.
constexpr int kUndefined = 1;
constexpr int kCannotOpenPort = 2;
constexpr int kPortNotOpen = 3;
constexpr int kSendFailed = 4;
constexpr int kNoReply = 7;
constexpr int kUnknownType = 8;
constexpr int kInvalidFrame = 9;
constexpr int kChecksumError = 10;
// A flash page read back differs from what was written (the program's use of 9).
constexpr int kReadBackDiffers = 9;
constexpr int kUnknownWriteMode = 49;
// The range of the drive's own refusals (its device error replies, mapped).
constexpr int kFirstDeviceError = 30;
constexpr int kLastDeviceError = 49;
// The drive's answer that another service keeps it busy: asking again may succeed.
constexpr int kServiceBusy = 46;
// A library function that could not be bound.
constexpr int kNoLibraryFunction = 0x70;
// The built-in simulator's answer for a table or page it does not simulate;
// a drive's own codes (41 is its checksum error) never mean this.
constexpr int kNotSimulated = 0x71;
// The communication layer's own codes.
constexpr int kBadLength = 4200;
constexpr int kNoScopeData = 4201;
constexpr int kScopeValueCount = 4202;
constexpr int kMMIIndexOutOfRange = 4203;
constexpr int kMMIIndexReserved = 4204;
constexpr int kNoThread = 4205;
constexpr int kIndexMismatch = 4206;
constexpr int kScopeReplyLength = 4207;
// No copy of the second family's drive-support library could be loaded.
constexpr int kNoDriveSupportLibrary = 4208;

// Results after which the link is taken as gone.
constexpr bool LinkIsGone(int result)
{
    return result == kPortNotOpen || result == kSendFailed || result == kNoReply;
}

// Results of a transfer that leave unknown whether the drive carried out the
// request: its reply never came, or came garbled. A repeatable write after one
// of them is simply made again.
constexpr bool OutcomeIsUnknown(int result)
{
    return LinkIsGone(result) || result == kInvalidFrame || result == kChecksumError;
}

// The drive refused the request with a device error reply. The library gives
// kUndefined for nothing but a device error whose code it has no name for.
constexpr bool IsDeviceRefusal(int result)
{
    return result == kUndefined || (result >= kFirstDeviceError && result <= kLastDeviceError);
}

// Whether a failed request is made again: only when its reply was lost or
// garbled, or answered another request. Any other result is an answer (a
// refusal by the drive above all, whose codes the library may not know) and
// a repeat would get the same.
constexpr bool MayAskAgain(int result)
{
    return OutcomeIsUnknown(result) || result == kIndexMismatch;
}

} // namespace CommResult
