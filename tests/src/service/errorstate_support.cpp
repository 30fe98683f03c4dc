/*
 * Supplies error history to tests in two forms: 64-byte records that the fake drive serves from a
 * table, and properties set straight on a test document's parameters. GiveDriveHistory encodes its
 * entries through HistoryRecord and hands over the whole table at once. The slot, counter and
 * describing helpers all go through SetTestProperty, which creates a parameter on first use, so a
 * test can call them in any order.
 */
#include "tests/src/service/errorstate_support.h"

#include "common.wx/lmxparameterkeys.h"
#include "tools/fakedrive/fakedrive.h"

#include <cstring>
#include <map>

namespace lmtest {

namespace {

constexpr uint16_t kDriveHistoryTable = 116;
constexpr uint8_t kDriveHistorySlots = 20;
constexpr uint32_t kUnusedSlot = 0xFFFFFFFF;

// One slot of the drive's chronology as the drive sends it.
fakedrive::Bytes HistoryRecord(const DriveHistoryEntry& entry)
{
    fakedrive::Bytes record(64, 0);
    const auto put = [&record](size_t offset, uint32_t word) {
        // Least significant byte first: 3725 is 0x0E8D and goes out as 8D 0E 00 00.
        for (size_t i = 0; i < 4; ++i)
            record[offset + i] = static_cast<uint8_t>(word >> (8 * i));
    };
    uint32_t dcLinkBits = 0;
    // Copies the float's bit pattern; a plain conversion to an integer would turn 565.5 into 565.
    std::memcpy(&dcLinkBits, &entry.dcLink, sizeof dcLinkBits);
    put(0, entry.errorNumber);
    put(4, entry.timeStamp);
    put(8, entry.activeTime);
    put(24, dcLinkBits);
    put(60, 1);
    return record;
}

} // namespace

void GiveDriveHistory(fakedrive::FakeDrive& drive, const std::vector<DriveHistoryEntry>& entries)
{
    std::map<uint8_t, fakedrive::Bytes> slots;
    // Every slot gets a record: with two entries, slots 2 to 19 carry the unused number. Entries
    // past the twentieth are dropped.
    for (uint8_t slot = 0; slot < kDriveHistorySlots; ++slot)
        slots[slot] = HistoryRecord(slot < entries.size() ? entries[slot] : DriveHistoryEntry{kUnusedSlot, 0, 0, 0.0f});
    drive.SetTableRecords(kDriveHistoryTable, slots);
}

void SetTestProperty(TestFamilyDocument& doc, lmx::ParameterId id, const wxString& key, const lm::Variant& value)
{
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    if (!doc.ParameterExists(id))
        vector.Create(id, nullptr);
    vector.SetProperty(id, key, value, lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
}

void AddHistorySlot(TestFamilyDocument& doc, const HistorySlot& slot)
{
    SetTestProperty(doc, slot.id, lmx::kKeyValue, lm::Variant(slot.errorNumber));
    SetTestProperty(doc, slot.id, wxT("time_stamp"), lm::Variant(slot.timeStamp));
    SetTestProperty(doc, slot.id, wxT("drive_active"), lm::Variant(slot.activeTime));
    SetTestProperty(doc, slot.id, wxT("visible_to_customer"), lm::Variant(slot.visibleToCustomer));
}

void AddCounter(TestFamilyDocument& doc, lmx::ParameterId id, uint32_t errorNumber, uint32_t count)
{
    SetTestProperty(doc, id, lmx::kKeyValue, lm::Variant(errorNumber));
    SetTestProperty(doc, id, wxT("count"), lm::Variant(count));
}

void AddDescribingParameter(TestFamilyDocument& doc, lmx::ParameterId id, const wxString& label,
                            const wxString& unit, int32_t decimals, int32_t readLevel)
{
    SetTestProperty(doc, id, wxT("label"), lm::Variant(label.ToStdWstring()));
    SetTestProperty(doc, id, lmx::kKeyUnit, lm::Variant(unit.ToStdWstring()));
    SetTestProperty(doc, id, wxT("prec"), lm::Variant(decimals));
    SetTestProperty(doc, id, wxT("pwl_rd"), lm::Variant(readLevel));
}

void ClickButton(wxWindow* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    // Handlers run before this returns, and a disabled button gets the event too, so callers check
    // IsEnabled themselves.
    button->ProcessWindowEvent(click);
}

} // namespace lmtest
