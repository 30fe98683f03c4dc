// The error list item: decoding the four error words into rows, the count and
// the acknowledge button, the compact form of the side bar, and the column
// widths kept across runs.
#include "src/cockpit/controlitemerror.h"
#include "src/cockpit/controlitemfactory.h"

#include "src/params/dravonparametertemplates.h"
#include "src/base/appservices.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"
#include "tests/support/testfamilydocument.h"

#include "common.wx/lmxgridgateway.h"
#include "common.wx/lmxlanguage.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxrestext.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace errorlist {
// Readable rows in failure messages.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << "{" << row.number.utf8_string() << ", " << row.message.utf8_string() << (row.bold ? ", bold" : "")
         << (row.warning ? ", warning" : "") << "}";
}
} // namespace errorlist

namespace {

using errorlist::Row;
using lmtest::Settle;

// SetProperty and Set may meet a key that is not there yet, so this mode creates it where needed.
constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
// The item reads two error words, and each has a companion word whose bits decide how the rows are
// marked. The first word's bits number the rows from 1, the second word's from 32.
constexpr lmx::ParameterId kFirstCompanion = 0x7008D;
constexpr lmx::ParameterId kFirstError = 0x70075;
constexpr lmx::ParameterId kSecondCompanion = 0x70076;
constexpr lmx::ParameterId kSecondError = 0x70077;

// The index counts bits from 1 within its word, so apperror 3 belongs to bit 2 of the first error
// word. The pwrerror indexes start again at 1, but their rows are numbered from 32.
const char* const kDeviceTexts = "key;index;unit;English|en\n"
                                 "apperror;1;;One\n"
                                 "apperror;2;;Two\n"
                                 "apperror;3;;Three\n"
                                 "pwrerror;1;;Thirty-two\n";

// Sets up a resource folder with known error texts, a test document and a frame to hold the item.
// A test writes the four words with SetWords, then either creates the item, which decodes them at
// once, or calls Notify to make an existing item read them again. The resource folder, language,
// access level and template cache are shared by the whole process, so their setup order and their
// cleanup matter.
class ErrorListTest : public testing::Test {
protected:
    ErrorListTest()
    {
        SetAccessLevel(5);
        lmx::SetResourcesDir(wxString::FromUTF8(m_resources.Path()));
        lmx::SetLanguageId(wxT("en"));
        lmtest::WriteFileBytes(m_resources.File("valueinfo.csv"), "type;index;label\n");
        // The device texts are written as UTF-16LE, unlike the two other tables, which are plain
        // bytes.
        lmtest::WriteFileBytes(m_resources.File("dravon.devicetexts.csv"), lmtest::AsciiToUtf16LE(kDeviceTexts));
        lmtest::WriteFileBytes(m_resources.File("EtherCatDataTypes.csv"), "direction;value;text\n");
        // Drops templates cached earlier in the process, so that the next use reads the files just
        // written.
        DravonParameterTemplates::Invalidate();
        // Selects the family whose errors come as bits. The text for the other family comes from
        // the document's templates instead of a file.
        doc.answers.dravon = true;
        doc.Templates().deviceErrorTexts = {{1, wxT("Family one")}};
        frame = new wxFrame(nullptr, wxID_ANY, wxT("errors"), wxPoint(40, 40), wxSize(520, 360));
        frame->Show();
        Settle();
    }
    ~ErrorListTest() override
    {
        // Destroy on a frame is delayed until events are handled, so Settle completes it here. The
        // item is registered as a listener of the document and has to be gone before the document
        // member is destroyed.
        frame->Destroy();
        Settle();
        // The cache now holds texts from the temporary folder, and without this they would reach
        // later tests.
        DravonParameterTemplates::Invalidate();
        lmx::SetResourcesDir(wxString());
        SetAccessLevel(2);
    }

    // Takes both companions first and then both error words, in the order of the DecodeCase
    // fields. It changes the stored values without telling the listeners, so an item that already
    // exists shows nothing new until Notify.
    void SetWords(uint32_t firstCompanion, uint32_t secondCompanion, uint32_t firstError, uint32_t secondError)
    {
        InverterParameterObjectVector& vector = *doc.GetParameterVector();
        const std::pair<lmx::ParameterId, uint32_t> words[] = {{kFirstCompanion, firstCompanion},
                                                               {kFirstError, firstError},
                                                               {kSecondCompanion, secondCompanion},
                                                               {kSecondError, secondError}};
        for (const auto& [id, value] : words) {
            // A second call in the same test finds the parameters in place and then just replaces
            // their values.
            if (!doc.ParameterExists(id))
                vector.Create(id, nullptr);
            vector.SetProperty(id, lmx::kKeyValue, lm::Variant(value), kAssign, nullptr);
        }
    }

    // The item as a screen or page makes it (the error word as its parameter).
    ControlItemError* Make(const wxString& layout = wxT("left"), wxWindow* parent = nullptr)
    {
        lmx::PropertyMap attributes;
        attributes.Set(wxT("layout"), lm::Variant(layout.ToStdWstring()), kAssign);
        // The item is given one of the four words as its parameter, yet it decodes all four.
        attributes.Set(wxT("paramobjid"), lm::Variant(static_cast<uint32_t>(kSecondError)), kAssign);
        ControlItem* item = CreateControlItem(wxT("ListCtrlError"), attributes, &doc, parent ? parent : frame, wxID_ANY,
                                              wxDefaultPosition, wxDefaultSize, 0, wxT("ControlItem"));
        // The cast gives null if the factory returned nothing or another kind, which is why the
        // tests check the result first.
        return dynamic_cast<ControlItemError*>(item);
    }

    // A notification of the words, as the document posts it.
    void Notify()
    {
        // One notification for the second error word is enough even when the test changed the
        // first, because the item reads the four words together.
        doc.NotifyParameterChanged(kSecondError);
        Settle();
    }

    lmtest::TempDir m_resources;
    lmtest::MessageRecorder messages;
    lmtest::TestFamilyDocument doc;
    wxFrame* frame = nullptr;
};

// One decoding example: the four words, the family, and what the item must show for them. The
// count is separate from the rows because the two can differ, as they do for bit 31.
struct DecodeCase {
    const char* name;
    uint32_t firstCompanion, secondCompanion, firstError, secondError;
    bool secondFamily;
    int count;
    std::vector<Row> rows;
    bool resetEnabled;
};

// Error word 5 has bits 0 and 2 set, giving rows 1 and 3. A bit set in both words makes its row
// bold, and a bit set in the companion alone adds a bold warning: companion 6 with error 2 gives 2
// in bold and 3 as a warning. Companion 1 with error 2 adds nothing, as it is the smaller value.
// The second family takes the second word as one error number.
TEST_F(ErrorListTest, TheErrorWordsDecodeIntoNumberedRows)
{
    const wxString none;
    const DecodeCase cases[] = {
        {"first error word 5", 0, 0, 5, 0, false, 2, {{"1", "One", false, false}, {"3", "Three", false, false}}, true},
        {"companion 4 and error 4", 4, 0, 4, 0, false, 1, {{"3", "Three", true, false}}, false},
        {"companion 6 and error 2", 6, 0, 2, 0, false, 2, {{"2", "Two", true, false}, {"3", "Three", true, true}},
         false},
        {"companion below error", 1, 0, 2, 0, false, 1, {{"2", "Two", false, false}}, false},
        {"second error word 1", 0, 0, 0, 1, false, 1, {{"32", "Thirty-two", false, false}}, true},
        {"second companion marks it bold", 0, 1, 0, 1, false, 1, {{"32", "Thirty-two", true, false}}, false},
        {"bit 31 counts without a row", 0, 0, 0x80000000u, 0, false, 1, {}, true},
        {"no error", 0, 0, 0, 0, false, 0, {{"", "No error", false, false}}, false},
        {"second family: one error number", 0, 0, 0, 1, true, 1, {{"1", "Family one", false, false}}, true},
        {"second family ignores the bits", 0, 0, 7, 0, true, 0, {{"", "No error", false, false}}, true},
    };
    // With a device port the item offers its reset button. An item on a document without one has
    // none, and the checks below would have nothing to test.
    doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM3")));
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The two answers are set as opposites, so a row belongs to exactly one family.
        doc.answers.dravon = !c.secondFamily;
        doc.answers.solmara = c.secondFamily;
        SetWords(c.firstCompanion, c.secondCompanion, c.firstError, c.secondError);
        ControlItemError* item = Make();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetErrorCount(), c.count);
        EXPECT_EQ(item->GetCountText()->GetLabel(), wxString::Format(wxT("Number of errors: %d"), c.count));
        EXPECT_EQ(item->GetRows(), c.rows);
        ASSERT_NE(item->GetResetButton(), nullptr);
        // In the bit rows the button is enabled for errors without a companion value. For the
        // second family it stays enabled even at a count of 0.
        EXPECT_EQ(item->GetResetButton()->IsEnabled(), c.resetEnabled);
        item->Destroy();
    }
}

// Checks that a notification with the same words doesn't refill the list, while changed words do.
// Refilling it each time would lose the user's selection whenever a value is read again.
TEST_F(ErrorListTest, TheListFollowsNotificationsButUnchangedWordsLeaveItAlone)
{
    SetWords(0, 0, 5, 0);
    ControlItemError* item = Make();
    ASSERT_NE(item, nullptr);
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(item, 1, wxEXPAND);
    frame->Layout();
    // The item listens to the four words and asks for them in that order.
    for (lmx::ParameterId id : {kFirstCompanion, kFirstError, kSecondCompanion, kSecondError}) {
        EXPECT_TRUE(std::any_of(doc.GetListeners().begin(), doc.GetListeners().end(), [&](const auto& listener) {
            return listener.handler == item && listener.id == id && listener.eventId == 6047;
        })) << std::hex << id;
    }
    item->RequestValue();
    std::vector<lmx::ParameterId> requested;
    for (const auto& call : doc.CallsNamed("RequestValue"))
        requested.push_back(call.id);
    // Each companion is requested before its error word. Comparing the whole list also rules out
    // repeated or additional requests.
    EXPECT_EQ(requested, (std::vector<lmx::ParameterId>{kFirstCompanion, kFirstError, kSecondCompanion, kSecondError}));

    wxListCtrl* list = item->GetList();
    // The selection serves as a marker: it survives if the list is left alone and is lost if the
    // rows are built again. Index 1 is the second row, error 3.
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Notify();
    EXPECT_EQ(list->GetItemState(1, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);

    SetWords(0, 0, 2, 0);
    Notify();
    EXPECT_EQ(item->GetRows(), (std::vector<Row>{{"2", "Two", false, false}}));
    // The new word 2 gives the single row 2, and the missing selection shows that the old rows
    // were removed.
    EXPECT_EQ(list->GetSelectedItemCount(), 0);

    // A file document's item offers no button and takes no focus.
    EXPECT_EQ(item->GetResetButton(), nullptr);
    // Without the button there is nothing in the item for the keyboard to operate, so tabbing
    // should pass over it.
    EXPECT_FALSE(item->AcceptsFocus());
}

TEST_F(ErrorListTest, ResetAcknowledgesTheErrorsInTheDrive)
{
    doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM3")));
    SetWords(0, 0, 1, 0);
    ControlItemError* item = Make();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->AcceptsFocus());
    // The click is sent to the button itself, and its id has to match the one the item listens
    // for.
    wxCommandEvent click(wxEVT_BUTTON, ControlItemError::ResetButtonId);
    click.SetEventObject(item->GetResetButton());
    item->GetResetButton()->ProcessWindowEvent(click);
    const auto calls = doc.CallsNamed("AcknowledgeError");
    ASSERT_EQ(calls.size(), 1u);
    // The item passes itself as the handler of the request, and one click must lead to a single
    // request.
    EXPECT_EQ(calls[0].handler, item);
}

TEST_F(ErrorListTest, TheCompactListShowsThreeRowsAndHidesWhileThereIsNoError)
{
    doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM3")));
    // 0x1F sets bits 0 to 4, so the count is 5 while the compact list stops at three rows.
    SetWords(0, 0, 0x1F, 0);
    auto* panel = new wxPanel(frame);
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(panel, 1, wxEXPAND);
    ControlItemError* item = Make(wxT("sidebar"), panel);
    ASSERT_NE(item, nullptr);
    frame->Layout();
    EXPECT_TRUE(item->IsCompact());
    EXPECT_EQ(item->GetErrorCount(), 5);
    EXPECT_EQ(item->GetRows().size(), 3u);
    EXPECT_TRUE(item->GetList()->IsShown());
    EXPECT_EQ(item->GetList()->GetName(), wxT("ErrorStateList"));
    lmtest::SaveScreenshot(frame, wxT("controlitemerror_compact"));

    // At zero errors the list and the button disappear, but the count text stays and reads 0. This
    // differs from the full layout, which shows a "No error" row.
    SetWords(0, 0, 0, 0);
    Notify();
    EXPECT_FALSE(item->GetList()->IsShown());
    EXPECT_FALSE(item->GetResetButton()->IsShown());
    EXPECT_EQ(item->GetCountText()->GetLabel(), wxT("Number of errors: 0"));

    // Bit 2 brings back error 3, which shows that hiding is reversible and that the rows are
    // filled again.
    SetWords(0, 0, 4, 0);
    Notify();
    EXPECT_TRUE(item->GetList()->IsShown());
    EXPECT_TRUE(item->GetResetButton()->IsShown());
    EXPECT_EQ(item->GetRows(), (std::vector<Row>{{"3", "Three", false, false}}));
}

TEST_F(ErrorListTest, ColumnWidthsAreKeptUnderTheListsName)
{
    SetWords(0, 0, 1, 0);
    ControlItemError* item = Make();
    ASSERT_NE(item, nullptr);
    // The widths stay in the configuration only for this test.
    struct RemoveGroup {
        wxString path;
        ~RemoveGroup() { wxConfigBase::Get()->DeleteGroup(path); }
    } kept{lmx::GetListColumnWidthsPath(item->GetList())};
    item->GetList()->SetColumnWidth(2, 333);
    item->Destroy();
    // The widths are saved when the old item goes away, so its delayed deletion must be complete
    // before the next item reads them.
    Settle();
    ControlItemError* again = Make();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetList()->GetColumnWidth(2), 333);
    // Column 0 was not touched and has to keep its width of 1.
    EXPECT_EQ(again->GetList()->GetColumnWidth(0), 1);
}

// The factory still returns an item, but one without a list, marked as not created. It must not
// have registered with the document, or notifications would reach an item that has nothing to
// update.
TEST_F(ErrorListTest, AnUnknownLayoutIsAnInternalErrorAndLeavesTheItemEmpty)
{
    ControlItemError* item = Make(wxT("middle"));
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_TRUE(messages.LastMessage().StartsWith(wxT("E99998")));
    EXPECT_EQ(item->GetList(), nullptr);
    EXPECT_FALSE(item->IsCreated());
    EXPECT_TRUE(doc.GetListeners().empty());
}

TEST_F(ErrorListTest, TheFactoryChoosesTheListForEveryErrorWord)
{
    SetWords(0, 0, 0, 0);
    for (lmx::ParameterId id : {kFirstCompanion, kFirstError, kSecondCompanion, kSecondError}) {
        InverterParameterObjectVector& vector = *doc.GetParameterVector();
        // The read level of 0 makes the word readable. A parameter that may not be read gets no
        // kind, and the check would then fail for a reason unrelated to the choice.
        vector.SetProperty(id, wxT("pwl_rd"), lm::Variant(static_cast<int32_t>(0)), kAssign, nullptr);
        ControlItem* item = CreateParameterControlItem(lmx::PropertyMap(), frame, wxID_ANY, wxDefaultPosition,
                                                       wxDefaultSize, 0, wxT("ControlItem"), id, &doc);
        EXPECT_NE(dynamic_cast<ControlItemError*>(item), nullptr) << std::hex << id;
        // The check above doesn't stop the test, so a missing item has to be skipped here.
        if (item)
            item->Destroy();
    }
}

} // namespace
