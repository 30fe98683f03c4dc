// The question before a file is saved with values that differ between the two
// data sets: the listed parameters, its answers, and its remembered place.
#include "src/paramviews/differentparametervaluesdialog.h"

#include "src/base/appservices.h"
#include "src/comm/deviceport.h"
#include "src/paramviews/parametergrid.h"
#include "tests/src/paramviews/parametergrid_support.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

// Shows the dialog modally and leaves it the way the user would, once the
// modal loop runs; a guard ends a loop that the action did not end.
int RunModal(wxDialog& dialog, const std::function<void(wxDialog&)>& leave)
{
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (dialog.IsModal())
            dialog.EndModal(-1);
    });
    guard.StartOnce(10000);
    dialog.CallAfter([&] { leave(dialog); });
    return dialog.ShowModal();
}

void Click(wxDialog& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

class DifferentValuesTest : public testing::Test {
protected:
    void SetUp() override
    {
        wxConfigBase::Get()->DeleteGroup(wxT("/LastRun/WndDifferentParameterValuesDialog"));
        for (lmx::ParameterId id : {0x20001u, 0x20002u}) {
            m_doc.GetParameterVector()->Create(id, nullptr);
            m_doc.GetParameterVector()->SetProperty(id, wxT("label"), lm::Variant(L"Speed"), kAssign, nullptr);
            m_doc.GetParameterVector()->SetProperty(id, wxT("value"), lm::Variant(1.0), kAssign, nullptr);
            m_doc.GetParameterVector()->SetProperty(id, wxT("value_2"), lm::Variant(2.0), kAssign, nullptr);
        }
    }

    lmtest::TestFamilyDocument m_doc;
};

// Each way of leaving the dialog and the answer it gives.
TEST_F(DifferentValuesTest, SaveGoesOnAndEveryOtherWayOutCancels)
{
    struct Case {
        const char* name;
        std::function<void(wxDialog&)> leave;
        int expected;
    };
    const Case cases[] = {
        {"Save", [](wxDialog& d) { Click(d, wxID_OK); }, wxID_OK},
        {"Cancel", [](wxDialog& d) { Click(d, wxID_CANCEL); }, wxID_CANCEL},
        {"Esc", [](wxDialog& d) {
             wxKeyEvent key(wxEVT_CHAR_HOOK);
             key.m_keyCode = WXK_ESCAPE;
             key.SetEventObject(&d);
             d.GetEventHandler()->ProcessEvent(key);
         },
         wxID_CANCEL},
        {"close box", [](wxDialog& d) { d.Close(); }, wxID_CANCEL},
    };
    for (const Case& c : cases) {
        DifferentParameterValuesDialog dialog(&m_doc, {0x20002, 0x20001}, nullptr);
        EXPECT_EQ(RunModal(dialog, c.leave), c.expected) << c.name;
    }
}

TEST_F(DifferentValuesTest, ListsTheGivenParametersInTheirOrder)
{
    DifferentParameterValuesDialog dialog(&m_doc, {0x20002, 0x20001}, nullptr);
    dialog.Show();
    EXPECT_EQ(dialog.GetTitle(), wxT("Different parameter values"));
    EXPECT_EQ(static_cast<wxButton*>(dialog.FindWindow(wxID_OK))->GetLabel(), wxT("&Save"));
    EXPECT_EQ(static_cast<wxButton*>(dialog.FindWindow(wxID_CANCEL))->GetLabel(), wxT("&Cancel"));
    ParameterGrid* grid = dialog.GetGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetListMode(), ParameterGrid::IdList);
    EXPECT_EQ(grid->GetIds(), (std::vector<lmx::ParameterId>{0x20002, 0x20001}));
    EXPECT_EQ(grid->GetCellValue(0, grid->FindColumn(wxT("value_2"))), wxT("2"));
    EXPECT_FALSE(lmtest::SaveScreenshot(&dialog, wxT("differentparametervaluesdialog")).empty());
}

// A value the user types into the dialog's grid and the document refuses at
// once answers the user's own edit in the dialog that runs: its box opens
// over that dialog, where the user is (the dialog has no status line).
TEST_F(DifferentValuesTest, AValueTypedIntoItsGridAndRefusedAtOnceIsShownInABox)
{
    lmtest::MessageRecorder messages;
    for (const wchar_t* level : {L"pwl_rd", L"pwl_wr"})
        m_doc.GetParameterVector()->SetProperty(0x20001, level, lm::Variant(int32_t(1)), kAssign, nullptr);
    m_doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM7")));
    m_doc.answers.deviceDocument = true;
    m_doc.answers.writeResult = InverterDocument::ErrorOffline;
    DifferentParameterValuesDialog dialog(&m_doc, {0x20001}, nullptr);
    std::vector<wxString> boxesWhileItRan;
    RunModal(dialog, [&](wxDialog& d) {
        ParameterGrid* grid = dialog.GetGrid();
        EXPECT_TRUE(gridtest::TypeAndEnter(grid, 0, grid->FindColumn(wxT("value")), wxT("3")));
        for (const lmx::MessageBoxRequest& box : messages.Messages())
            boxesWhileItRan.push_back(box.message);
        lmtest::SaveScreenshot(&d, wxT("differentparametervaluesdialog_refused_value"));
        Click(d, wxID_CANCEL);
    });
    EXPECT_EQ(boxesWhileItRan,
              std::vector<wxString>{m_doc.GetParameterErrorText(InverterDocument::ErrorOffline, 0x20001)});
}

TEST_F(DifferentValuesTest, AnEmptyListStillAnswers)
{
    DifferentParameterValuesDialog dialog(&m_doc, {}, nullptr);
    EXPECT_EQ(dialog.GetGrid()->GetNumberRows(), 0);
    EXPECT_EQ(RunModal(dialog, [](wxDialog& d) { Click(d, wxID_OK); }), wxID_OK);
}

TEST_F(DifferentValuesTest, ReopensWithTheSizeAndPlaceItHadWhenClosed)
{
    wxRect last;
    {
        DifferentParameterValuesDialog dialog(&m_doc, {0x20001}, nullptr);
        dialog.Show();
        dialog.SetSize(120, 110, 520, 430);
        last = dialog.GetRect();
    }
    DifferentParameterValuesDialog again(&m_doc, {0x20001}, nullptr);
    EXPECT_EQ(again.GetSize(), last.GetSize());
    EXPECT_EQ(again.GetPosition(), last.GetPosition());
}

// Where no person may be asked, the message handler answers in the dialog's place.
TEST_F(DifferentValuesTest, TheMessageHandlerAnswersWhenInstalled)
{
    for (int answer : {int(wxID_OK), int(wxID_CANCEL), 0}) {
        lmtest::MessageRecorder messages(answer);
        EXPECT_EQ(ShowDifferentParameterValuesDialog(&m_doc, {0x20001}, nullptr), answer == wxID_OK ? wxID_OK : wxID_CANCEL);
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Messages()[0].caption, wxT("Different parameter values"));
        EXPECT_EQ(messages.Messages()[0].details.size(), 1u);
    }
}

} // namespace
