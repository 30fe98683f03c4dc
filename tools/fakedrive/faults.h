// What can go wrong between the fake drive and the program, and which requests
// it happens to: the faults a test or a tester switches on.
#pragma once

#include <optional>
#include <string>

namespace fakedrive {

enum class Fault {
    None,
    NoReply,            // the request is answered by nothing
    LateReply,          // value: extra delay in ms
    BadChecksum,        // the reply's checksum is off by one
    ShortFrame,         // the reply ends inside its address
    WrongAddress,       // the reply carries another bus address
    WrongAddressLength, // the reply's address-length code differs from the request's
    ReplyFlagClear,     // the reply's header has bit 7 clear
    OversizeFrame,      // 300 non-zero bytes without a delimiter come before the reply
    LeadingNoise,       // short noise fragments with delimiters come before the reply
    DroppedBytes,       // one byte in the middle of the reply is lost
    SplitReply,         // the reply leaves in two parts, value ms apart
    CoalescedReply,     // the reply leaves twice in one write
    PeerClose,          // the drive closes its end instead of answering
    DeviceError,        // value: the device error code answered; the drive carries nothing out
    Silence,            // value: ms during which every request goes unanswered
    Held,               // the reply waits until ReleaseHeldReplies
};

struct FaultSetting {
    Fault kind = Fault::None;
    int value = 0;
    int count = -1; // requests it applies to; -1 for all
};

// The requests a fault applies to; every field left at its default matches all.
struct FaultMatch {
    enum class Operation {
        Any,
        Read,  // table reads
        Write, // table writes, commands and the login among them
        Page,  // page reads and writes
    };
    Operation operation = Operation::Any;
    int table = -1;        // the table number
    int index = -1;        // the record index of the parameter and panel tables, else a read's first request byte
    int selector = -1;     // a read's first request byte, whatever the table (a record index's low byte)
    int command = -1;      // a byte written to the command table
    bool flash = false;    // the boot loader's flash page requests (page kind 0x80) only
    bool bootMode = false; // requests the drive hears in its boot loader only

    bool operator==(const FaultMatch& other) const;
};

// A fault of the matching requests, once skip of them were answered.
struct FaultRule {
    FaultMatch match;
    FaultSetting fault;
    int skip = 0;
};

// Reads a fault as the command line names it:
//   KIND[=VALUE][,table=N][,index=N][,command=N][,op=read|write|page][,count=N][,skip=N]
// with the kinds lost, garbled, refuse=CODE, late=MS, silence=MS and close;
// numbers are decimal or 0x-prefixed hex. Nothing when the text is not such a fault.
std::optional<FaultRule> ParseFaultRule(const std::string& text);

} // namespace fakedrive
