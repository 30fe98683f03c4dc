// The choice, edit and LED items on a connected first-family document: what
// the operator enters goes to the fake drive on a pseudo-terminal, the item
// shows what the drive confirms, and a drive that refuses the write gets one
// error box and keeps its value. The same items on the program's simulator.
#include "src/cockpit/controlitemchoice.h"
#include "src/cockpit/controlitemedit.h"
#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemled.h"

#include "src/base/appservices.h"
#include "src/comm/dravonsimulator.h"
#include "src/documents/dravondevicedocument.h"
#include "tests/src/cockpit/valuerow_support.h"
#include "tests/src/comm/connecteddrive_support.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxled.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxvaluetable.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// These tests build real cockpit items through CreateControlItem and follow one entered value from
// the widget through the document to the drive and back. ValueRowOnADrive sets up four known
// parameters on the fake drive, and two of its tests run the same loop over kKinds. The simulator
// test has no fixture and searches the opened document for parameters that suit it. Replies arrive
// while events are being handled, so the tests wait with DeliverUntil before they compare. In both
// setups the items must be gone before the document they were created with.
constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
// The group sits above bit 16 and the index below it: 0x20045 is group 2, index 0x45. SetUp
// creates the drive records under the bare index, so the two lists must match.
constexpr lmx::ParameterId kDrive = 0x20045;   // a number
constexpr lmx::ParameterId kMode = 0x20046;    // a choice from a value table
constexpr lmx::ParameterId kEnable = 0x20047;  // a switch
constexpr lmx::ParameterId kCounter = 0x20048; // an unsigned count
// 4000000000 is 2^11 * 1953125. The odd factor fits the 24-bit mantissa of a float, so the count
// survives the trip through a float record exactly. A count that needs more bits would come back
// rounded.
constexpr uint32_t kLargeCount = 4000000000u;  // above the signed range
constexpr lmx::ParameterId kRemoteOnOff = 0xD005E;
constexpr uint8_t kRefused = 33;

wxString ModeTable()
{
    const wxString separator(lmx::ValueTable::kItemSeparator);
    return wxT("0:off") + separator + wxT("1:on") + separator + wxT("2:auto");
}

// A column of items in a frame of its own.
class ItemColumn {
public:
    explicit ItemColumn(const wxString& title)
    {
        // The frame owns the panel, and the panel owns the sizer and the items, so destroying the
        // frame is enough to release them all.
        m_frame = new wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(420, 200));
        m_panel = new wxPanel(m_frame);
        m_column = new wxBoxSizer(wxVERTICAL);
        m_panel->SetSizer(m_column);
        m_frame->Show();
    }
    ~ItemColumn()
    {
        // Destroy() only queues a top-level window for deletion. Settling afterwards lets the
        // deletion happen here, before the caller takes down the document.
        m_frame->Destroy();
        lmtest::Settle();
    }

    // Returns null when the factory makes no item. Nothing is added to the column then, and the
    // tests check the pointer before they use it.
    ControlItem* Make(const wxString& key, lmx::ParameterId id, InverterDocument* document)
    {
        lmx::PropertyMap attributes;
        attributes.Set(wxT("paramobjid"), lm::Variant(static_cast<uint32_t>(id)), kAssign);
        attributes.Set(wxT("layout"), lm::Variant(std::wstring(L"left")), kAssign);
        ControlItem* item = CreateControlItem(key, attributes, document, m_panel, wxID_ANY, wxDefaultPosition,
                                              wxDefaultSize, 0, wxT("ControlItem"));
        if (item)
            m_column->Add(item, 0, wxEXPAND);
        // The frame is already visible, so the panel needs a fresh layout for each item that is
        // added later.
        m_panel->Layout();
        lmtest::Settle();
        return item;
    }
    wxFrame* Frame() const { return m_frame; }

private:
    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    wxBoxSizer* m_column = nullptr;
};

// How the operator changes one kind of item, and the value the drive then holds.
struct Kind {
    const wchar_t* key;
    lmx::ParameterId id;
    // Each function casts its item statically, without a check, so "key" has to name the item
    // class that the cast expects.
    std::function<void(ControlItem*)> enter;
    float written;
};

const Kind kKinds[] = {
    {L"EditwithLabel", kDrive,
     [](ControlItem* item) { valuerowtest::TypeAndEnter(static_cast<ControlItemWithEdit*>(item)->GetField(), wxT("42")); },
     42.0f},
    {L"ChoiceWithLabel", kMode,
     [](ControlItem* item) { valuerowtest::Pick(static_cast<ControlItemWithChoice*>(item)->GetChoice(), 2); }, 2.0f},
    {L"ItemWithLed", kEnable,
     [](ControlItem* item) { valuerowtest::Click(static_cast<ControlItemWithLed*>(item)->GetButton()); }, 1.0f},
};

// The document and the fake drive come from the harness base, so they outlive the members declared
// here.
class ValueRowOnADrive : public testing::Test, public zsptest::ConnectedDriveHarness {
protected:
    void SetUp() override
    {
        // The second and third number of an entry are its limits. Mode runs from 0 to 2, which
        // covers the three entries of ModeTable, and Counter runs up to 4294967295, the largest
        // 32-bit unsigned value.
        ConnectDocument({{zsptest::MakeParameter(0x45, "Drive", 5.0f)},
                         {zsptest::MakeParameter(0x46, "Mode", 1.0f), 0.0, 2.0},
                         {zsptest::MakeParameter(0x47, "Enable", 0.0f), 0.0, 1.0},
                         {zsptest::MakeParameter(0x48, "Counter", static_cast<float>(kLargeCount)), 0.0,
                          4294967295.0}});
        // A fatal assertion inside a helper only leaves that helper. Without this check SetUp
        // would go on with a document that is not connected.
        ASSERT_FALSE(HasFatalFailure());
        Set(kMode, lmx::kKeyValueTable, lm::Variant(ModeTable().ToStdWstring()));
        // The value types the program's parameter templates give a switch and a count.
        Retype(kEnable, lmx::kKeyValue, lm::Variant(false));
        // The unsigned type has to be in place before an item is made: the counter test expects
        // the edit item to report the Unsigned field kind.
        Retype(kCounter, lmx::kKeyValue, lm::Variant(kLargeCount));
        m_column = std::make_unique<ItemColumn>(wxT("value rows on a drive"));
    }
    void TearDown() override
    {
        // The items were given a plain pointer to the document, so they go first and the
        // connection is closed after them.
        m_column.reset();
        DisconnectDocument();
    }

    void Set(lmx::ParameterId id, const wxString& key, const lm::Variant& value)
    {
        m_document->GetParameterVector()->SetProperty(id, key, value, kAssign, nullptr);
    }
    // Replaces the property with one of the value's type.
    void Retype(lmx::ParameterId id, const wxString& key, const lm::Variant& value)
    {
        // With the old property removed, the AssignOrCreate in Set() has to create a new one and
        // cannot assign to a value of the earlier type.
        m_document->GetParameterVector()->SetProperty(id, key, lm::Variant(), lmx::PropertyMap::SetMode::Remove,
                                                     nullptr);
        Set(id, key, value);
    }
    ControlItem* Make(const wchar_t* key, lmx::ParameterId id) { return m_column->Make(key, id, m_document.get()); }

    lmtest::MessageRecorder m_messages;
    std::unique_ptr<ItemColumn> m_column;
};

TEST_F(ValueRowOnADrive, WhatTheOperatorEntersReachesTheDriveAndTheItemShowsIt)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(wxString(kind.key));
        ControlItem* item = Make(kind.key, kind.id);
        ASSERT_NE(item, nullptr);
        // Clearing the log in each round keeps the writes of the previous kind out of this round's
        // checks.
        m_drive.ClearLog();
        kind.enter(item);
        ASSERT_TRUE(lmtest::DeliverUntil([&] { return DriveValue() == kind.written; })) << DriveValue();
        // The record carries only the index, without the group: 0x20046 & 0x3FF gives 0x46.
        EXPECT_EQ(DriveRecord().GetIndex(), kind.id & 0x3FF);
        // The drive's reply clears the modified mark; the item shows the stored value.
        ASSERT_TRUE(lmtest::DeliverUntil([&] { return !m_document->IsPropertyModified(kind.id, lmx::kKeyValue); }));
        EXPECT_DOUBLE_EQ(m_document->GetPropertyDouble(kind.id, lmx::kKeyValue, -1.0), kind.written);
        lm::Variant shown;
        item->GetControlValue(shown);
        EXPECT_DOUBLE_EQ(shown.GetDouble(-1.0), kind.written);
        EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    }
    lmtest::SaveScreenshot(m_column->Frame(), wxT("controlitem_valuerows_written_to_drive"));
}

TEST_F(ValueRowOnADrive, ADriveThatRefusesTheWriteGivesOneBoxAndKeepsItsValue)
{
    m_drive.SetTableWriteError(kParameterTable, kRefused);
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(wxString(kind.key));
        ControlItem* item = Make(kind.key, kind.id);
        ASSERT_NE(item, nullptr);
        // The snapshot is taken after the item exists and before anything is entered, so the
        // comparison below covers just the refused entry.
        const fakedrive::Bytes before = m_drive.Table(kParameterTable);
        // The count has to start at zero for each kind, otherwise the box of the previous kind
        // would end the wait at once.
        m_messages.Clear();
        kind.enter(item);
        ASSERT_TRUE(lmtest::DeliverUntil([&] { return m_messages.Count() > 0; }));
        // The wait ends with the first box. Settling gives a second one the chance to appear, so
        // that the count of exactly one means something.
        lmtest::Settle();
        EXPECT_EQ(m_messages.Count(), 1u) << m_messages.LastMessage();
        EXPECT_TRUE(m_messages.LastMessage().StartsWith(wxT("E215"))) << m_messages.LastMessage();
        EXPECT_EQ(m_drive.Table(kParameterTable), before);
    }
}

TEST_F(ValueRowOnADrive, ConfirmingTheUnchangedChoiceWritesItAgain)
{
    auto* item = dynamic_cast<ControlItemWithChoice*>(Make(L"ChoiceWithLabel", kMode));
    ASSERT_NE(item, nullptr);
    m_drive.ClearLog();
    // The drive already holds 1, so neither pick changes the value. The log is not cleared between
    // the rounds, so the number of records must grow from 1 to 2.
    for (size_t confirmations = 1; confirmations <= 2; ++confirmations) {
        valuerowtest::Pick(item->GetChoice(), 1);
        ASSERT_TRUE(lmtest::DeliverUntil([&] { return WrittenRecords().size() == confirmations; }));
    }
    for (const ZSP::ParameterRecord& record : WrittenRecords()) {
        EXPECT_EQ(record.GetIndex(), 0x46u);
        EXPECT_EQ(record.GetFloat(ZSP::RecordBase::kValue), 1.0f);
    }
}

TEST_F(ValueRowOnADrive, AnUnsignedCountAboveTheSignedRangeGoesToTheDriveUnchanged)
{
    auto* item = dynamic_cast<ControlItemWithEdit*>(Make(L"EditwithLabel", kCounter));
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->GetFieldKind(), ControlItemWithEdit::FieldKind::Unsigned);
    EXPECT_TRUE(item->GetField()->GetLabel().StartsWith(wxT("4000000000"))) << item->GetField()->GetLabel();
    m_drive.ClearLog();
    // The text typed equals the value already shown. The test therefore also needs an unchanged
    // number to be written when it is confirmed.
    valuerowtest::TypeAndEnter(item->GetField(), wxT("4000000000"));
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return !WrittenRecords().empty(); }));
    const ZSP::ParameterRecord written = WrittenRecords().front();
    EXPECT_EQ(written.GetIndex(), 0x48u);
    // The float is widened to double before the comparison, which loses nothing and shows whether
    // the record holds exactly 4000000000.
    EXPECT_EQ(static_cast<double>(written.GetFloat(ZSP::RecordBase::kValue)), 4000000000.0);
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return !m_document->IsPropertyModified(kCounter, lmx::kKeyValue); }));
    // The value is read back as unsigned, because 4000000000 is above 2147483647, the signed
    // 32-bit maximum.
    EXPECT_EQ(m_document->GetPropertyULong(kCounter, lmx::kKeyValue, 0), kLargeCount);
    EXPECT_TRUE(item->GetField()->GetLabel().StartsWith(wxT("4000000000"))) << item->GetField()->GetLabel();
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// ---- The program's simulator

// The program's own first-family document on the shipped simulator file.
class SimulatedDrive : public DravonDeviceDocument {
public:
    using InverterDocument::SetConnectionState;
};

// The first writable parameter of group 2 that the test of a kind can use.
lmx::ParameterId FindParameter(InverterDocument& document, const std::function<bool(lmx::ParameterId)>& suits)
{
    lmx::ParameterIdList ids;
    document.GetParameterVector()->CollectIds(ids, nullptr);
    // The conditions are checked from left to right, so "suits" is asked only about writable
    // parameters of group 2.
    for (lmx::ParameterId id : ids)
        if ((id >> 16) == 2 && document.IsParameterWritable(id) && suits(id))
            return id;
    // Zero means that nothing suited. Each caller asserts against it before it makes an item.
    return 0;
}

TEST(ValueRowOnTheSimulator, AChoiceANumberAndASwitchAreConfirmedByTheSimulatedDrive)
{
    lmtest::MessageRecorder messages;
    SetAccessLevel(5);
    SimulatedDrive document;
    ASSERT_TRUE(document.OnOpenDocument(lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv")));
    // Opening the file does not yet mean being connected, so the search for parameters waits for
    // the connection.
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return document.IsConnected(); }));
    // Declared after the document, so it is destroyed before it, also when an assertion ends the
    // test early.
    ItemColumn column(wxT("value rows on the simulator"));

    // A choice of at least two entries within the limits: another entry is written.
    const auto entries = [&](lmx::ParameterId id) {
        lmx::ValueTable table(document.GetPropertyText(id, lmx::kKeyValueTable, wxString()));
        // A limit that is missing is read as 0.
        table.Limit(static_cast<int32_t>(document.GetPropertyDouble(id, wxT("limit_lo"), 0)),
                    static_cast<int32_t>(document.GetPropertyDouble(id, wxT("limit_hi"), 0)));
        return table;
    };
    const lmx::ParameterId choiceId = FindParameter(document, [&](lmx::ParameterId id) {
        return document.HasProperty(id, lmx::kKeyValueTable) && entries(id).GetCount() >= 2;
    });
    ASSERT_NE(choiceId, 0u);
    auto* choice = dynamic_cast<ControlItemWithChoice*>(column.Make(wxT("ChoiceWithLabel"), choiceId, &document));
    ASSERT_NE(choice, nullptr);
    const lmx::ValueTable table = entries(choiceId);
    // At least two entries are left, so index 1 is valid. If the item shows entry 0, entry 1 is
    // picked; otherwise entry 0 is. With distinct values the pick is a real change.
    const int32_t other =
        table.GetValue(0) == choice->GetChoice()->GetValue() ? table.GetValue(1) : table.GetValue(0);
    valuerowtest::Pick(choice->GetChoice(), other);
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return !document.IsPropertyModified(choiceId, lmx::kKeyValue); }));
    EXPECT_EQ(document.GetPropertyLong(choiceId, lmx::kKeyValue, -1), other);
    EXPECT_EQ(choice->GetChoice()->GetValue(), other);

    // A plain number between its limits.
    const lmx::ParameterId numberId = FindParameter(document, [&](lmx::ParameterId id) {
        // The defaults decide what a missing property means: no lower limit passes (1 <= 1), no
        // upper limit fails (0 >= 1), and no value fails (1 != 1). A parameter from 0 to 10
        // holding 5 is accepted, one from 2 to 10 is not. A current value of 1 is ruled out so
        // that typing 1 changes something.
        return !document.HasProperty(id, lmx::kKeyValueTable) &&
               document.HasPropertyType(id, lmx::kKeyValue, lm::Variant::kDouble) &&
               document.GetPropertyText(id, lmx::kKeyUnit, wxString()) != wxT("ipv4") &&
               document.GetPropertyDouble(id, wxT("limit_lo"), 1) <= 1 &&
               document.GetPropertyDouble(id, wxT("limit_hi"), 0) >= 1 &&
               document.GetPropertyDouble(id, lmx::kKeyValue, 1) != 1;
    });
    ASSERT_NE(numberId, 0u);
    auto* edit = dynamic_cast<ControlItemWithEdit*>(column.Make(wxT("EditwithLabel"), numberId, &document));
    ASSERT_NE(edit, nullptr);
    valuerowtest::TypeAndEnter(edit->GetField(), wxT("1"));
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return !document.IsPropertyModified(numberId, lmx::kKeyValue); }));
    EXPECT_DOUBLE_EQ(document.GetPropertyDouble(numberId, lmx::kKeyValue, 0), 1.0);
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();

    // The remote on/off switch: once manual control is taken (the warning
    // answered with Continue) and the drive confirmed it, the LED's button
    // switches the simulated drive.
    DravonSimulator& simulator = DravonSimulator::GetInstance();
    // The pointer serves as a scope guard: its deleter resets the simulator and does not delete
    // it, since the instance is shared by the whole process. It also runs when an assertion leaves
    // the test early, and before the column and the document are destroyed.
    const std::unique_ptr<DravonSimulator, void (*)(DravonSimulator*)> stopper(&simulator, [](DravonSimulator* s) {
        s->SetRunning(false);
        s->SetManualOverride(false);
    });
    // This id belongs to group 0xD, so FindParameter, which looks only at group 2, could not have
    // returned it.
    auto* led = dynamic_cast<ControlItemWithLed*>(column.Make(wxT("ItemWithLed"), kRemoteOnOff, &document));
    ASSERT_NE(led, nullptr);
    ASSERT_NE(led->GetManualOverrideBox(), nullptr);
    ASSERT_NE(led->GetButton(), nullptr);
    lmtest::ControlWarningAnswer warning;
    // The answer has to be set before the box is ticked, because the tick is what brings up the
    // warning.
    messages.SetAnswer(InverterDocument::kControlWarningContinue);
    valuerowtest::Tick(led->GetManualOverrideBox(), true);
    // Both sides must agree before the button is used: the simulator has the override, and the
    // document has seen it confirmed.
    ASSERT_TRUE(lmtest::DeliverUntil(
        [&] { return simulator.IsManualOverride() && document.GetControl().IsConfirmed(); }));
    valuerowtest::Click(led->GetButton());
    // The run flag shows that the command arrived, and the cleared modified mark shows that the
    // reply came back. The LED is read only after both.
    ASSERT_TRUE(lmtest::DeliverUntil([&] {
        return simulator.IsRunFlagSet() && !document.IsPropertyModified(kRemoteOnOff, lmx::kKeyValue);
    }));
    EXPECT_EQ(led->GetLed()->GetState(), awxLed::kOn);
    lmtest::SaveScreenshot(column.Frame(), wxT("controlitem_valuerows_on_simulator"));
    valuerowtest::Click(led->GetButton());
    EXPECT_TRUE(lmtest::DeliverUntil([&] { return !simulator.IsRunFlagSet(); }));
    EXPECT_EQ(led->GetLed()->GetState(), awxLed::kOff);
    valuerowtest::Tick(led->GetManualOverrideBox(), false);
    SetAccessLevel(2);
}

} // namespace
