// The parameter grid of a second-family drive and its self-commissioning
// start, whose 1 starts a motor measurement: a copied cell, a copied compare
// column and a dropped value never write it, while the other parameters take
// theirs and the user's own entry still reaches the drive.
#include "src/family2/solmaraparameterobjectvector.h"
#include "src/params/solmaraids.h"
#include "tests/src/paramviews/parametergrid_support.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxdragdata.h"

#include <gtest/gtest.h>

namespace {

using namespace gridtest;

constexpr lmx::ParameterId kStart = Solmara::kSelfCommissioningStandardId;
constexpr lmx::ParameterId kPreset = 0x20014;

class SecondFamilyGridDocument : public lmtest::TestFamilyDocument {
public:
    SecondFamilyGridDocument() : TestFamilyDocument(new SolmaraParameterObjectVector) {}
    bool IsSolmara() const override { return true; }
};

class ActionParameterGridTest : public testing::Test {
protected:
    void SetUp() override
    {
        wxConfigBase::Get()->DeleteGroup(wxT("/LastRun"));
        SetAccessLevel(2);
        for (const auto& [id, label, value, compare] :
             {std::tuple{kStart, L"Self-commissioning", 0.0, 1.0}, std::tuple{kPreset, L"Preset speed", 600.0, 700.0}}) {
            InverterParameterObjectVector& vector = *m_doc.GetParameterVector();
            vector.Create(id, nullptr);
            for (const Property& p :
                 {Property{L"filter_group", lm::Variant(int32_t(1))}, Property{L"group_index", lm::Variant(int32_t(id & 0xFF))},
                  Property{L"index", lm::Variant(int32_t(id & 0xFF))}, Property{L"label", Text(label)},
                  Property{L"pwl_rd", lm::Variant(int32_t(1))}, Property{L"pwl_wr", lm::Variant(int32_t(1))},
                  Property{L"limit_lo", lm::Variant(0.0)}, Property{L"limit_hi", lm::Variant(3000.0)},
                  Property{L"value", lm::Variant(value)}, Property{L"compare_value", lm::Variant(compare)}})
                vector.SetProperty(id, p.key, p.value, kAssign, nullptr);
        }
        m_doc.SetDevicePort(DevicePort(wxT("serial.axleassist:COM1[1]")));
        m_doc.answers.deviceDocument = true;
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("second-family grid"), wxDefaultPosition, wxSize(900, 400));
        m_grid = new ParameterGrid(m_frame, wxID_ANY);
        m_frame->Show();
        m_grid->InitParValue(&m_doc, -1);
    }
    void TearDown() override
    {
        m_grid->SetDocument(nullptr);
        m_frame->Destroy();
        lmtest::DeliverPostedEvents();
        SetAccessLevel(2);
    }

    size_t DeviceWritesOf(lmx::ParameterId id) const
    {
        size_t writes = 0;
        for (const auto& call : m_doc.CallsNamed("WriteParameterValue"))
            writes += call.id == id ? 1 : 0;
        return writes;
    }
    double Value(lmx::ParameterId id) const { return m_doc.GetPropertyDouble(id, wxT("value"), -1); }
    wxPoint CellCentre(lmx::ParameterId id) const
    {
        const wxRect rect = m_grid->CellToRect(m_grid->FindRow(id), m_grid->FindColumn(wxT("value")));
        return m_grid->CalcScrolledPosition(rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2));
    }

    lmtest::MessageRecorder m_messages;
    SecondFamilyGridDocument m_doc;
    wxFrame* m_frame = nullptr;
    ParameterGrid* m_grid = nullptr;
};

TEST_F(ActionParameterGridTest, CopiesAndDropsNeverWriteTheStartButTheUsersEntryDoes)
{
    // A copy of its compare value is refused and named.
    EXPECT_EQ(m_grid->CopyCell(m_grid->FindRow(kStart), wxT("compare_value"), wxT("value")),
              m_doc.GetParameterErrorText(InverterDocument::ErrorNotWritable, kStart));
    EXPECT_DOUBLE_EQ(Value(kStart), 0.0);

    // The compare column copied whole passes over it and copies the rest.
    wxCommandEvent copyAll(wxEVT_MENU, 6029);
    m_frame->ProcessWindowEvent(copyAll);
    EXPECT_DOUBLE_EQ(Value(kPreset), 700.0);
    EXPECT_DOUBLE_EQ(Value(kStart), 0.0);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();

    // A dragged value finds no place on it; dropped anyway, it is refused.
    const wxPoint start = CellCentre(kStart);
    EXPECT_EQ(m_grid->OnValueDragOver(start.x, start.y), wxDragNone);
    lmx::DataObjectValue dragged(wxString(), 1.0);
    m_grid->OnValueDrop(start.x, start.y, dragged);
    EXPECT_DOUBLE_EQ(Value(kStart), 0.0);
    EXPECT_EQ(DeviceWritesOf(kStart), 0u);
    EXPECT_EQ(DeviceWritesOf(kPreset), 1u);
    lmtest::SaveScreenshot(m_frame, wxT("action_parameter_grid"));

    // The user's own entry is the user's action: it goes to the drive.
    m_messages.Clear();
    ASSERT_TRUE(TypeAndEnter(m_grid, m_grid->FindRow(kStart), m_grid->FindColumn(wxT("value")), wxT("1")));
    EXPECT_DOUBLE_EQ(Value(kStart), 1.0);
    EXPECT_EQ(DeviceWritesOf(kStart), 1u);
}

} // namespace
