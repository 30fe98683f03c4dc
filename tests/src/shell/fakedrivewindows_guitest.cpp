// The fake drive as the README offers it for trying the program by hand: the
// program opens it on its COM alias, the user goes through the task bar with
// the mouse, and the windows show what the drive holds.
#include "src/base/appservices.h"
#include "src/documents/dravondevicedocument.h"
#include "src/kit/mainpanel.h"
#include "src/shell/appsession.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/shell/batchfiles_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/src/paramviews/parametergrid_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"
#include "tests/support/modaldriver.h"
#include "tests/support/xevents.h"
#include "tools/fakedrive/drivetables.h"
#include "tests/src/comm/scriptedportdialog_support.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/support/parameterlisttree.h"
#include "tests/support/closedocuments.h"
#include "tests/support/tempdir.h"

#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxstatusbar.h"
#include "src/documents/dravonfileformat.h"
#include "src/params/dravonparameterobjectvector.h"
#include "tests/src/comm/dravonthreadtest_support.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using lmtest::Settle;

constexpr int kComPort = 7;

// The first shown window under the root whose label is the text.
wxWindow* FindLabelled(wxWindow* root, const wxString& label)
{
    for (wxWindow* child : root->GetChildren()) {
        if (!child->IsShownOnScreen())
            continue;
        if (child->GetLabel() == label)
            return child;
        if (wxWindow* found = FindLabelled(child, label))
            return found;
    }
    return nullptr;
}

void ClickOn(wxWindow* window)
{
    wxUIActionSimulator mouse;
    const wxRect rect = window->GetScreenRect();
    mouse.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
    lmtest::DispatchXEvents();
    mouse.MouseClick();
    lmtest::DispatchXEvents();
}

class FakeDriveWindows : public lmtest::DriveSessionTest {};

// The drive opens ready on its cockpit with the motor's ratings; its
// parameter groups carry the device texts' names; the task bar offers what a
// drive of its kind has, and the Parameter button shows its parameters.
TEST_F(FakeDriveWindows, TheWindowsShowWhatTheDriveHolds)
{
    DravonDeviceDocument* doc = OpenCompleteDrive(kComPort);
    ASSERT_NE(doc, nullptr) << m_messages.LastMessage();
    auto* frame = dynamic_cast<MainFrame*>(doc->GetDocumentWindow());
    ASSERT_NE(frame, nullptr);
    frame->Raise();
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(frame->GetStatusBar());
    ASSERT_NE(statusBar, nullptr);
    wxTextCtrl* state = nullptr;
    // The one-second timer reads the state word.
    ASSERT_TRUE(lmtest::DispatchXEventsUntil(
        [&] {
            state = statusBar->GetTextCtrl(field::DeviceState);
            return state != nullptr && state->GetValue() == wxT("Ready");
        },
        400))
        << (state ? state->GetValue() : wxString(wxT("no state field")));
    EXPECT_EQ(frame->GetCurrentPageName(), wxT("Schematic"));
    // The cockpit's table of ratings has the drive's values to show.
    const struct {
        lmx::ParameterId id;
        double value;
        const wchar_t* name;
        const wchar_t* number;
    } held[] = {{0x20014, 9.0, L"Speed", L" 1.001"},
                      {0x20144, 400.0, L"Rated voltage", L"33.001"},
                      {0x20146, 2.5, L"Rated current", L"33.002"},
                      {0x20149, 1450.0, L"Rated speed", L"33.003"}};
    for (const auto& parameter : held) {
        SCOPED_TRACE(parameter.name);
        InverterParameterObjectVector* vector = doc->GetParameterVector();
        EXPECT_DOUBLE_EQ(vector->GetPropertyDouble(parameter.id, wxT("value"), -1.0), parameter.value);
        EXPECT_EQ(vector->GetPropertyText(parameter.id, wxT("label"), wxString()), parameter.name);
        EXPECT_EQ(vector->GetPropertyText(parameter.id, wxT("dravon_id"), wxString()), parameter.number);
    }
    lmtest::SaveScreenshot(frame, wxT("fakedrive_cockpit"));

    for (unsigned group : doc->GetFilterGroups(false))
        EXPECT_FALSE(doc->GetFilterGroupName(static_cast<int>(group)).StartsWith(wxT("group "))) << group;
    EXPECT_EQ(doc->GetFilterGroupName(1), wxT("Basic settings"));
    EXPECT_EQ(doc->GetFilterGroupName(33), wxT("Motor data"));

    for (const wxChar* offered : {wxT("Cockpit"), wxT("Parameter"), wxT("Control")})
        EXPECT_NE(FindLabelled(frame, offered), nullptr) << offered;
    wxWindow* parameters = FindLabelled(frame, wxT("Parameter"));
    ASSERT_NE(parameters, nullptr);
    ClickOn(parameters);
    wxWindow* all = nullptr;
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([&] { return (all = FindLabelled(frame, wxT("All Parameters"))); }));
    EXPECT_NE(FindLabelled(frame, wxT("Basic settings")), nullptr);
    ClickOn(all);
    EXPECT_TRUE(lmtest::DispatchXEventsUntil([frame] { return frame->GetCurrentPageName() != wxT("Schematic"); }))
        << frame->GetCurrentPageName();
    lmtest::SaveScreenshot(frame, wxT("fakedrive_parameter"));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();

    // A drive of its kind offers its lookup table and its own oscilloscope;
    // the fake drive holds neither, so both pages open empty, without a message.
    const struct {
        const wchar_t* button;
        const wchar_t* page;
    } pages[] = {{L"Lookup Table", L"LUT"}, {L"Oscilloscope", L"Scope"}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.button);
        wxWindow* button = FindLabelled(frame, page.button);
        ASSERT_NE(button, nullptr);
        ClickOn(button);
        EXPECT_TRUE(lmtest::DispatchXEventsUntil([&] { return frame->GetCurrentPageName() == page.page; }))
            << frame->GetCurrentPageName();
        lmtest::SaveScreenshot(frame, wxString(wxT("fakedrive_")) + page.page);
    }
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// The first parameter grid under the root.
ParameterGrid* FindGrid(wxWindow* root)
{
    for (wxWindow* child : root->GetChildren()) {
        if (auto* grid = dynamic_cast<ParameterGrid*>(child))
            return grid;
        if (ParameterGrid* found = FindGrid(child))
            return found;
    }
    return nullptr;
}

// The drive's parameters come with their units and limits: the user changes
// "Speed" in the parameter grid within 0..400 Hz, and a value above is refused
// by the editor before anything reaches the drive.
TEST_F(FakeDriveWindows, TheSpeedIsChangedInTheGridWithinItsLimits)
{
    DravonDeviceDocument* doc = OpenCompleteDrive(kComPort);
    ASSERT_NE(doc, nullptr) << m_messages.LastMessage();
    auto* frame = dynamic_cast<MainFrame*>(doc->GetDocumentWindow());
    ASSERT_NE(frame, nullptr);
    frame->Raise();
    EXPECT_EQ(doc->GetPropertyText(0x20014, wxT("unit"), wxString()), wxT("Hz"));
    EXPECT_EQ(doc->GetPropertyText(0x20149, wxT("unit"), wxString()), wxT("rpm"));
    wxWindow* parameters = FindLabelled(frame, wxT("Parameter"));
    ASSERT_NE(parameters, nullptr);
    ClickOn(parameters);
    wxWindow* all = nullptr;
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([&] { return (all = FindLabelled(frame, wxT("All Parameters"))); }));
    ClickOn(all);
    ParameterGrid* grid = nullptr;
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([&] { return (grid = FindGrid(frame)) && grid->FindRow(0x20014) >= 0; }));
    const int row = grid->FindRow(0x20014);
    const int col = grid->FindColumn(wxT("value"));
    ASSERT_GE(col, 0);

    struct Case {
        const wxChar* typed;
        std::optional<float> written; // none: refused
    };
    const Case cases[] = {{wxT("20"), 20.0f}, {wxT("500"), std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString(c.typed).ToStdString());
        m_drive.ClearLog();
        ASSERT_TRUE(gridtest::TypeAndEnter(grid, row, col, c.typed));
        if (c.written) {
            EXPECT_TRUE(lmtest::DeliverUntil([&] { return zsptest::WrittenValue(m_drive, 20) == c.written; }));
            EXPECT_TRUE(lmtest::DeliverUntil([&] { return grid->GetCellValue(row, col).StartsWith(wxT("20")); }))
                << grid->GetCellValue(row, col);
            continue;
        }
        // The editor stays open on the refused value, saying why; the user gives up.
        auto* editor = dynamic_cast<lmx::GridCellPopupEditor*>(grid->GetCellEditor(row, col));
        ASSERT_NE(editor, nullptr);
        auto* popup = wxDynamicCast(editor->GetOpenPopup(), lmx::TextEditWithUnitPopupWindow);
        editor->DecRef();
        ASSERT_NE(popup, nullptr);
        lmtest::SaveScreenshot(frame, wxT("fakedrive_speed_above_its_limit"));
        wxKeyEvent escape(wxEVT_KEY_DOWN);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(popup->GetTextCtrl());
        popup->GetTextCtrl()->ProcessWindowEvent(escape);
        Settle();
        // The editor refused it at once: nothing was queued for the drive.
        EXPECT_FALSE(zsptest::WrittenValue(m_drive, 20).has_value());
        EXPECT_DOUBLE_EQ(doc->GetPropertyDouble(0x20014, wxT("value"), 0.0), 20.0);
    }
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// Opens the file as a document and downloads it with Device > Download data
// onto the fake drive's port, chosen in the port dialog; returns its frame.
MainFrame* DownloadFileDocument(wxDocManager& manager, AppSession& session, fakedrive::FakeDrive& drive,
                                const std::string& path)
{
    session.OpenFileArguments(wxArrayString(1, wxString::FromUTF8(path)));
    if (manager.GetDocumentsVector().size() != 1u)
        return nullptr;
    auto* doc = dynamic_cast<InverterDocument*>(manager.GetDocumentsVector().front());
    auto* frame = doc != nullptr ? dynamic_cast<MainFrame*>(doc->GetDocumentWindow()) : nullptr;
    if (frame == nullptr || doc->HasDevicePort())
        return nullptr;
    frame->Raise();
    Settle();
    drive.ClearLog();
    zsptest::ScriptedPortDialog port(wxID_OK, wxString::Format(wxT("serial.zsp:COM%d"), kComPort));
    wxCommandEvent download(wxEVT_MENU, cmd::Download);
    download.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(download);
    Settle();
    return port.calls.size() == 1u ? frame : nullptr;
}

// Device > Download data of a file document, on the port the user chooses: the
// drive's own records of what the file writes are read first, and a value
// beyond the drive's own limit as the drive compares it, in its float word
// (the file's own limits let it through), written after good ones, writes
// nothing and is named; a good file is written in its order after the reads.
// A lost or garbled reply to a read is asked again; a read that keeps failing
// refuses the download.
TEST_F(FakeDriveWindows, AFilesDownloadIsCheckedAgainstTheDrivesOwnLimits)
{
    using fakedrive::Fault;
    ASSERT_TRUE(m_drive.StartPty(kComPort));
    m_drive.AddBusAddress({});
    fakedrive::SetCompleteDrive(m_drive);
    m_messages.SetAnswer(wxID_ABORT);

    // The reads come first; then the file's values go as they always went, in
    // its order, each write merging with the record the drive holds.
    const std::vector<std::string> writes = {"r", "324", "r", "326", "r", "329"};
    struct Case {
        const char* name;
        double ratedSpeed;
        float driveLimit;
        fakedrive::FaultSetting readFault; // of the replies to the rated speed's read
        unsigned reads;                    // before the first write, or before the refusal
        const wchar_t* named;              // null: written
    };
    const Case cases[] = {
        {"beyond the drive's own limit", 1450.0, 1000.0f, {}, 3, L"E201"},
        {"within it", 900.0, 1000.0f, {}, 3, nullptr},
        {"beyond it, its read's reply lost once", 1450.0, 1000.0f, {Fault::NoReply, 0, 1}, 4, L"E201"},
        {"within it, its read's reply garbled once", 900.0, 1000.0f, {Fault::BadChecksum, 0, 1}, 4, nullptr},
        {"its read never answered", 900.0, 1000.0f, {Fault::NoReply, 0, -1}, 6, L"E214"},
        {"one float step past the drive's float limit", 1450.0, 1449.99988f, {}, 3, L"E201"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.Clear();
        lmtest::SetDriveRatings(m_drive, c.driveLimit);
        m_drive.SetRecordReadFault(lmtest::kParameterTable, lmtest::kRatedSpeedSelector, c.readFault);
        lmtest::TempDir dir;
        const std::string path = dir.File("ratings.drvdownload");
        ASSERT_TRUE(lmtest::WriteRatingsFile(path, c.ratedSpeed));
        MainFrame* frame = DownloadFileDocument(*m_manager, *m_session, m_drive, path);
        ASSERT_NE(frame, nullptr) << m_messages.LastMessage();

        std::vector<std::string> exchanges = lmtest::ParameterTableExchanges(m_drive);
        std::vector<std::string> expected(c.reads, "r");
        if (c.named != nullptr) {
            EXPECT_EQ(exchanges, expected);
            ASSERT_EQ(m_messages.Count(), 1u) << m_messages.LastMessage();
            EXPECT_TRUE(m_messages.LastMessage().Contains(c.named)) << m_messages.LastMessage();
            EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("33.003"))) << m_messages.LastMessage();
            // The file stays the frame's document, a file.
            auto* doc = dynamic_cast<InverterDocument*>(frame->GetDocument());
            ASSERT_NE(doc, nullptr);
            EXPECT_FALSE(doc->HasDevicePort());
            if (&c == &cases[0])
                lmtest::SaveScreenshot(frame, wxT("fakedrive_download_refused"));
        } else {
            // The drive document that takes over reads the drive afterwards.
            const auto last = std::find(exchanges.begin(), exchanges.end(), "329");
            exchanges.erase(last == exchanges.end() ? last : last + 1, exchanges.end());
            expected.insert(expected.end(), writes.begin(), writes.end());
            EXPECT_EQ(exchanges, expected);
            EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
        }
        lmtest::CloseAllDocuments(*m_manager);
        Settle();
    }
}

// Device > Download data of a file that names a parameter the drive does not
// have writes nothing and names it (E202); one with operating-panel entries,
// which the default level's write kind cannot write, leaves them out before
// the first write, names them in a box and writes the parameters.
TEST_F(FakeDriveWindows, AFilesDownloadRefusesWhatTheDriveLacksAndLeavesOutWhatItsLevelCannotWrite)
{
    ASSERT_TRUE(m_drive.StartPty(kComPort));
    m_drive.AddBusAddress({});
    fakedrive::SetCompleteDrive(m_drive);
    lmtest::SetPanelEntries(m_drive);
    m_messages.SetAnswer(wxID_OK);
    struct Case {
        const char* name;
        bool panelEntries;  // else parameter 21, which the drive lacks
        std::vector<std::string> exchanges;
        std::vector<const wchar_t*> named;
    };
    const Case cases[] = {
        {"a parameter the drive lacks", false, {"r", "r"}, {L"E202"}},
        {"panel entries at the default level", true, {"r", "r", "20"}, {L"MMI data 0:", L"MMI data 1:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.Clear();
        DravonParameterObjectVector values;
        values.ImportParameter(zsptest::MakeParameter(20, "Speed", 42.0f), nullptr);
        if (c.panelEntries) {
            for (unsigned index : {0u, 1u}) {
                ZSP::MMIRecord entry = zsptest::MakeMMI(index, "Panel");
                entry.SetAccess(0, 0, 2);
                entry.SetDword(ZSP::RecordBase::kLimitHi, 100);
                values.ImportMMIData(entry, nullptr);
            }
        } else {
            values.ImportParameter(zsptest::MakeParameter(21, "Extra", 1.0f), nullptr);
        }
        lmx::ParameterIdList ids;
        values.CollectIds(ids, nullptr);
        for (lmx::ParameterId id : ids)
            values.SetProperty(id, wxT("pwl_wr"), lm::Variant(uint32_t{0}), lmx::PropertyMap::SetMode::AssignOrCreate,
                               nullptr);
        // The file of an export at level 2, whose writes take the drive's own records.
        constexpr lmx::ParameterId kFileLevelId = 0xF0001;
        values.CreateAndSetProperty(kFileLevelId, wxT("pwl_user"), lm::Variant(int32_t{2}),
                                    lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
        lmtest::TempDir dir;
        const std::string path = dir.File("entries.drvdownload");
        lmxEncodedXMLFile file{DravonParameterUpdateFileFormat()};
        ASSERT_TRUE(lmtest::AddParameterList(file.GetDocument(), values));
        ASSERT_EQ(file.Write(wxString::FromUTF8(path)).code, lmxEncodedFile::CodeOk);
        MainFrame* frame = DownloadFileDocument(*m_manager, *m_session, m_drive, path);
        ASSERT_NE(frame, nullptr) << m_messages.LastMessage();

        std::vector<std::string> exchanges = lmtest::ParameterTableExchanges(m_drive);
        exchanges.resize(std::min(exchanges.size(), c.exchanges.size()));
        EXPECT_EQ(exchanges, c.exchanges);
        EXPECT_TRUE(lmtest::PanelEntriesWritten(m_drive).empty());
        ASSERT_EQ(m_messages.Count(), 1u) << m_messages.LastMessage();
        for (const wchar_t* named : c.named)
            EXPECT_TRUE(m_messages.LastMessage().Contains(named)) << m_messages.LastMessage();
        if (c.panelEntries)
            lmtest::SaveScreenshot(frame, wxT("fakedrive_download_panel_entries_left_out"));
        lmtest::CloseAllDocuments(*m_manager);
        Settle();
    }
}

} // namespace

namespace {

// Device > Write values of the connected drive, every value written when the
// program asks whether to write them all, and a write that fails aborted; the
// drive's parameter table exchanges, "r" for a read and the record's index for
// a write. The recorder keeps the boxes.
std::vector<std::string> WriteValuesOfTheDrive(MainFrame* frame, fakedrive::FakeDrive& drive,
                                               lmtest::MessageRecorder& messages)
{
    drive.ClearLog();
    messages.Clear();
    lmx::MessageBoxHandler recorder;
    recorder = lmx::SetMessageBoxHandler([&recorder](const lmx::MessageBoxRequest& request) {
        recorder(request);
        return (request.style & lmx::MD_YES) ? int{wxID_YES} : int{wxID_ABORT};
    });
    wxCommandEvent write(wxEVT_MENU, cmd::WriteValues);
    write.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(write);
    Settle();
    lmx::SetMessageBoxHandler(recorder);
    return lmtest::ParameterTableExchanges(drive);
}

// The drive restarts with a narrower limit of its rated speed while the link
// is lost, and the program reconnects by itself: the document's records were
// read over the earlier link, so Device > Write values reads the drive's own
// records first, as over a new link, and the rated speed it holds (1450 rpm,
// now beyond the drive's 0..1000) writes nothing and is named. Over the link
// the records were read on, the values go as they always went.
TEST_F(FakeDriveWindows, WriteValuesAfterTheLinkCameBackChecksTheDrivesRecordsAgain)
{
    DravonDeviceDocument* doc = OpenCompleteDrive(kComPort);
    ASSERT_NE(doc, nullptr) << m_messages.LastMessage();
    m_drive.SetStrict(true);
    auto* frame = dynamic_cast<MainFrame*>(doc->GetDocumentWindow());
    ASSERT_NE(frame, nullptr);

    // Each write merges with the record the drive holds, read first.
    EXPECT_EQ(WriteValuesOfTheDrive(frame, m_drive, m_messages),
              (std::vector<std::string>{"r", "20", "r", "324", "r", "326", "r", "329"}));
    EXPECT_EQ(m_messages.Count(), 1u) << m_messages.LastMessage();

    m_drive.SetFault({fakedrive::Fault::Silence, 600000, 1});
    doc->RequestValue(0x20014);
    ASSERT_TRUE(lmtest::YieldUntil([&] { return !doc->IsConnected(); }));
    ASSERT_TRUE(fakedrive::SetParameterLimits(m_drive, 329, 0.0f, 1000.0f));
    m_drive.SetFault({});
    ASSERT_TRUE(lmtest::YieldUntil([&] { return doc->IsConnected(); }, 30000));
    Settle();

    EXPECT_EQ(WriteValuesOfTheDrive(frame, m_drive, m_messages), (std::vector<std::string>{"r", "r", "r", "r"}));
    EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("E201"))) << m_messages.LastMessage();
    EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("33.003"))) << m_messages.LastMessage();
}

} // namespace

// ---- A write that ends before every value was written ----

namespace {

// The box as the program shows it, listing its lines under the message: shot,
// and closed with Esc as a user may; whether it came on screen, whether Esc
// closed it, and its width. The box is the driver's next dialog: the one
// driver of the write's dialogs drives it, so no other driver's lack of a
// step ends it before it is on screen (the Esc would then go astray to the
// windows that come next).
struct ShownBox {
    bool onScreen = false;
    bool closed = false;
    int width = 0;
};
ShownBox ShowAndShoot(const lmx::MessageBoxRequest& request, const wxString& name, lmtest::ModalDriver& driver)
{
    ShownBox shown;
    driver.Add([&](wxDialog* box) {
        shown.onScreen = lmtest::DispatchXEventsUntil([box] { return box->IsShownOnScreen(); });
        shown.width = box->GetSize().x;
        lmtest::SaveScreenshot(box, name);
        box->Raise();
        wxUIActionSimulator().Char(WXK_ESCAPE);
        shown.closed = lmtest::DispatchXEventsUntil([box] { return !box->IsModal(); });
    });
    lmx::MessageDialog box(request.parent, request.message, request.caption, request.style);
    box.AddDetails(&request.details);
    box.ShowModal();
    return shown;
}

// The records the write sent to the drive's parameter table, each once, in order.
std::vector<std::string> RecordsSent(const fakedrive::FakeDrive& drive)
{
    std::vector<std::string> sent;
    for (const std::string& exchange : lmtest::ParameterTableExchanges(drive))
        if (exchange != "r" && std::find(sent.begin(), sent.end(), exchange) == sent.end())
            sent.push_back(exchange);
    return sent;
}

// Device > Write values of every value of the connected drive ends before all
// were written: at the question about a record the drive refuses (write
// protected, or one it says it lacks), answered Abort, or by the dialog's own
// Abort while a write's reply is on its way. A box then names each value left
// unwritten and says how many of the write's; it lists them under its message,
// so that a long list stays readable, and Esc closes it.
TEST_F(FakeDriveWindows, AWriteEndedEarlyNamesEachValueItLeftUnwritten)
{
    DravonDeviceDocument* doc = OpenCompleteDrive(kComPort);
    ASSERT_NE(doc, nullptr) << m_messages.LastMessage();
    auto* frame = dynamic_cast<MainFrame*>(doc->GetDocumentWindow());
    ASSERT_NE(frame, nullptr);
    const auto refuseRatedVoltage = [](uint8_t code) {
        return [code](fakedrive::FakeDrive& drive) {
            fakedrive::FaultRule rule;
            rule.match.operation = fakedrive::FaultMatch::Operation::Write;
            rule.match.table = lmtest::kParameterTable;
            rule.match.index = 324;
            rule.fault = {fakedrive::Fault::DeviceError, code, -1};
            drive.AddFault(rule);
        };
    };
    struct Case {
        const char* name;
        std::function<void(fakedrive::FakeDrive&)> fault;
        bool abortButton; // else Abort at the question
        std::vector<std::string> sent;
        std::vector<const wchar_t*> unwritten;
        const wchar_t* count;
    };
    const Case cases[] = {
        {"the rated voltage write protected",
         [](fakedrive::FakeDrive& drive) { drive.SetWriteProtected(lmtest::kParameterTable, 324, true); }, false,
         {"20", "324"}, {L"33.001 Rated voltage", L"33.002 Rated current", L"33.003 Rated speed"}, L"3 of 4"},
        {"the rated voltage's record said to be missing", refuseRatedVoltage(0x01), false, {"20", "324"},
         {L"33.001 Rated voltage", L"33.002 Rated current", L"33.003 Rated speed"}, L"3 of 4"},
        {"the dialog's Abort while the rated current's reply is held",
         [](fakedrive::FakeDrive& drive) {
             fakedrive::FaultRule rule;
             rule.match.operation = fakedrive::FaultMatch::Operation::Write;
             rule.match.table = lmtest::kParameterTable;
             rule.match.index = 326;
             rule.fault = {fakedrive::Fault::Held, 0, 1};
             drive.AddFault(rule);
         },
         true, {"20", "324", "326"}, {L"33.003 Rated speed"}, L"1 of 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_drive.ClearFaults();
        m_drive.SetWriteProtected(lmtest::kParameterTable, 324, false);
        c.fault(m_drive);
        m_drive.ClearLog();
        std::vector<lmx::MessageBoxRequest> boxes;
        ShownBox shown;
        const bool shoot = &c == &cases[0];
        lmtest::ModalDriver driver;
        const lmx::MessageBoxHandler recorder =
            lmx::SetMessageBoxHandler([&](const lmx::MessageBoxRequest& request) -> int {
                boxes.push_back(request);
                if (request.style & lmx::MD_YES)
                    return wxID_YES;
                if (request.hasDetails && shoot)
                    shown = ShowAndShoot(request, wxT("fakedrive_write_ended_names_unwritten"), driver);
                return (request.style & lmx::MD_RETRY) ? int{wxID_ABORT} : int{wxID_OK};
            });
        if (c.abortButton) {
            driver.Add([&](wxDialog* dialog) {
                lmtest::DispatchXEventsUntil([&] { return m_drive.HeldReplies() > 0; }, 1000);
                dialog->Raise();
                wxWindow* abort = dialog->FindWindow(wxID_ABORT);
                ClickOn(abort);
                // The held reply goes only once the dialog took the click (its
                // Abort then greys): a loaded X server may hand the click on
                // later than the click's own wait, and a reply let go before
                // it would let the write run on past the record it holds.
                EXPECT_TRUE(lmtest::DispatchXEventsUntil([abort] { return !abort->IsEnabled(); }, 1000));
                m_drive.ReleaseHeldReplies();
            });
        } else {
            driver.Add([](wxDialog*) {});
        }
        wxCommandEvent write(wxEVT_MENU, cmd::WriteValues);
        write.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(write);
        Settle();
        lmx::SetMessageBoxHandler(recorder);

        EXPECT_EQ(RecordsSent(m_drive), c.sent);
        ASSERT_FALSE(boxes.empty());
        const lmx::MessageBoxRequest& last = boxes.back();
        ASSERT_TRUE(last.hasDetails) << last.message;
        EXPECT_TRUE(last.message.Contains(c.count)) << last.message;
        const wxString listed = wxJoin(last.details, wxT('\n'));
        EXPECT_EQ(last.details.size(), c.unwritten.size()) << listed;
        for (const wchar_t* name : c.unwritten)
            EXPECT_TRUE(listed.Contains(name)) << listed;
        // Only the question about the refusal comes between the two.
        EXPECT_EQ(boxes.size(), c.abortButton ? 2u : 3u);
        if (shoot) {
            EXPECT_TRUE(shown.onScreen) << "the box ended before it was shown";
            EXPECT_TRUE(shown.closed) << "Esc left the box open";
            EXPECT_LE(shown.width, 700);
        }
    }
}

// Device > Write values of the connected drive meets a record the drive
// refuses: it is sent again three times before the user is asked, so a drive
// that was busy for a moment takes it and the write ends whole, with no
// question. A refusal that outlasts the three asks, busy or write protected,
// brings the question after the fourth send; Abort ends the write there.
TEST_F(FakeDriveWindows, WriteValuesAsksARefusedRecordAgainThreeTimesBeforeTheUser)
{
    DravonDeviceDocument* doc = OpenCompleteDrive(kComPort);
    ASSERT_NE(doc, nullptr) << m_messages.LastMessage();
    auto* frame = dynamic_cast<MainFrame*>(doc->GetDocumentWindow());
    ASSERT_NE(frame, nullptr);
    constexpr uint8_t kBusy = 0x86;
    constexpr uint8_t kWriteProtected = 0x89;
    struct Case {
        const char* name;
        uint8_t code;
        int refusals;
        long sendsOfTheRatedVoltage;
        bool asked;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"busy once", kBusy, 1, 2, false, {"20", "324", "326", "329"}},
        {"busy three times", kBusy, 3, 4, false, {"20", "324", "326", "329"}},
        {"busy four times", kBusy, 4, 4, true, {"20", "324"}},
        {"write protected", kWriteProtected, -1, 4, true, {"20", "324"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_drive.ClearFaults();
        fakedrive::FaultRule rule;
        rule.match.operation = fakedrive::FaultMatch::Operation::Write;
        rule.match.table = lmtest::kParameterTable;
        rule.match.index = 324;
        rule.fault = {fakedrive::Fault::DeviceError, c.code, c.refusals};
        m_drive.AddFault(rule);
        m_drive.ClearLog();
        int questions = 0;
        const lmx::MessageBoxHandler recorder =
            lmx::SetMessageBoxHandler([&](const lmx::MessageBoxRequest& request) -> int {
                if (request.style & lmx::MD_YES)
                    return wxID_YES;
                if (!(request.style & lmx::MD_RETRY))
                    return wxID_OK;
                // The record was sent four times when the user hears of it.
                const std::vector<std::string> sofar = lmtest::ParameterTableExchanges(m_drive);
                EXPECT_EQ(std::count(sofar.begin(), sofar.end(), "324"), 4);
                ++questions;
                return wxID_ABORT;
            });
        wxCommandEvent write(wxEVT_MENU, cmd::WriteValues);
        write.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(write);
        Settle();
        lmx::SetMessageBoxHandler(recorder);

        const std::vector<std::string> exchanges = lmtest::ParameterTableExchanges(m_drive);
        EXPECT_EQ(std::count(exchanges.begin(), exchanges.end(), "324"), c.sendsOfTheRatedVoltage);
        EXPECT_EQ(questions, c.asked ? 1 : 0);
        EXPECT_EQ(RecordsSent(m_drive), c.sent);
    }
    m_drive.ClearFaults();
}

} // namespace
