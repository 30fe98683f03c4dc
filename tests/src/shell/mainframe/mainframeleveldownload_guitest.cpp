// Device > Download of a file and Factory Settings write a file's parameters
// at the user's access level, on a fake drive that has the three motor
// ratings: what the file holds beyond that level is left out before the first
// write and named in the one list of what the download left out, and the rest
// goes in.
#include "src/base/appservices.h"
#include "src/documents/dravondevicedocument.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/comm/scriptedportdialog_support.h"
#include "tests/src/shell/batchfiles_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tests/support/tempdir.h"

#include <wx/filefn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kComPort = 24;
// A firmware no shipped file belongs to: its factory settings are the test's own.
constexpr uint16_t kMadeUpFirmware = 0x0396;

const wxChar* const kRatings[] = {wxT("Rated voltage"), wxT("Rated current"), wxT("Rated speed")};

// What a download wrote and named.
struct Outcome {
    std::vector<std::string> written;
    std::vector<const wxChar*> named;
};

class LevelDownload : public lmtest::DriveSessionTest {
protected:
    // The drive, with its motor ratings, served and ready for a connect.
    void SetUp() override
    {
        ASSERT_TRUE(StartDrive(kComPort));
        fakedrive::SetConnectTables(m_drive, kBoardTypeGDS, kMadeUpFirmware);
        lmtest::SetDriveRatings(m_drive);
    }

    // The frame's menu command, as the menu sends it.
    static void Command(MainFrame* frame, int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(command);
        lmtest::Settle();
    }

    // The ratings written to the drive since its log was cleared.
    std::vector<std::string> RatingsWritten() const
    {
        std::vector<std::string> written;
        for (const std::string& exchange : lmtest::ParameterTableExchanges(m_drive))
            if (exchange != "r")
                written.push_back(exchange);
        return written;
    }

    // What was written is what was expected, and the box naming what was left
    // out, found among the recorded messages, names exactly the expected ratings.
    void ExpectOutcome(const Outcome& expected) const
    {
        EXPECT_EQ(RatingsWritten(), expected.written);
        const auto& messages = m_messages.Messages();
        const auto leftOut = std::find_if(messages.begin(), messages.end(), [](const auto& message) {
            return message.message.StartsWith(wxT("Not written"));
        });
        if (expected.named.empty()) {
            EXPECT_TRUE(leftOut == messages.end()) << leftOut->message;
            return;
        }
        ASSERT_TRUE(leftOut != messages.end()) << m_messages.LastMessage();
        for (const wxChar* rating : kRatings) {
            const bool named =
                std::find(expected.named.begin(), expected.named.end(), wxString(rating)) != expected.named.end();
            EXPECT_EQ(leftOut->message.Contains(rating), named) << rating << " in " << leftOut->message;
        }
    }
};

// The user's level decides, not the level the file was made at.
TEST_F(LevelDownload, DeviceDownloadOfAFileNamesWhatTheUsersLevelCannotWrite)
{
    struct Case {
        const char* name;
        lmtest::RatingLevels levels;
        int userLevel;
        Outcome outcome;
    };
    const Case cases[] = {
        {"level 3 leaves the rated current out", {0, 4, 0}, 3, {{"324", "329"}, {wxT("Rated current")}}},
        {"level 4 writes it all", {0, 4, 0}, 4, {{"324", "326", "329"}, {}}},
        {"level 3 can write nothing of it",
         {4, 4, 4},
         3,
         {{}, {wxT("Rated voltage"), wxT("Rated current"), wxT("Rated speed")}}},
    };
    lmtest::TempDir dir;
    const wxString path = wxString::FromUTF8(dir.File("ratings.drv"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(lmtest::WriteRatingsDeviceFile(path, c.levels));
        SetAccessLevel(c.userLevel);
        MainFrame* frame = OpenFile(path);
        ASSERT_NE(frame, nullptr);
        lmtest::Settle();
        m_drive.ClearLog();
        m_messages.Clear();
        m_messages.SetAnswer(wxID_OK);
        zsptest::ScriptedPortDialog port(wxID_OK, wxString::Format(wxT("serial.zsp:COM%d"), kComPort));
        Command(frame, cmd::Download);
        ExpectOutcome(c.outcome);
        lmtest::CloseAllDocuments(*m_manager);
    }
}

// The firmware's defaults go in as far as the user's level may write them.
TEST_F(LevelDownload, FactorySettingsNameWhatTheUsersLevelCannotWrite)
{
    struct Case {
        const char* name;
        int userLevel;
        Outcome outcome;
    };
    const Case cases[] = {
        {"level 3 leaves the rated current out", 3, {{"324", "329"}, {wxT("Rated current")}}},
        {"level 4 writes it all", 4, {{"324", "326", "329"}, {}}},
    };
    DravonDeviceDocument* doc = OpenDrive();
    ASSERT_NE(doc, nullptr);
    auto* frame = dynamic_cast<MainFrame*>(doc->GetDocumentWindow());
    ASSERT_NE(frame, nullptr);
    const wxString defaults = doc->GetFactorySettingsFile();
    ASSERT_TRUE(defaults.EndsWith(wxT("03.96.default"))) << defaults;
    ASSERT_FALSE(wxFileExists(defaults)) << "a shipped file is never overwritten";
    ASSERT_TRUE(lmtest::WriteRatingsDeviceFile(defaults, {0, 4, 0}));
    struct RemoveDefaults {
        wxString path;
        ~RemoveDefaults() { wxRemoveFile(path); }
    } removeDefaults{defaults};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAccessLevel(c.userLevel);
        doc->Modify(false);
        m_drive.ClearLog();
        m_messages.Clear();
        // The question is answered with its first button, which resets.
        m_messages.SetAnswer(wxID_OK);
        Command(frame, cmd::FactorySettings);
        ExpectOutcome(c.outcome);
    }
    lmtest::CloseAllDocuments(*m_manager);
}

} // namespace
