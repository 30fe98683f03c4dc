/*
 * Checks the helper functions behind the transfer dialog without opening a window: the progress
 * percentage, the test for the awaited entry, the name shown for a value and the line written on
 * connecting. They are called directly with small tables of inputs, edge cases such as an empty
 * list included.
 */
#include "src/kit/accessparametersdialog.h"

#include "src/documents/inverterdocument.h"

#include <gtest/gtest.h>

namespace {

TEST(TransferProgress, IsThePositionAsATruncatedShareOfTheList)
{
    struct Case {
        unsigned position;
        size_t count;
        int percent;
    };
    // An empty list gives 100 at whatever position, which also avoids a division by zero.
    // Otherwise the share is cut off, not rounded: 6 of 7 is 85.7 and gives 85, and 999 of 1000
    // gives 99, so a list with entries shows 100 only when it is through.
    const Case cases[] = {
        {0, 0, 100}, {5, 0, 100}, {0, 3, 0}, {1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {1, 7, 14}, {6, 7, 85},
        {999, 1000, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " of " << c.count);
        EXPECT_EQ(transfer::ProgressPercent(c.position, c.count), c.percent);
    }
}

TEST(TransferProgress, OnlyTheEntryAtThePositionIsTheOneAwaited)
{
    const std::vector<uint32_t> ids{0x20101, 0x20005, 0xE0003};
    EXPECT_TRUE(transfer::IsCurrentId(ids, 0, 0x20101));
    // The id is in the list, but at position 1; being listed isn't enough.
    EXPECT_FALSE(transfer::IsCurrentId(ids, 0, 0x20005));
    EXPECT_TRUE(transfer::IsCurrentId(ids, 2, 0xE0003));
    // Past the end nothing is awaited any more.
    EXPECT_FALSE(transfer::IsCurrentId(ids, 3, 0xE0003));
    EXPECT_FALSE(transfer::IsCurrentId({}, 0, 0));
}

TEST(TransferSubject, NamesTheValueFromTheVectorTheTransferUses)
{
    // One entry has both a number and a label, the other exists without either property, and the
    // remaining ids asked for below aren't in the vector.
    lmx::ParameterObjectVector vector;
    vector.CreateAndSetProperty(0x20007, wxT("dravon_id"), lm::Variant(L"1.07"),
                                lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    vector.CreateAndSetProperty(0x20007, wxT("label"), lm::Variant(L"Ramp"),
                                lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    vector.Create(0x20005, nullptr);
    EXPECT_EQ(InverterDocument::GetParameterName(&vector, 0x20007), wxT("Parameter 1.07 Ramp:"));
    EXPECT_EQ(InverterDocument::GetParameterName(&vector, 0x20005), wxT("Parameter 5 ???:"));
    // The low part of the id is shown in decimal: 0x12 is 18.
    EXPECT_EQ(InverterDocument::GetParameterName(&vector, 0xE0012), wxT("MMI data 18:"));
    EXPECT_EQ(InverterDocument::GetParameterName(&vector, 0x70058), wxT("#00070058"));
    // Without a vector only the id is known.
    EXPECT_EQ(InverterDocument::GetParameterName(nullptr, 0x20005), wxT("Parameter 5 ???:"));
}

} // namespace

namespace {

// The console names where the dialog connected and the device it found, never an empty name.
TEST(TransferConsole, TheConnectedLineNamesPortAndDeviceWhereKnown)
{
    struct Case {
        const wchar_t* port;
        const wchar_t* identification;
        const wchar_t* line;
    };
    // The text before the colon is dropped when a port name follows, and a bus address in brackets
    // is kept. With nothing after the colon the whole text stands in for the name.
    const Case cases[] = {
        {L"serial.zsp:COM3[2]", L"GD 4.0", L"COM3[2]: Connected to Device GD 4.0"},
        {L"serial.zsp:COM3", L"", L"COM3: Connected"},
        {L"simulator.zsp:", L"", L"simulator.zsp: Connected"},
        {L"simulator.zsp:", L"Inverter", L"simulator.zsp: Connected to Device Inverter"},
        // A borrowed connection: no port of the dialog's own, no line.
        {L"", L"GD 4.0", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(transfer::ConnectedLine(DevicePort(wxString(c.port)), c.identification), wxString(c.line));
    }
}

} // namespace
