// Every cockpit item that writes a drive parameter, on a first-family document
// connected to the fake drive: a fraction for a whole-number parameter and a
// value beyond its limits reach nothing on the wire, give one E201 box naming
// the parameter (a field that holds the limits refuses a value beyond them as
// it is typed, so that one is never offered), and leave the item showing the
// drive's value; a good value reaches the drive exactly. The check sits in the
// document's write path, so no item can pass it by.
#include "src/cockpit/controlitemedit.h"
#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitempushbutton.h"
#include "src/cockpit/controlitemsetpoint.h"
#include "src/cockpit/controlitemtimegraph.h"
#include "src/cockpit/controlitemtimer.h"
#include "src/cockpit/graphitemsupport.h"

#include "tests/src/cockpit/graphitems_support.h"
#include "tests/src/cockpit/valuerow_support.h"
#include "tests/src/comm/connecteddrive_support.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxparameterkeys.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
// A whole-number parameter limited to 0..100; the drive holds 9.
constexpr unsigned kCountIndex = 0x45;
constexpr lmx::ParameterId kCount = 0x20000 + kCountIndex;
constexpr float kDriveCount = 9.0f;
// The value the time graph draws and averages.
constexpr lmx::ParameterId kSpeed = 0x20046;

// The whole-number parameter's record as the drive holds it.
ZSP::ParameterRecord CountRecord()
{
    ZSP::ParameterRecord record = zsptest::MakeParameter(kCountIndex, "Count", kDriveCount);
    record.SetUnit(wxT("int"));
    record.SetFloat(ZSP::RecordBase::kLimitLo, 0.0f);
    record.SetFloat(ZSP::RecordBase::kLimitHi, 100.0f);
    return record;
}

class CockpitWritersOnADrive : public testing::Test, public zsptest::ConnectedDriveHarness {
protected:
    void SetUp() override
    {
        ConnectDocument({{CountRecord(), 0.0, 100.0},
                         {zsptest::MakeParameter(0x46, "Speed", 0.0f), -1000.0, 1000.0}});
        ASSERT_FALSE(HasFatalFailure());
        // One decimal, so that the set-point field keeps a fraction as typed.
        m_document->GetParameterVector()->SetProperty(kCount, wxT("prec"), lm::Variant(int32_t{1}), kAssign,
                                                      nullptr);
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("cockpit writers on a drive"), wxDefaultPosition,
                              wxSize(520, 300));
        m_panel = new wxPanel(m_frame);
        m_column = new wxBoxSizer(wxVERTICAL);
        m_panel->SetSizer(m_column);
        m_frame->Show();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        lmtest::Settle();
        DisconnectDocument();
    }

    ControlItem* Make(const wxString& key, lmx::PropertyMap attributes)
    {
        attributes.Set(wxT("layout"), lm::Variant(std::wstring(L"left")), kAssign);
        ControlItem* item = CreateControlItem(key, attributes, m_document.get(), m_panel, wxID_ANY,
                                              wxDefaultPosition, wxDefaultSize, 0, wxT("ControlItem"));
        if (item)
            m_column->Add(item, 0, wxEXPAND);
        m_panel->Layout();
        lmtest::Settle();
        return item;
    }
    ControlItem* MakeOn(const wxString& key, lmx::ParameterId id)
    {
        lmx::PropertyMap attributes;
        attributes.Set(wxT("paramobjid"), lm::Variant(static_cast<uint32_t>(id)), kAssign);
        return Make(key, attributes);
    }

    // The values of the parameter records written to the drive since the log was cleared.
    std::vector<float> WrittenValues() const
    {
        std::vector<float> values;
        for (const ZSP::ParameterRecord& record : WrittenRecords()) {
            EXPECT_EQ(record.GetIndex(), kCountIndex);
            values.push_back(record.GetFloat(ZSP::RecordBase::kValue));
        }
        return values;
    }

    lmtest::MessageRecorder m_messages;
    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    wxBoxSizer* m_column = nullptr;
};

// One writer: how the operator (or the item itself) offers a value, and what
// the item shows of its parameter.
struct Writer {
    const wchar_t* name;
    std::function<ControlItem*()> make;
    std::function<void(ControlItem*, double)> offer;
    std::function<double(ControlItem*)> shown;
    // The item's field holds the parameter's limits: its editor refuses a value
    // beyond them as it is typed (showing the limits), so none is offered.
    bool fieldHoldsLimits;
};

struct Offer {
    const char* what;
    double value;
    bool good;
    bool beyondLimits;
};

const Offer kOffers[] = {
    {"a fraction for a whole number", 2.5, false, false},
    {"a value beyond the limits", 500.0, false, true},
    {"a good value", 42.0, true, false},
};

wxString Typed(double value)
{
    return wxString::FromCDouble(value);
}

TEST_F(CockpitWritersOnADrive, OnlyAValueTheParameterTakesReachesTheDrive)
{
    const Writer writers[] = {
        {L"edit item",
         [this] { return MakeOn(wxT("EditwithLabel"), kCount); },
         [](ControlItem* item, double value) {
             valuerowtest::TypeAndEnter(static_cast<ControlItemWithEdit*>(item)->GetField(), Typed(value));
         },
         [](ControlItem* item) {
             lm::Variant shown;
             item->GetControlValue(shown);
             return shown.GetDouble(-1);
         },
         true},
        {L"timer's time field",
         [this] { return MakeOn(wxT("Timer"), kCount); },
         [](ControlItem* item, double value) {
             valuerowtest::TypeAndEnter(static_cast<ControlItemTimer*>(item)->GetTimeField(), Typed(value));
         },
         [](ControlItem* item) { return static_cast<ControlItemTimer*>(item)->GetTime(); },
         false},
        {L"set-point item",
         [this] { return MakeOn(wxT("CtrlItemPCSetpoint"), kCount); },
         [](ControlItem* item, double value) {
             valuerowtest::TypeAndEnter(static_cast<ControlItemPCSetpoint*>(item)->GetValueText(), Typed(value));
         },
         [](ControlItem* item) { return static_cast<ControlItemPCSetpoint*>(item)->GetValueText()->GetValue(); },
         true},
        {L"time graph's mean",
         [this] {
             lmx::PropertyMap attributes;
             attributes.Set(wxT("id1"), lm::Variant(static_cast<uint32_t>(kSpeed)), kAssign);
             attributes.Set(wxT("idmean1"), lm::Variant(static_cast<uint32_t>(kCount)), kAssign);
             attributes.Set(wxT("width"), lm::Variant(int32_t{300}), kAssign);
             attributes.Set(wxT("height"), lm::Variant(int32_t{120}), kAssign);
             auto* graph = dynamic_cast<ControlItemTimeGraph*>(Make(wxT("TimeGraph"), attributes));
             if (graph != nullptr)
                 lmtest::ChoosePause(graph, graph->GetGraph());
             return graph;
         },
         [this](ControlItem* item, double value) {
             // The mean of samples of one value is that value; each sample writes it again.
             auto* graph = static_cast<ControlItemTimeGraph*>(item);
             m_document->GetParameterVector()->SetProperty(kSpeed, lmx::kKeyValue, lm::Variant(value), kAssign,
                                                           nullptr);
             graph->Sample();
             graph->Sample();
             lmtest::Settle();
         },
         [this](ControlItem*) { return m_document->GetPropertyDouble(kCount, lmx::kKeyValue, -1); },
         false},
    };
    for (const Writer& writer : writers) {
        for (const Offer& offer : kOffers) {
            SCOPED_TRACE(wxString(writer.name) + wxT(": ") + offer.what);
            ControlItem* item = writer.make();
            ASSERT_NE(item, nullptr);
            // The parameter's record as the drive holds it.
            m_drive.SetTable(kParameterTable, zsptest::RecordBytes(CountRecord()));
            m_document->GetParameterVector()->SetProperty(kCount, lmx::kKeyValue, lm::Variant(double{kDriveCount}),
                                                          kAssign, nullptr);
            m_document->GetParameterVector()->MarkPropertyUnmodified(kCount, lmx::kKeyValue);
            m_document->NotifyParameterChanged(kCount);
            lmtest::Settle();
            m_drive.ClearLog();
            m_messages.Clear();

            writer.offer(item, offer.value);
            if (offer.good) {
                ASSERT_TRUE(lmtest::DeliverUntil([&] { return !WrittenValues().empty(); }));
                ASSERT_TRUE(lmtest::DeliverUntil(
                    [&] { return !m_document->IsPropertyModified(kCount, lmx::kKeyValue); }));
                for (float written : WrittenValues())
                    EXPECT_EQ(written, static_cast<float>(offer.value));
                EXPECT_DOUBLE_EQ(writer.shown(item), offer.value);
                EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
            } else {
                lmtest::YieldUntil([] { return false; }, 200);
                EXPECT_TRUE(WrittenValues().empty());
                if (writer.fieldHoldsLimits && offer.beyondLimits) {
                    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
                } else {
                    // Said once, naming the parameter, however often the item offered it.
                    EXPECT_EQ(m_messages.Count(), 1u) << m_messages.LastMessage();
                    EXPECT_TRUE(m_messages.LastMessage().StartsWith(wxT("E201"))) << m_messages.LastMessage();
                    EXPECT_EQ(m_messages.LastMessage(),
                              m_document->GetParameterErrorText(InverterDocument::ErrorInvalidValue, kCount));
                }
                // Neither stored nor marked: the item shows the drive's value.
                EXPECT_FALSE(m_document->IsPropertyModified(kCount, lmx::kKeyValue));
                EXPECT_DOUBLE_EQ(m_document->GetPropertyDouble(kCount, lmx::kKeyValue, -1), kDriveCount);
                EXPECT_DOUBLE_EQ(writer.shown(item), kDriveCount);
            }
            item->Destroy();
            lmtest::Settle();
        }
    }
}

// The set-point field shows the parameter's decimals: a value typed with all
// of them reaches the drive as typed, never rounded to one decimal on its way.
TEST_F(CockpitWritersOnADrive, ASetpointTypedWithTheParametersDecimalsReachesTheDriveAsTyped)
{
    m_document->GetParameterVector()->SetProperty(kSpeed, wxT("prec"), lm::Variant(int32_t{2}), kAssign, nullptr);
    m_drive.SetTable(kParameterTable, zsptest::RecordBytes(zsptest::MakeParameter(0x46, "Speed", 0.0f)));
    auto* item = dynamic_cast<ControlItemPCSetpoint*>(MakeOn(wxT("CtrlItemPCSetpoint"), kSpeed));
    ASSERT_NE(item, nullptr);
    m_drive.ClearLog();
    valuerowtest::TypeAndEnter(item->GetValueText(), wxT("12.34"));
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return !WrittenRecords().empty(); }));
    for (const ZSP::ParameterRecord& record : WrittenRecords()) {
        EXPECT_EQ(record.GetIndex(), 0x46u);
        EXPECT_EQ(record.GetFloat(ZSP::RecordBase::kValue), 12.34f);
    }
    // The drive's confirmation brings the value back as its float.
    EXPECT_FLOAT_EQ(static_cast<float>(m_document->GetPropertyDouble(kSpeed, lmx::kKeyValue, -1)), 12.34f);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// A push button writes "on" (1): into a parameter whose limits leave out 1 it
// sends nothing and says why; into one that takes 1 it sends exactly that.
TEST_F(CockpitWritersOnADrive, APushButtonWritesOnOnlyWhereTheParameterTakesIt)
{
    auto* button = dynamic_cast<ControlItemPushButton*>(MakeOn(wxT("ControlItemPushButton"), kCount));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetButton(), nullptr);
    struct Case {
        double limitLo;
        bool sent;
    };
    for (const Case c : {Case{2.0, false}, Case{0.0, true}}) {
        SCOPED_TRACE(c.limitLo);
        m_document->GetParameterVector()->SetProperty(kCount, lmx::kKeyLimitLo, lm::Variant(c.limitLo), kAssign,
                                                      nullptr);
        m_drive.ClearLog();
        m_messages.Clear();
        valuerowtest::Click(button->GetButton());
        if (c.sent) {
            ASSERT_TRUE(lmtest::DeliverUntil([&] { return !WrittenValues().empty(); }));
            EXPECT_EQ(WrittenValues(), std::vector<float>{1.0f});
            EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
        } else {
            lmtest::YieldUntil([] { return false; }, 200);
            EXPECT_TRUE(WrittenValues().empty());
            EXPECT_EQ(m_messages.Count(), 1u);
            EXPECT_TRUE(m_messages.LastMessage().StartsWith(wxT("E201"))) << m_messages.LastMessage();
            EXPECT_DOUBLE_EQ(m_document->GetPropertyDouble(kCount, lmx::kKeyValue, -1), kDriveCount);
        }
    }
    lmtest::SaveScreenshot(m_frame, wxT("cockpit_writers_push_button"));
}

} // namespace
