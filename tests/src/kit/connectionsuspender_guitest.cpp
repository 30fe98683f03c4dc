/*
 * Checks how a port choice is remembered between uses: SelectPort starts its dialog at the port
 * stored for the window and stores a new one only after OK. A scripted dialog supplies the answer
 * and records how it was called, and the tests then read the setting back.
 */
#include "src/kit/connectionsuspender.h"

#include "common.wx/lmxwindowpos.h"
#include "tests/src/comm/scriptedportdialog_support.h"

#include <wx/config.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

namespace {

using namespace zsptest;

class PortChoiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxT("transfer"), wxDefaultPosition, wxDefaultSize,
                            wxDEFAULT_FRAME_STYLE, wxT("ReadParametersDialog"));
    }
    void TearDown() override
    {
        // Clears what a test stored, so that the next one begins without an earlier choice. It
        // comes before Destroy because the path is worked out from the frame.
        wxConfigBase::Get()->DeleteGroup(lmx::GetWindowConfigPath(frame));
        frame->Destroy();
    }

    wxString Stored()
    {
        wxString port;
        lmx::ReadWindowSetting(frame, wxT("FilterSelect"), port);
        return port;
    }

    wxFrame* frame = nullptr;
};

TEST_F(PortChoiceTest, TheDialogStartsAtTheLastChoiceAndOnlyOkKeepsTheNewOne)
{
    struct Case {
        const char* name;
        int ending;
        std::wstring result;
        wxString stored;
    };
    const Case cases[] = {
        {"ok", wxID_OK, L"serial.zsp:COM9", wxT("serial.zsp:COM9")},
        {"cancel", wxID_CANCEL, L"", wxT("serial.zsp:COM4")},
        {"closed", -1, L"", wxT("serial.zsp:COM4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, since the OK case leaves COM9 behind and the next would
        // otherwise start from that.
        ASSERT_TRUE(lmx::WriteWindowSetting(frame, wxT("FilterSelect"), wxString(wxT("serial.zsp:COM4"))));
        // Created before SelectPort is called, so that it is in place to answer with the given
        // ending and port.
        ScriptedPortDialog dialog(c.ending, wxT("serial.zsp:COM9"));
        ConnectionSuspender suspender(nullptr);
        EXPECT_EQ(suspender.SelectPort(frame, wxT("Title"), wxT("Message"), 1, 0), c.result);
        ASSERT_EQ(dialog.calls.size(), 1u);
        EXPECT_EQ(dialog.calls[0].parent, frame);
        EXPECT_EQ(dialog.calls[0].startPort, wxT("serial.zsp:COM4"));
        // Read from the settings and not from the returned text: after cancelling or closing, the
        // result is empty but the earlier COM4 must still be stored.
        EXPECT_EQ(Stored(), c.stored);
    }
}

TEST_F(PortChoiceTest, WithoutAnEarlierChoiceTheDialogStartsEmpty)
{
    ScriptedPortDialog dialog(wxID_OK, wxT("tcp.zsp:?192.168.0.10"));
    ConnectionSuspender suspender(nullptr);
    EXPECT_EQ(suspender.SelectPort(frame, wxT("Title"), wxT("Message"), 0, 0), L"tcp.zsp:?192.168.0.10");
    ASSERT_EQ(dialog.calls.size(), 1u);
    EXPECT_EQ(dialog.calls[0].startPort, wxString());
    EXPECT_EQ(Stored(), wxT("tcp.zsp:?192.168.0.10"));
}

} // namespace
