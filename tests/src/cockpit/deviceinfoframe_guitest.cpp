// The device-info frame on documents of the test family, opened as the main
// frame's Device Info command opens it.
#include "tests/src/shell/mainframefixture.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/src/shell/viewframes_support.h"

#include "src/cockpit/controlitem.h"
#include "src/cockpit/deviceinfoframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/manualsfolder.h"


#include "common.wx/lmxparameterkeys.h"

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/statusbr.h>

#include <algorithm>

namespace {

using lmtest::MainFrameTest;
using lmtest::Settle;
using lmtest::TestFamilyDocument;

// Opens the device-info frame on test documents and compares its cells, value requests, menus and
// position with what is expected. OpenDrive fills a document with readable values, ShowFrame sends
// the main frame's menu command and looks up the resulting view, and Command sends menu ids to the
// frame itself. The document records the calls made on it, which Requests turns into a list of
// ids. Settle follows posted or processed events so that their effects are in place before a test
// looks.
constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

class DeviceInfoFrameTest : public MainFrameTest {
protected:
    // Access level 2 is what the pwl_rd properties are measured against: a value with 0 is shown,
    // one with 5 is not.
    DeviceInfoFrameTest() { SetAccessLevel(2); }

    // A drive with every listed value (the id's low byte plus the offset), readable
    // at level 2, except those the test removes.
    TestFamilyDocument* OpenDrive(double offset = 0)
    {
        TestFamilyDocument* doc = OpenDocument();
        // Asking for the vendor's own value and the optional one gives the longest upper list, so
        // the document holds a value for whichever list the frame picks.
        std::vector<lmx::ParameterId> ids = deviceinfo::UpperIds(wxT("HALBEK"), true);
        ids.insert(ids.end(), deviceinfo::LowerIds().begin(), deviceinfo::LowerIds().end());
        // The low byte makes the value: 0x40003 gets 3, or 1003 with an offset of 1000.
        for (lmx::ParameterId id : ids)
            AddReadable(doc, id, (id & 0xFF) + offset);
        Enter(doc, InverterDocument::StateReady);
        return doc;
    }
    static void AddReadable(TestFamilyDocument* doc, lmx::ParameterId id, double value)
    {
        lmtest::AddValue(*doc, id, value);
        doc->GetParameterVector()->SetProperty(id, wxT("pwl_rd"), lm::Variant(int32_t{0}), kAssign, nullptr);
    }
    // Returns null if the document has no view of that name or its frame is of another class. The
    // command is only queued by wxPostEvent, so the view can be looked up only after Settle.
    DeviceInfoFrame* ShowFrame(TestFamilyDocument* doc)
    {
        wxPostEvent(FrameOf(doc), wxCommandEvent(wxEVT_MENU, cmd::DeviceInfo));
        Settle();
        wxView* view = doc->FindView(wxT("deviceInfo"));
        return view ? dynamic_cast<DeviceInfoFrame*>(view->GetFrame()) : nullptr;
    }
    static std::vector<lmx::ParameterId> ItemIds(const DeviceInfoFrame& frame)
    {
        std::vector<lmx::ParameterId> ids;
        for (ControlItem* item : frame.GetItems())
            ids.push_back(item->GetParameterId());
        return ids;
    }
    static void Command(wxWindow* window, int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(command);
        Settle();
    }
    static std::vector<lmx::ParameterId> Requests(const TestFamilyDocument& doc)
    {
        std::vector<lmx::ParameterId> ids;
        for (const auto& call : doc.CallsNamed("RequestValue"))
            ids.push_back(call.id);
        return ids;
    }

    lmtest::MessageRecorder messages;
};

TEST_F(DeviceInfoFrameTest, TheGridsListWhatTheDriveHasAndMayShow)
{
    struct Case {
        const char* what;
        const wchar_t* vendor;
        double optionalInfo;
        bool vendorInfo;
    };
    const Case cases[] = {
        {"another vendor, no optional value", L"Dravon", 0, false},
        {"the vendor with its own value", L"HALBEK", 0, true},
        {"an optional value that is set", L"Dravon", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Scoped to one pass, and set before the frame opens because the vendor decides which
        // upper list it shows.
        lmtest::BrandOverride brand;
        ASSERT_TRUE(brand.Set(wxT("Vendor"), c.vendor));
        TestFamilyDocument* doc = OpenDrive();
        // OpenDrive has already filled the optional value, so each case writes its own number over
        // it; 0 means the frame leaves it out.
        doc->GetParameterVector()->SetProperty(deviceinfo::kOptionalInfoId, lmx::kKeyValue,
                                               lm::Variant(c.optionalInfo), kAssign, nullptr);
        // A value the drive lacks and one above the access level leave no cell.
        doc->GetParameterVector()->Remove(0x50003);
        doc->GetParameterVector()->SetProperty(0x50004, wxT("pwl_rd"), lm::Variant(int32_t{5}), kAssign, nullptr);
        // Drops the calls made while the document was set up, leaving only the frame's requests
        // for the comparison below.
        doc->ClearCalls();

        DeviceInfoFrame* frame = ShowFrame(doc);
        ASSERT_NE(frame, nullptr);
        std::vector<lmx::ParameterId> expected = deviceinfo::UpperIds(c.vendor, c.optionalInfo != 0);
        expected.erase(std::remove_if(expected.begin(), expected.end(),
                                      [](lmx::ParameterId id) { return id == 0x50003 || id == 0x50004; }),
                       expected.end());
        // Taken before the lower ids are appended, because the upper grid's count is checked on
        // its own.
        const size_t upper = expected.size();
        expected.insert(expected.end(), deviceinfo::LowerIds().begin(), deviceinfo::LowerIds().end());
        EXPECT_EQ(ItemIds(*frame), expected);
        EXPECT_EQ(frame->GetUpperGrid()->GetItemCount(), upper);
        EXPECT_EQ(frame->GetLowerGrid()->GetItemCount(), deviceinfo::LowerIds().size());
        EXPECT_EQ(std::count(expected.begin(), expected.end(), deviceinfo::kVendorInfoId), c.vendorInfo ? 1 : 0);

        // The information block first, then each value that got a cell.
        std::vector<lmx::ParameterId> requests{deviceinfo::kFirstRequestId};
        requests.insert(requests.end(), expected.begin(), expected.end());
        EXPECT_EQ(Requests(*doc), requests);
        if (c.vendorInfo)
            lmtest::SaveScreenshot(frame, wxT("deviceinfoframe"));
        // Closes this case's document, and its frame with it, before the next pass opens another.
        manager->CloseDocument(doc, true);
        Settle();
    }
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(DeviceInfoFrameTest, WithoutDocumentOnlyTheLineIsShown)
{
    // A top-level window is deleted through Destroy, which may put off the deletion until the
    // event loop runs; hence the Settle at the end.
    auto* frame = new DeviceInfoFrame(nullptr, nullptr, nullptr, wxID_ANY, wxT("Device Info"));
    EXPECT_TRUE(frame->GetItems().empty());
    EXPECT_EQ(frame->GetUpperGrid()->GetItemCount(), 0u);
    EXPECT_EQ(frame->GetLowerGrid()->GetItemCount(), 0u);
    EXPECT_NE(dynamic_cast<wxStaticLine*>(frame->GetPanel()->FindWindow(wxT("staticLine"))), nullptr);
    EXPECT_EQ(frame->GetStatusBar()->GetName(), wxT("statusBar"));
    EXPECT_FALSE(frame->HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(frame->HasFlag(wxMAXIMIZE_BOX));
    frame->Destroy();
    Settle();
}

TEST_F(DeviceInfoFrameTest, TheMenusExitAndOpenTheManuals)
{
    // Set up before the frame opens, since the menu is expected to list the folder's Guide.pdf as
    // item 6003.
    lmtest::ManualsFolder manuals;
    TestFamilyDocument* doc = OpenDrive();
    DeviceInfoFrame* frame = ShowFrame(doc);
    ASSERT_NE(frame, nullptr);
    wxMenuBar* menuBar = frame->GetMenuBar();
    EXPECT_EQ(menuBar->GetMenuLabel(0), wxT("&Device Info"));
    ASSERT_NE(menuBar->FindItem(DeviceInfoFrame::ExitId), nullptr);
    EXPECT_EQ(menuBar->FindItem(DeviceInfoFrame::ExitId)->GetItemLabel(), wxT("E&xit"));
    ASSERT_NE(menuBar->FindItem(6002), nullptr);
    EXPECT_EQ(menuBar->FindItem(6002)->GetItemLabel(), wxT("&Manuals"));
    ASSERT_NE(menuBar->FindItem(6003), nullptr);
    EXPECT_EQ(menuBar->FindItem(6003)->GetItemLabel(), wxT("Guide.pdf"));

    Command(frame, 6003);
    ASSERT_EQ(manuals.Launched().size(), 1u);
    EXPECT_EQ(manuals.Launched()[0], (std::vector<wxString>{wxT("xdg-open"), manuals.GuidePath()}));

    // Exit has to remove the view from the document as well as close the window, and the frame
    // pointer must not be used after this.
    Command(frame, DeviceInfoFrame::ExitId);
    EXPECT_EQ(doc->FindView(wxT("deviceInfo")), nullptr);
}

TEST_F(DeviceInfoFrameTest, TheItemsFollowANewDocumentAndShowItsValues)
{
    // Each drive's frame shows that drive's own values.
    TestFamilyDocument* first = OpenDrive();
    // The offset sets this drive's values 1000 above the first one's, so a frame reading the wrong
    // document fails.
    TestFamilyDocument* second = OpenDrive(1000);
    for (TestFamilyDocument* doc : {first, second}) {
        DeviceInfoFrame* frame = ShowFrame(doc);
        ASSERT_NE(frame, nullptr);
        ASSERT_FALSE(frame->GetItems().empty());
        for (ControlItem* item : frame->GetItems()) {
            SCOPED_TRACE(wxString::Format(wxT("%X"), item->GetParameterId()));
            lm::Variant shown;
            item->GetControlValue(shown);
            // The two fallbacks differ, -1 and -2, so a value missing on both sides fails instead
            // of comparing equal.
            EXPECT_DOUBLE_EQ(shown.GetDouble(-1), doc->GetPropertyDouble(item->GetParameterId(), lmx::kKeyValue, -2));
        }
    }
    DeviceInfoFrame* frame = ShowFrame(first);
    ASSERT_NE(frame, nullptr);
    frame->SetDocument(second);
    for (ControlItem* item : frame->GetItems())
        EXPECT_EQ(item->GetDocument(), second);
    // Gives the frame back its own document before the fixture closes things down.
    frame->SetDocument(first);
}

TEST_F(DeviceInfoFrameTest, TheFrameReopensWhereItWasLeft)
{
    TestFamilyDocument* doc = OpenDrive();
    DeviceInfoFrame* frame = ShowFrame(doc);
    ASSERT_NE(frame, nullptr);
    frame->Move(137, 91);
    Settle();
    // Read back rather than assumed to be 137, 91, because the window manager may place the frame
    // elsewhere.
    const wxPoint left = frame->GetPosition();
    Command(frame, DeviceInfoFrame::ExitId);
    frame = ShowFrame(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetPosition(), left);
}

} // namespace
