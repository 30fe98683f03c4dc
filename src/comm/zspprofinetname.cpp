/*
 * Reads, writes and clears a drive's PROFINET station name through page transfers. A read takes
 * the 16-byte directory first, then checks the labels it lists and joins them; an unusable entry
 * leads to the compact block, and an unusable block to the default name. A write stores the labels
 * first and the directory last, so a failed label write returns before the new directory is sent.
 * Family and firmware version decide which checks apply.
 */
#include "src/comm/zspprofinetname.h"

#include "src/comm/zspdatatypes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ZSP {

const char* const kDefaultProfinetName = "halbek-dravon";

namespace {

constexpr uint8_t kPageKind = 0;
constexpr uint32_t kDirectoryAddress = 0x1007CF0;
constexpr size_t kDirectorySize = 16;
constexpr uint32_t kCompactBlockAddress = 0x1007D20;
constexpr size_t kCompactBlockSize = 32;
constexpr size_t kCompactNameOffset = 3;
constexpr size_t kCompactNameSize = kCompactBlockSize - kCompactNameOffset;
constexpr uint16_t kAbsent = 0xFFFF;

struct LabelSlot {
    uint32_t address;
    size_t room;
};

// The slots lie back to back: 0x1007C00 + 63 is 0x1007C3F, where the second begins. A label longer
// than its room would run into the next slot.
constexpr std::array<LabelSlot, 4> kLabels = {{
    {0x1007C00, 63},
    {0x1007C3F, 55},
    {0x1007C76, 56},
    {0x1007CAE, 63},
}};
static_assert(kProfinetNameMaxLength == [] {
    size_t length = kLabels.size() - 1; // the dots
    for (const LabelSlot& label : kLabels)
        length += label.room;
    return length;
}(), "the longest name fills every label");

// Firmware of the first control-unit type before these versions keeps the
// name differently: labels without CRC, and no compact block.
constexpr int32_t kLabelCrcFirmware = 0x30058;
// Versions 0x30058 and 0x30059 lie between the two limits: their labels are checked by CRC, but a
// mismatch ends at the default name because their compact block is not used.
constexpr int32_t kCompactBlockFirmware = 0x3005A;

// Only the first control-unit family can be older, type 0xFF included; for any other type the
// answer is false whatever its version.
bool IsOlderThan(const Connection& connection, int32_t version)
{
    return ApplBoardFamily(connection.GetApplBoardType()) == static_cast<uint32_t>(ApplBoardType::GA)
        && connection.GetFirmwareVersion() < version;
}

// Copies to destination only on success, so a failed read leaves the caller's bytes alone. count
// has to fit the buffer's 250 data bytes.
int ReadPage(Connection& connection, uint32_t address, uint8_t* destination, size_t count)
{
    TransferBuffer buffer;
    buffer.SetLength(static_cast<uint8_t>(count));
    const int result = connection.ReadPage(kPageKind, address, buffer);
    if (result == 0)
        std::memcpy(destination, buffer.Data(), count);
    return result;
}

int WritePage(Connection& connection, uint32_t address, const uint8_t* bytes, size_t count)
{
    TransferBuffer buffer;
    buffer.SetData(bytes, count);
    buffer.SetLength(static_cast<uint8_t>(count));
    return connection.WritePage(kPageKind, address, buffer);
}

void SetDefaultName(ProfinetName& text)
{
    std::memset(text, 0, sizeof text);
    std::strcpy(text, kDefaultProfinetName);
}

// The compact block, when the drive keeps one that holds up.
void ReadCompactBlock(Connection& connection, ProfinetName& text)
{
    uint8_t block[kCompactBlockSize];
    if (ReadPage(connection, kCompactBlockAddress, block, sizeof block) != 0)
        return; // the name keeps what was read before
    const uint8_t length = block[2];
    // The CRC covers all 30 bytes from the length byte on, not just the name bytes in use.
    const bool valid = !IsOlderThan(connection, kCompactBlockFirmware)
                       && CheckCrc16(block + 2, kCompactBlockSize - 2, GetLE16(block)) && length >= 1
                       && length <= kCompactNameSize;
    if (!valid) {
        SetDefaultName(text);
        return;
    }
    std::memset(text, 0, sizeof text);
    std::memcpy(text, block + kCompactNameOffset, kCompactNameSize);
}

enum class LabelOutcome { Appended, Failed, Fallback, DefaultName };

// Reads one label and appends it (after a "." unless it is the first).
LabelOutcome AppendLabel(Connection& connection, const LabelSlot& slot, uint16_t length, uint16_t crc,
                         bool first, ProfinetName& text, size_t& used, int& result)
{
    uint8_t label[64] = {};
    result = ReadPage(connection, slot.address, label, length);
    if (result != 0)
        return LabelOutcome::Failed;
    // Here the CRC field is not compared with the label, only tested for 0xFFFF, which selects the
    // default name.
    if (IsOlderThan(connection, kLabelCrcFirmware)) {
        if (crc == kAbsent)
            return LabelOutcome::DefaultName;
    } else if (!CheckCrc16(label, length, crc)) {
        return LabelOutcome::Fallback;
    }
    if (!first)
        text[used++] = '.';
    std::memcpy(text + used, label, length);
    used += length;
    return LabelOutcome::Appended;
}

} // namespace

// Returns an error only when the directory or a label cannot be read; text then holds the labels
// joined so far. Ending at the compact block or the default name counts as success.
int ReadProfinetName(Connection& connection, ProfinetName& text)
{
    std::memset(text, 0, sizeof text);
    uint8_t directory[kDirectorySize];
    int result = ReadPage(connection, kDirectoryAddress, directory, sizeof directory);
    if (result != 0)
        return result;

    size_t used = 0;
    for (size_t i = 0; i < kLabels.size(); ++i) {
        const uint16_t length = GetLE16(directory + 4 * i);
        const uint16_t crc = GetLE16(directory + 4 * i + 2);
        // From the second entry on, 0xFFFF ends the name. In the first entry it exceeds the room
        // of 63 and so leads to the compact block.
        if (i > 0 && length == kAbsent)
            return 0;
        // An entry longer than its label's room cannot be trusted, and would
        // not fit the name: the compact block holds the name then.
        if (length > kLabels[i].room) {
            ReadCompactBlock(connection, text);
            return 0;
        }
        if (length == 0)
            continue;
        switch (AppendLabel(connection, kLabels[i], length, crc, i == 0, text, used, result)) {
        case LabelOutcome::Appended:
            break;
        case LabelOutcome::Failed:
            return result;
        case LabelOutcome::Fallback:
            ReadCompactBlock(connection, text);
            return 0;
        case LabelOutcome::DefaultName:
            SetDefaultName(text);
            return 0;
        }
    }
    return 0;
}

int ClearProfinetName(Connection& connection)
{
    uint8_t block[kCompactBlockSize] = {};
    block[2] = 1; // one name byte, zero: a valid empty name
    SetLE16(block, Crc16(block + 2, kCompactBlockSize - 2));
    const int result = WritePage(connection, kCompactBlockAddress, block, sizeof block);
    if (result != 0)
        return result;
    // Four zero lengths make a read skip every label and return an empty text.
    const uint8_t directory[kDirectorySize] = {};
    return WritePage(connection, kDirectoryAddress, directory, sizeof directory);
}

int WriteProfinetName(Connection& connection, const char* text)
{
    if (!text)
        text = "";
    const char* const end = text + strnlen(text, kProfinetNameSize);
    uint8_t directory[kDirectorySize];
    // Entries start as 0xFFFF, so labels that the text does not have are already marked absent.
    std::memset(directory, 0xFF, sizeof directory);

    const char* next = text;
    for (size_t i = 0; i < kLabels.size(); ++i) {
        const char* const stop = std::find(next, end, '.');
        // A label is cut to its room and the rest up to the dot is dropped: of 70 characters in
        // the first, 63 are stored and the second still starts after the dot. Text after a fourth
        // dot is not written.
        const size_t length = std::min(static_cast<size_t>(stop - next), kLabels[i].room);
        const uint8_t* label = reinterpret_cast<const uint8_t*>(next);
        next = stop == end ? end : stop + 1;

        int result = 0;
        if (length > 0) {
            SetLE16(directory + 4 * i, static_cast<uint16_t>(length));
            SetLE16(directory + 4 * i + 2, Crc16(label, length));
            result = WritePage(connection, kLabels[i].address, label, length);
        } else if (i == 0) {
            // The zero directory written by this call is replaced below by one whose first entry
            // is 0xFFFF. Where the firmware has the compact block, a later read goes there and
            // finds the empty name.
            result = ClearProfinetName(connection);
        }
        if (result != 0)
            return result;
    }
    return WritePage(connection, kDirectoryAddress, directory, sizeof directory);
}

} // namespace ZSP
