#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxspinbutton.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/tooltip.h>

#include <gtest/gtest.h>

namespace {

class CheckBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("check"));
        m_frame->SetBackgroundColour(wxColour(10, 20, 30));
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    wxFrame* m_frame = nullptr;
};

TEST_F(CheckBoxTest, InnerBoxCarriesIdLabelAndValue)
{
    auto* box = new lmx::CheckBox(m_frame, 4711, wxT("Enabled"));
    wxCheckBox* inner = box->GetInnerCheckBox();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetId(), 4711);
    EXPECT_NE(box->GetId(), 4711);
    EXPECT_EQ(inner->GetName(), wxT("check"));
    EXPECT_EQ(box->GetName(), wxT("lmxCheckBox"));
    EXPECT_EQ(box->GetBackgroundColour(), wxColour(10, 20, 30));
    EXPECT_FALSE(box->GetValue());
    box->SetValue(true);
    EXPECT_TRUE(inner->GetValue());
    EXPECT_TRUE(box->GetValue());
    EXPECT_EQ(box->GetBestSize(), inner->GetSize() + wxSize(6, 6));
}

TEST_F(CheckBoxTest, DisablingReachesOnlyTheInnerBox)
{
    auto* box = new lmx::CheckBox(m_frame, wxID_ANY, wxString());
    EXPECT_TRUE(box->Enable(false));
    EXPECT_FALSE(box->GetInnerCheckBox()->IsEnabled());
    EXPECT_TRUE(box->IsThisEnabled());
    EXPECT_TRUE(box->Enable(true));
    EXPECT_TRUE(box->GetInnerCheckBox()->IsEnabled());
}

TEST_F(CheckBoxTest, InnerToolTipSetAndRemoved)
{
    auto* box = new lmx::CheckBox(m_frame, wxID_ANY, wxT("x"));
    wxToolTip tip(wxT("Turns it on"));
    box->SetInnerToolTip(&tip);
    ASSERT_NE(box->GetInnerCheckBox()->GetToolTip(), nullptr);
    EXPECT_EQ(box->GetInnerCheckBox()->GetToolTipText(), wxT("Turns it on"));
    box->SetInnerToolTip(nullptr);
    EXPECT_EQ(box->GetInnerCheckBox()->GetToolTip(), nullptr);
}

TEST(CheckBoxDefault, WithoutInnerBox)
{
    lmx::CheckBox box;
    EXPECT_FALSE(box.GetValue());
    box.SetValue(true);
    EXPECT_FALSE(box.AcceptsFocus());
    box.SetInnerToolTip(nullptr);
}

TEST(DynamicCreation, ClassesAreKnownByName)
{
    for (const wxChar* name : {wxT("CheckBox"), wxT("SpinButton"), wxT("DragStartMonitor")}) {
        SCOPED_TRACE(name);
        wxObject* object = wxCreateDynamicObject(name);
        ASSERT_NE(object, nullptr);
        delete object;
    }
}

TEST_F(CheckBoxTest, SpinButtonKeepsToolkitRange)
{
    auto* spin = new lmx::SpinButton(m_frame, 12, wxPoint(50, 50), wxSize(20, 40));
    EXPECT_EQ(spin->GetId(), 12);
    EXPECT_EQ(spin->GetMin(), 0);
    EXPECT_EQ(spin->GetMax(), 100);
}

} // namespace
