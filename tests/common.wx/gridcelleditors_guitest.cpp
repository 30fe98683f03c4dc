/*
 * Drives the grid's popup cell editors through whole edits and checks what they show, accept and
 * write back. A test installs an editor in a cell, starts the edit by call or by key, and takes
 * the popup the editor opened. Confirming or cancelling that popup ends the edit once the queued
 * events have run, so the results are read after a flush. Values come from a gateway that records
 * writes, or from the grid's own table when the editor has no gateway. The later tests ask the
 * editors directly which keys they accept and how they behave without a grid.
 */
#include "common.wx/lmxchoicepopup.h"
#include "common.wx/lmxgridcelleditors.h"
#include "common.wx/lmxgridgateway.h"
#include "common.wx/lmxvalueeditpopup.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace {

using lmx::GridCellPopupEditor;
using TextPopup = lmx::TextEditWithUnitPopupWindow;
using Mode = lmx::PropertyMap::SetMode;

// NaN is unequal even to itself, so a plain comparison would report a change when a NaN cell is
// answered with NaN; one of the cases below covers this.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// The order matters: the queued events end the edit, and idle handling then destroys the closed
// popup. A test that needs the old popup still alive calls ProcessPendingEvents alone.
void Flush()
{
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

// Lets events from the X server arrive and be handled.
void YieldToTheServer()
{
    // One round handles just what has already arrived, while handling it can cause further traffic
    // with the server, hence several rounds. The argument true makes a nested call return quietly
    // instead of asserting.
    for (int i = 0; i < 10; ++i)
        wxTheApp->Yield(true);
}

// Test programs sharing one X server take the focus from each other; a popup
// here must not cancel itself for that.
void KeepOpenWhenOthersTakeTheFocus(wxWindow* popup)
{
    // A handler bound at run time is called before those of the class's event table. Activation is
    // skipped on to them; deactivation is not, so the popup never learns that it lost the focus.
    // Binding it twice to the same popup does no harm.
    popup->Bind(wxEVT_ACTIVATE, [](wxActivateEvent& event) {
        if (event.GetActive())
            event.Skip();
    });
}

// Cells of typed values with their properties; records every write.
class MemoryGateway : public lmx::GridGateway {
public:
    // Creates an empty property list for a cell that has none yet, so tests can add to it at once.
    lmx::PropertyMap& Cell(int row, int col) { return m_cells[{row, col}]; }

    // The copy has its own cells and its own list of writes; what is written through it does not
    // show up in the original.
    lmx::GridGateway* Clone() const override { return new MemoryGateway(*this); }
    bool GetValue(int row, int col, wxGrid*, lmx::PropertyMap& properties, Mode mode) override
    {
        // A failed read leaves the caller's list as it was, even if the cell has a value.
        if (failReads)
            return false;
        return properties.Merge(m_cells[{row, col}], mode);
    }
    bool SetValue(int row, int col, wxGrid*, const lm::Variant& value) override
    {
        // The write is recorded but the cell is not changed, so reading it again still gives the
        // value the test put there.
        writes.push_back({row, col, value});
        return true;
    }

    struct Write {
        int row;
        int col;
        lm::Variant value;
    };
    std::vector<Write> writes;
    bool failReads = false;

private:
    std::map<std::pair<int, int>, lmx::PropertyMap> m_cells;
};

// A table whose cells are numbers only: it refuses to give or take them as text.
class NumberTable : public wxGridTableBase {
public:
    int GetNumberRows() override { return 2; }
    int GetNumberCols() override { return 2; }
    // A popup that showed this text would prove that the table was read in spite of the refusal
    // below.
    wxString GetValue(int, int) override { return wxT("7"); }
    void SetValue(int, int, const wxString&) override { ++textWrites; }
    // The base class answers yes for text; here a question about text gets no, and that is what
    // the editor has to respect.
    bool CanGetValueAs(int, int, const wxString& typeName) override { return typeName == wxGRID_VALUE_NUMBER; }
    bool CanSetValueAs(int, int, const wxString& typeName) override { return typeName == wxGRID_VALUE_NUMBER; }

    int textWrites = 0;
};

// Keeps the list the kind completed for the popup.
template <typename Kind>
class Capturing : public Kind {
public:
    using Kind::Kind;
    // The kind has to run first: copying the list before that would miss the unit, help text and
    // flags it adds or rewrites.
    void ApplyProperties(lmx::PropertyMap& properties) override
    {
        Kind::ApplyProperties(properties);
        seen = properties;
    }
    lmx::PropertyMap seen;
};

// Key code and character are set separately, because they need not agree: a function key has a
// code and the character 0, and one case below gives a special hardware key the character 'a'.
wxKeyEvent Key(int keyCode, wxChar unicode, bool ctrl = false, bool alt = false)
{
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = keyCode;
    event.m_uniChar = unicode;
    event.SetControlDown(ctrl);
    event.SetAltDown(alt);
    return event;
}

// AltGr is expressed by setting both ctrl and alt.
wxKeyEvent Char(wxChar c, bool ctrl = false, bool alt = false) { return Key(c, c, ctrl, alt); }

wxKeyEvent Special(int keyCode) { return Key(keyCode, 0); }

// Gives each test a fresh 3 x 3 grid in a visible frame. The usual order is Install, StartEdit,
// then Answer or Cancel with a Flush. Where a loop makes a new gateway per round, it also takes
// the editor out of the cell before that gateway goes out of scope.
class GridEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxT("grid editors"), wxPoint(50, 50), wxSize(600, 400));
        grid = new wxGrid(frame, wxID_ANY);
        grid->CreateGrid(3, 3);
        frame->Show();
        Flush();
    }
    void TearDown() override
    {
        // Destroy only schedules the deletion of a top-level window; the idle handling in Flush
        // carries it out, so the frame does not live on into the next test.
        frame->Destroy();
        Flush();
    }

    // Edits cell (1, 1); the grid owns the editor, which stays valid while the grid lives.
    template <typename Editor>
    Editor* Install(Editor* editor)
    {
        grid->SetCellEditor(1, 1, editor);
        return editor;
    }

    // Starts the grid's edit of the cell and returns the popup it opened.
    lmx::PopupWindow* StartEdit(GridCellPopupEditor* editor, int row = 1, int col = 1)
    {
        // EnableCellEditControl edits the cell under the grid cursor, so the cursor has to be
        // moved first. The result is null if the editor opened no popup.
        grid->SetGridCursor(row, col);
        grid->EnableCellEditControl();
        lmx::PopupWindow* popup = editor->GetOpenPopup();
        if (popup != nullptr)
            KeepOpenWhenOthersTakeTheFocus(popup);
        return popup;
    }

    // Types a key into the grid as the user would to start an edit.
    void TypeIntoGrid(const wxKeyEvent& key, int row = 1, int col = 1)
    {
        grid->SetGridCursor(row, col);
        // The handlers need an event they can modify, hence the copy. wxGrid asks the cell's
        // editor whether it accepts the key, starts the edit if so and then passes the key on; F2
        // starts an edit without that question.
        wxKeyEvent event(key);
        event.SetEventObject(grid->GetGridWindow());
        grid->GetGridWindow()->ProcessWindowEvent(event);
    }

    static void PressInPopup(TextPopup* popup, int keyCode)
    {
        // The event goes straight to the text control, so the result does not depend on the X
        // server or on which window has the focus.
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = keyCode;
        event.SetEventObject(popup->GetTextCtrl());
        popup->GetTextCtrl()->ProcessWindowEvent(event);
    }

    // Gives null both for a missing popup and for one of another kind, so a single null check in
    // the test covers both.
    static TextPopup* AsText(lmx::PopupWindow* popup) { return wxDynamicCast(popup, TextPopup); }

    static void Answer(lmx::PopupWindow* popup, const lm::Variant& value)
    {
        // Hands the value over directly, past the text control and its validator. That is how a
        // number editor can be answered with L"x" or with a NaN. The edit has ended when Flush
        // returns.
        popup->Confirm(value, lmx::PopupWindow::ConfirmedByEnter);
        Flush();
    }

    wxFrame* frame = nullptr;
    wxGrid* grid = nullptr;
};

using EditorFactory = std::function<GridCellPopupEditor*(lmx::GridGateway*)>;

// Wraps the construction so that a table of cases can name an editor kind and build a new editor
// for each round.
template <typename Kind>
EditorFactory Make()
{
    return [](lmx::GridGateway* gateway) { return new Kind(gateway); };
}

// A new editor of the kind that keeps its completed list where *seen points.
using CapturingFactory = std::function<GridCellPopupEditor*(lmx::GridGateway*, lmx::PropertyMap** seen)>;

template <typename Kind>
CapturingFactory MakeCapturing()
{
    return [](lmx::GridGateway* gateway, lmx::PropertyMap** seen) {
        // The pointer given out leads into the editor itself, so it may be read only until the
        // grid lets go of that editor.
        auto* editor = new Capturing<Kind>(gateway);
        *seen = &editor->seen;
        return editor;
    };
}

TEST_F(GridEditorTest, EachKindDecidesWhetherTheAnswerIsAChange)
{
    using Properties = std::vector<std::pair<const wchar_t*, lm::Variant>>;
    // Relative to 100 this allows a difference of 1: the answer 100.5 is 0.5 away and counts as
    // unchanged, 102 is 2 away and is written.
    const Properties tolerant = {{L"epsilon_rel", lm::Variant(0.01)}};
    const Properties choices = {{L"choice_list", lm::Variant(L"a,b,c")}};
    struct Case {
        const char* name;
        EditorFactory make;
        lm::Variant oldValue;
        // Either text, as a text field gives it, or an already typed value; the editor has to cope
        // with both.
        lm::Variant answer;
        // The text of the value written back, in the cell's type; null: no change.
        const wchar_t* written;
        Properties properties;
    };
    // The answer 1.0000000000000002 is the next double after 1.0, so it tests the default
    // tolerance. The unsigned cases lie at or above 2^31 because a detour through a signed 32-bit
    // number would turn them negative: 4294967295 would become -1.
    const Case cases[] = {
        {"text unchanged", Make<lmx::GridCellStringPopupEditor>(), lm::Variant(L"abc"), lm::Variant(L"abc"), nullptr,
         {}},
        {"text differs in case only", Make<lmx::GridCellStringPopupEditor>(), lm::Variant(L"abc"),
         lm::Variant(L"ABC"), L"ABC", {}},
        {"text emptied", Make<lmx::GridCellStringPopupEditor>(), lm::Variant(L"abc"), lm::Variant(L""), L"", {}},
        {"double within the relative epsilon", Make<lmx::GridCellDoublePopupEditor>(), lm::Variant(1.0),
         lm::Variant(L"1.0000000000000002"), nullptr, {}},
        {"double moved", Make<lmx::GridCellDoublePopupEditor>(), lm::Variant(1.0), lm::Variant(L"1.5"), L"1.5", {}},
        {"double to NaN", Make<lmx::GridCellDoublePopupEditor>(), lm::Variant(1.0), lm::Variant(NaN), L"nan", {}},
        {"NaN to NaN", Make<lmx::GridCellDoublePopupEditor>(), lm::Variant(NaN), lm::Variant(NaN), nullptr, {}},
        {"NaN to a number", Make<lmx::GridCellDoublePopupEditor>(), lm::Variant(NaN), lm::Variant(5.0), L"5", {}},
        // A number typed into a cell without a value is written.
        {"old text that is no number", Make<lmx::GridCellDoublePopupEditor>(), lm::Variant(L"n/a"),
         lm::Variant(5.0), L"5", {}},
        {"empty cell", Make<lmx::GridCellDoublePopupEditor>(), lm::Variant(L""), lm::Variant(L"2.5"), L"2.5", {}},
        {"answer that is no number", Make<lmx::GridCellDoublePopupEditor>(), lm::Variant(1.0), lm::Variant(L"x"),
         nullptr, {}},
        {"double within the cell's own epsilon", Make<lmx::GridCellDoublePopupEditor>(), lm::Variant(100.0),
         lm::Variant(L"100.5"), nullptr, tolerant},
        {"double beyond the cell's own epsilon", Make<lmx::GridCellDoublePopupEditor>(), lm::Variant(100.0),
         lm::Variant(L"102"), L"102", tolerant},
        {"long unchanged", Make<lmx::GridCellLongPopupEditor>(), lm::Variant(int32_t{-5}), lm::Variant(L"-5"),
         nullptr, {}},
        {"long changed", Make<lmx::GridCellLongPopupEditor>(), lm::Variant(int32_t{-5}), lm::Variant(L"5"), L"5", {}},
        {"unsigned above 2^31", Make<lmx::GridCellULongPopupEditor>(), lm::Variant(uint32_t{2147483648u}),
         lm::Variant(L"2415919104"), L"2415919104", {}},
        {"unsigned top value unchanged", Make<lmx::GridCellULongPopupEditor>(), lm::Variant(uint32_t{4294967295u}),
         lm::Variant(L"4294967295"), nullptr, {}},
        {"hexadecimal above 2^31", Make<lmx::GridCellHexPopupEditor>(), lm::Variant(uint32_t{2147483648u}),
         lm::Variant(uint32_t{2415919104u}), L"2415919104", {}},
        {"hexadecimal unchanged", Make<lmx::GridCellHexPopupEditor>(), lm::Variant(uint32_t{3000000000u}),
         lm::Variant(uint32_t{3000000000u}), nullptr, {}},
        {"choice moved", Make<lmx::GridCellChoicePopupEditor>(), lm::Variant(int32_t{1}), lm::Variant(int32_t{2}),
         L"2", choices},
        {"choice unchanged", Make<lmx::GridCellChoicePopupEditor>(), lm::Variant(int32_t{1}),
         lm::Variant(int32_t{1}), nullptr, choices},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new gateway per case, so the count of writes starts at zero.
        MemoryGateway gateway;
        gateway.Cell(1, 1).Add(wxT("value"), c.oldValue);
        for (const auto& [key, value] : c.properties)
            gateway.Cell(1, 1).Add(key, value);
        GridCellPopupEditor* editor = Install(c.make(&gateway));
        lmx::PopupWindow* popup = StartEdit(editor);
        ASSERT_NE(popup, nullptr);
        Answer(popup, c.answer);

        EXPECT_FALSE(grid->IsCellEditControlEnabled());
        const bool changed = c.written != nullptr;
        EXPECT_EQ(editor->IsChanged(), changed);
        ASSERT_EQ(gateway.writes.size(), changed ? 1u : 0u);
        if (changed) {
            EXPECT_EQ(gateway.writes[0].row, 1);
            EXPECT_EQ(gateway.writes[0].col, 1);
            // The written value takes the type the cell had, not that of the answer: L"1.5" goes
            // into a double cell as a double, while 5.0 goes into the cell holding L"n/a" as the
            // text "5".
            EXPECT_EQ(gateway.writes[0].value.GetType(), c.oldValue.GetType());
            EXPECT_EQ(gateway.writes[0].value.ToString(), c.written);
        }
        // The editor still points to this round's gateway, so it is removed while the gateway
        // exists.
        grid->SetCellEditor(1, 1, nullptr);
    }
}

TEST_F(GridEditorTest, CancellingEndsTheEditWithoutWriting)
{
    const EditorFactory kinds[] = {Make<lmx::GridCellStringPopupEditor>(), Make<lmx::GridCellDoublePopupEditor>(),
                                   Make<lmx::GridCellLongPopupEditor>(), Make<lmx::GridCellULongPopupEditor>(),
                                   Make<lmx::GridCellHexPopupEditor>(), Make<lmx::GridCellChoicePopupEditor>()};
    for (const EditorFactory& make : kinds) {
        MemoryGateway gateway;
        // The text "1" can be read as a string, as a number and as the index of a choice, so one
        // start value serves all six kinds.
        gateway.Cell(1, 1).Add(wxT("value"), lm::Variant(L"1"));
        GridCellPopupEditor* editor = Install(make(&gateway));
        lmx::PopupWindow* popup = StartEdit(editor);
        ASSERT_NE(popup, nullptr);
        popup->Cancel();
        Flush();
        EXPECT_FALSE(grid->IsCellEditControlEnabled());
        EXPECT_FALSE(editor->IsChanged());
        EXPECT_TRUE(gateway.writes.empty());
        // The editor's control inside the grid outlives the edit, unlike the popup, and can
        // therefore still be asked how the edit ended.
        ASSERT_NE(editor->GetPopupCtrl(), nullptr);
        EXPECT_TRUE(editor->GetPopupCtrl()->IsClosed());
        EXPECT_EQ(editor->GetPopupCtrl()->GetEndCode(), lmx::GridCellPopupEditorCtrl::EndCodeCancelled);
        grid->SetCellEditor(1, 1, nullptr);
    }
}

TEST_F(GridEditorTest, WithoutGatewayTheTableTextIsEditedAndWrittenBack)
{
    grid->SetCellValue(1, 1, wxT("12"));
    auto* editor = Install(new lmx::GridCellLongPopupEditor);
    TextPopup* popup = AsText(StartEdit(editor));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetTextCtrl()->GetValue(), wxT("12"));
    // The whole text is selected at the start, so that the first character typed replaces it.
    EXPECT_EQ(popup->GetTextCtrl()->GetStringSelection(), wxT("12"));
    popup->GetTextCtrl()->SetValue(wxT("13"));
    // Enter passes through the popup's own key handling here, which Answer would bypass.
    PressInPopup(popup, WXK_RETURN);
    Flush();
    EXPECT_FALSE(grid->IsCellEditControlEnabled());
    EXPECT_EQ(grid->GetCellValue(1, 1), wxT("13"));
    EXPECT_EQ(editor->GetPopupCtrl()->GetEndCode(), lmx::PopupWindow::ConfirmedByEnter);
}

TEST_F(GridEditorTest, WithoutTextAccessTheTableIsNeitherReadNorWritten)
{
    auto* table = new NumberTable;
    // With true the grid owns the table, so the pointer is good while the grid lives. The editor
    // is installed afterwards because wxGrid keeps cell attributes, editors included, with the
    // table.
    grid->SetTable(table, true);
    auto* editor = Install(new lmx::GridCellLongPopupEditor);
    TextPopup* popup = AsText(StartEdit(editor));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetTextCtrl()->GetValue(), wxString());
    // A null old value, rather than an empty text, shows that nothing was read.
    EXPECT_TRUE(editor->GetOldValue().IsNull());
    Answer(popup, lm::Variant(L"5"));
    EXPECT_FALSE(grid->IsCellEditControlEnabled());
    // The answer 5 differs from the null old value, so a write would be due; the table's refusal
    // of text has to stop it.
    EXPECT_EQ(table->textWrites, 0);
}

TEST_F(GridEditorTest, AFailedGatewayReadStartsThePopupEmpty)
{
    MemoryGateway gateway;
    gateway.Cell(1, 1).Add(wxT("value"), lm::Variant(int32_t{3}));
    // The cell does hold 3, so an empty popup can only come from the failed read.
    gateway.failReads = true;
    auto* editor = Install(new lmx::GridCellLongPopupEditor(&gateway));
    TextPopup* popup = AsText(StartEdit(editor));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetTextCtrl()->GetValue(), wxString());
    EXPECT_TRUE(editor->GetOldValue().IsNull());
    // Nothing to compare with: the typed value is a change and goes back as typed.
    Answer(popup, lm::Variant(L"4"));
    ASSERT_EQ(gateway.writes.size(), 1u);
    EXPECT_EQ(gateway.writes[0].value.ToString(), L"4");
}

TEST_F(GridEditorTest, ThePopupIsCompletedFromTheCellsProperties)
{
    using Properties = std::vector<std::pair<const wchar_t*, lm::Variant>>;
    struct Case {
        const char* name;
        CapturingFactory make;
        Properties properties;
        const wchar_t* unit;     // null: no "unit" text
        const wchar_t* helpText; // null: no "helptext"
        const wchar_t* value;
    };
    const auto string = MakeCapturing<lmx::GridCellStringPopupEditor>();
    const auto real = MakeCapturing<lmx::GridCellDoublePopupEditor>();
    const auto integer = MakeCapturing<lmx::GridCellLongPopupEditor>();
    const auto unsignedInteger = MakeCapturing<lmx::GridCellULongPopupEditor>();
    const auto hex = MakeCapturing<lmx::GridCellHexPopupEditor>();
    // For the string kind limit_hi is a length and the unit stays as given. The numeric kinds put
    // blanks around the unit, and brackets too if it begins with a digit: "1/s" becomes " [1/s] ".
    // The limit lines repeat the completed unit, hence the blank before each line break. With prec
    // 1 the limits 0 and 50 are written as 0.0 and 50.0.
    const Case cases[] = {
        {"string with a length and a help text", string,
         {{L"value", lm::Variant(L"ab")}, {L"limit_hi", lm::Variant(int32_t{10})}, {L"helptext", lm::Variant(L"Name")},
          {L"unit", lm::Variant(L"mm")}},
         L"mm", L"Name\nMax length = 10 characters", L"ab"},
        {"string without a length keeps its help text", string,
         {{L"value", lm::Variant(L"ab")}, {L"helptext", lm::Variant(L"Name")}}, nullptr, L"Name", L"ab"},
        {"string without either gets no help text", string, {{L"value", lm::Variant(L"ab")}}, nullptr, nullptr,
         L"ab"},
        {"long with limits and a unit", integer,
         {{L"value", lm::Variant(int32_t{-3})},
          {L"limit_lo", lm::Variant(int32_t{-10})},
          {L"limit_hi", lm::Variant(int32_t{10})},
          {L"unit", lm::Variant(L"mm")}},
         L" mm ", L"Min value = -10 mm \nMax value = 10 mm ", L"-3"},
        {"a unit beginning with a digit is bracketed", real,
         {{L"value", lm::Variant(2.5)}, {L"unit", lm::Variant(L"1/s")}, {L"helptext", lm::Variant(L"Speed")}},
         L" [1/s] ", L"Speed", L"2.5"},
        {"double limits follow the decimals", real,
         {{L"value", lm::Variant(2.5)},
          {L"limit_lo", lm::Variant(0.0)},
          {L"limit_hi", lm::Variant(50.0)},
          {L"prec", lm::Variant(int32_t{1})},
          {L"unit", lm::Variant(L"Hz")}},
         L" Hz ", L"Min value = 0.0 Hz \nMax value = 50.0 Hz ", L"2.5"},
        {"a unit that is no text stays as it is", integer,
         {{L"value", lm::Variant(int32_t{1})}, {L"unit", lm::Variant(int32_t{5})}}, nullptr, nullptr, L"1"},
        {"unsigned with a tolerable value outside", unsignedInteger,
         {{L"value", lm::Variant(uint32_t{7})},
          {L"limit_hi", lm::Variant(uint32_t{100})},
          {L"value_tolerable", lm::Variant(uint32_t{4000000000u})}},
         nullptr, L"Max value = 100\nTolerable value = 4000000000", L"7"},
        {"hexadecimal limits", hex,
         {{L"value", lm::Variant(uint32_t{20})},
          {L"limit_lo", lm::Variant(uint32_t{16})},
          {L"limit_hi", lm::Variant(uint32_t{255})}},
         nullptr, L"Min value = 16\nMax value = 255", L"20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryGateway gateway;
        for (const auto& [key, value] : c.properties)
            gateway.Cell(1, 1).Add(key, value);
        lmx::PropertyMap* seen = nullptr;
        GridCellPopupEditor* editor = Install(c.make(&gateway, &seen));
        TextPopup* popup = AsText(StartEdit(editor));
        ASSERT_NE(popup, nullptr);

        // The fallback "-" comes back both when there is no unit and when the unit is not text, as
        // with the number 5 in one case.
        EXPECT_EQ(seen->GetStringStrict(wxT("unit"), wxT("-")), c.unit ? wxString(c.unit) : wxString(wxT("-")));
        EXPECT_EQ(seen->HasKey(wxT("helptext")), c.helpText != nullptr);
        if (c.helpText) {
            EXPECT_EQ(seen->GetStringStrict(wxT("helptext"), wxString()), c.helpText);
        }
        EXPECT_TRUE(seen->GetBoolStrict(wxT("selectall")));
        // The text popup works on text, so the value must have been converted whatever type the
        // cell holds; the choice kind converts to a long instead.
        EXPECT_EQ(seen->GetType(wxT("value")), lm::Variant::kString);
        EXPECT_EQ(popup->GetTextCtrl()->GetValue(), c.value);
        EXPECT_EQ(popup->GetTextCtrl()->GetStringSelection(), c.value);
        auto* unitLabel = wxDynamicCast(popup->FindWindow(TextPopup::UnitId), wxStaticText);
        if (c.unit) {
            // Testing the pointer first turns a missing label into a failed check instead of a
            // crash.
            EXPECT_TRUE(unitLabel && unitLabel->GetLabel() == c.unit);
        }

        popup->Cancel();
        Flush();
        // Must stay last in the round, since seen points into the editor that is released here.
        grid->SetCellEditor(1, 1, nullptr);
    }
}

TEST_F(GridEditorTest, ATolerableValueOfOneCellIsNotAcceptedInTheNext)
{
    MemoryGateway gateway;
    for (int row : {0, 1}) {
        gateway.Cell(row, 1).Add(wxT("value"), lm::Variant(int32_t{15}));
        gateway.Cell(row, 1).Add(wxT("limit_lo"), lm::Variant(int32_t{10}));
        gateway.Cell(row, 1).Add(wxT("limit_hi"), lm::Variant(int32_t{20}));
    }
    // Row 0 alone tolerates 0, which lies outside the limits 10 to 20 that both rows share.
    gateway.Cell(0, 1).Add(wxT("value_tolerable"), lm::Variant(int32_t{0}));
    auto* editor = new lmx::GridCellLongPopupEditor(&gateway);
    // The column attribute gives both rows the same editor object, so anything it kept from row 0
    // would still be there in row 1. The grid takes over the attribute, and the attribute the
    // editor.
    grid->SetColAttr(1, [editor] {
        auto* attr = new wxGridCellAttr;
        attr->SetEditor(editor);
        return attr;
    }());

    const int expected[] = {lmx::TextValidator::ResultOk, lmx::TextValidator::ResultTooSmall};
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        TextPopup* popup = AsText(StartEdit(editor, row, 1));
        ASSERT_NE(popup, nullptr);
        auto* validator = wxDynamicCast(popup->GetTextCtrl()->GetValidator(), lmx::TextValidator);
        ASSERT_NE(validator, nullptr);
        // In row 0 the text "0" passes as the tolerable value. In row 1 it is merely below 10 and
        // must be too small; if the tolerance were carried over, it would pass there too.
        EXPECT_EQ(validator->GetValidationResult(wxT("0")), expected[row]);
        popup->Cancel();
        Flush();
    }
}

TEST_F(GridEditorTest, TheTextFieldCoversTheCell)
{
    grid->SetColSize(1, 140);
    auto* editor = Install(new lmx::GridCellStringPopupEditor);
    TextPopup* popup = AsText(StartEdit(editor));
    ASSERT_NE(popup, nullptr);
    lmx::GridCellPopupEditorCtrl* placeholder = editor->GetPopupCtrl();
    ASSERT_NE(placeholder, nullptr);
    // This control takes the cell's place in the grid but stays hidden; its client width is the
    // measure for the popup's text field.
    EXPECT_FALSE(placeholder->IsShown());
    EXPECT_EQ(placeholder->GetName(), wxT("control"));
    EXPECT_EQ(popup->GetName(), wxT("lmxTextEditWithUnitPopupWindow"));
    EXPECT_EQ(popup->GetTextCtrl()->GetSize().GetWidth(), placeholder->GetClientSize().GetWidth());
    // CellToRect gives unscrolled grid coordinates. They are converted to the grid window and then
    // to the screen, where they can be compared with the field's position in another top-level
    // window.
    const wxPoint cellOrigin =
        grid->GetGridWindow()->ClientToScreen(grid->CalcScrolledPosition(grid->CellToRect(1, 1).GetTopLeft()));
    const wxPoint fieldOrigin = popup->ClientToScreen(popup->GetTextCtrl()->GetPosition());
    // The field is expected one pixel inside the cell, give or take two: an offset from -1 to 3
    // pixels passes.
    EXPECT_LE(std::abs(fieldOrigin.x - cellOrigin.x - 1), 2);
    EXPECT_LE(std::abs(fieldOrigin.y - cellOrigin.y - 1), 2);
    popup->Cancel();
    Flush();
}

TEST_F(GridEditorTest, TypingIntoTheGridStartsTheEditWithThatCharacter)
{
    struct Case {
        const char* name;
        wxKeyEvent key;
        bool starts;
        const wchar_t* text; // the popup's text when it started
        bool allSelected;
    };
    const Case cases[] = {
        {"a digit replaces the value", Char('7'), true, L"7", false},
        {"F2 keeps the value, all selected", Special(WXK_F2), true, L"42", true},
        {"a letter the number validator refuses", Char('x'), false, nullptr, false},
        {"Delete", Key(WXK_DELETE, WXK_DELETE), false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetCellValue(1, 1, wxT("42"));
        auto* editor = Install(new lmx::GridCellLongPopupEditor);
        TypeIntoGrid(c.key);
        EXPECT_EQ(grid->IsCellEditControlEnabled(), c.starts);
        TextPopup* popup = AsText(editor->GetOpenPopup());
        EXPECT_EQ(popup != nullptr, c.starts);
        if (popup) {
            // The grid opened this popup itself, without StartEdit, so the guard against losing
            // the focus has to be added here.
            KeepOpenWhenOthersTakeTheFocus(popup);
            EXPECT_EQ(popup->GetTextCtrl()->GetValue(), c.text);
            // After a digit nothing may be selected, or the next key would replace that digit
            // instead of following it. After F2 the whole old text is selected.
            EXPECT_EQ(popup->GetTextCtrl()->GetStringSelection(), c.allSelected ? wxString(c.text) : wxString());
            popup->Cancel();
            Flush();
        }
        EXPECT_FALSE(grid->IsCellEditControlEnabled());
        EXPECT_EQ(grid->GetCellValue(1, 1), wxT("42"));
        grid->SetCellEditor(1, 1, nullptr);
    }
}

TEST_F(GridEditorTest, AKeyStartingTheNextEditReachesTheNewPopupBeforeTheOldIsGone)
{
    grid->SetCellValue(1, 1, wxT("42"));
    auto* editor = Install(new lmx::GridCellLongPopupEditor);
    lmx::PopupWindow* first = StartEdit(editor);
    ASSERT_NE(first, nullptr);
    first->Cancel();
    // The edit ends now; the closed popup is destroyed only at idle time.
    wxTheApp->ProcessPendingEvents();
    ASSERT_FALSE(grid->IsCellEditControlEnabled());

    TypeIntoGrid(Char('9'));
    TextPopup* second = AsText(editor->GetOpenPopup());
    ASSERT_NE(second, nullptr);
    KeepOpenWhenOthersTakeTheFocus(second);
    // The first popup has not been destroyed yet, so its address cannot have been reused and
    // different pointers do mean different windows.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetTextCtrl()->GetValue(), wxT("9"));
    second->Cancel();
    Flush();
}

TEST_F(GridEditorTest, KeystrokesOnTheServerEditACellAndGiveTheGridBackItsKeys)
{
    struct Case {
        const char* name;
        std::vector<int> keys;
        const wchar_t* cell;
    };
    // The first 7 starts the edit and replaces 42, and later keys are appended: 7, 3, Enter gives
    // 73. Escape leaves 42 in the cell. The x is dropped by the validator, so 7, x, 1 gives 71.
    const Case cases[] = {
        {"typed and confirmed", {'7', '3', WXK_RETURN}, L"73"},
        {"typed and escaped", {'7', WXK_ESCAPE}, L"42"},
        {"a letter the number validator refuses is not typed", {'7', 'x', '1', WXK_RETURN}, L"71"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetCellValue(1, 1, wxT("42"));
        auto* editor = Install(new lmx::GridCellLongPopupEditor);
        grid->SetGridCursor(1, 1);
        grid->SetFocus();
        YieldToTheServer();
        wxWindow* gridFocus = wxWindow::FindFocus();
        // Either window may hold the grid's focus; which one it was is remembered, because the
        // same one must have it again after the edit.
        ASSERT_TRUE(gridFocus == grid || gridFocus == grid->GetGridWindow());

        // The simulator sends key strokes through the X server, so focus changes and key routing
        // are tested too, which TypeIntoGrid does not do.
        wxUIActionSimulator keyboard;
        for (int key : c.keys) {
            keyboard.Char(key);
            YieldToTheServer();
            // The popup appears with the first key and may be gone after the last, so it is looked
            // up again after each key.
            if (auto* popup = editor->GetOpenPopup())
                KeepOpenWhenOthersTakeTheFocus(popup);
        }
        Flush();
        EXPECT_FALSE(grid->IsCellEditControlEnabled());
        EXPECT_EQ(grid->GetCellValue(1, 1), c.cell);
        EXPECT_EQ(wxWindow::FindFocus(), gridFocus);
        // The cursor moves from row 1 to row 2 only if the grid really receives the keyboard
        // again; the focus check alone would not show that.
        keyboard.Char(WXK_DOWN);
        YieldToTheServer();
        EXPECT_EQ(grid->GetGridCursorRow(), 2);
        grid->SetCellEditor(1, 1, nullptr);
    }
}

TEST(GridEditorKeys, OnlyKeysThatCanBeginAValueStartAnEdit)
{
    struct Case {
        const char* name;
        wxKeyEvent key;
        bool text;
        bool number;
        bool hex;
        bool choice;
    };
    // Ctrl or Alt alone makes a key a command and rules it out, while both together count as AltGr
    // and leave the character to decide. The special hardware key is refused although it carries
    // the character 'a', so the key code counts as well as the character.
    const Case cases[] = {
        {"letter", Char('a'), true, false, true, true},
        {"digit", Char('5'), true, true, true, true},
        {"minus", Char('-'), true, true, false, true},
        {"letter beyond hex digits", Char('g'), true, false, false, true},
        {"blank", Char(' '), true, false, false, true},
        {"Delete", Key(WXK_DELETE, WXK_DELETE), false, false, false, false},
        {"Tab", Key(WXK_TAB, WXK_TAB), false, false, false, false},
        {"F3", Special(WXK_F3), false, false, false, false},
        {"F4 drops the choice list down", Special(WXK_F4), false, false, false, true},
        {"Shift alone", Special(WXK_SHIFT), false, false, false, false},
        {"a special hardware key", Key(WXK_SPECIAL1, 'a'), false, false, false, false},
        {"Ctrl+letter", Char('a', true), false, false, false, false},
        {"Alt+digit", Char('5', false, true), false, false, false, false},
        {"AltGr character", Char('@', true, true), true, false, false, true},
        {"AltGr digit", Char('5', true, true), true, true, true, true},
    };
    // The smart pointers release the editors at the end; no grid is needed to ask about keys.
    wxGridCellEditorPtr text(new lmx::GridCellStringPopupEditor);
    wxGridCellEditorPtr base(new GridCellPopupEditor);
    wxGridCellEditorPtr number(new lmx::GridCellLongPopupEditor);
    wxGridCellEditorPtr unsignedNumber(new lmx::GridCellULongPopupEditor);
    wxGridCellEditorPtr hex(new lmx::GridCellHexPopupEditor);
    wxGridCellEditorPtr choice(new lmx::GridCellChoicePopupEditor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // IsAcceptedKey takes a non-const reference, so the constant case is copied.
        wxKeyEvent key(c.key);
        EXPECT_EQ(text->IsAcceptedKey(key), c.text);
        EXPECT_EQ(base->IsAcceptedKey(key), c.text);
        EXPECT_EQ(number->IsAcceptedKey(key), c.number);
        EXPECT_EQ(hex->IsAcceptedKey(key), c.hex);
        EXPECT_EQ(choice->IsAcceptedKey(key), c.choice);
    }
    // No sign in an unsigned number.
    wxKeyEvent minus = Char('-');
    EXPECT_FALSE(unsignedNumber->IsAcceptedKey(minus));
}

TEST_F(GridEditorTest, F4OpensTheChoiceListDroppedDownOtherKeysClosed)
{
    struct Case {
        const char* name;
        wxKeyEvent key;
        bool dropDown;
        int selection;
    };
    const Case cases[] = {
        {"F4", Special(WXK_F4), true, 0},
        {"F2 after F4", Special(WXK_F2), false, 0},
        {"a letter selects its entry", Char('b'), false, 1},
        {"F4 again", Special(WXK_F4), true, 0},
    };
    MemoryGateway gateway;
    gateway.Cell(1, 1).Add(wxT("value"), lm::Variant(L"0"));
    gateway.Cell(1, 1).Add(wxT("choice_list"), lm::Variant(L"alpha,beta"));
    // One editor serves all rounds, so a drop-down request left over from F4 would show up in the
    // F2 round that follows.
    auto* editor = Install(new Capturing<lmx::GridCellChoicePopupEditor>(&gateway));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypeIntoGrid(c.key);
        auto* popup = wxDynamicCast(editor->GetOpenPopup(), lmx::ChoicePopupWindow);
        ASSERT_NE(popup, nullptr);
        KeepOpenWhenOthersTakeTheFocus(popup);
        EXPECT_EQ(popup->GetName(), wxT("lmxChoicePopupWindowNameStr"));
        EXPECT_EQ(editor->seen.GetBoolStrict(wxT("show_drop_down_list")), c.dropDown);
        // The list drops down only while events are being handled, so its state is checked after
        // the yield, whereas the flag in the property list is there at once.
        YieldToTheServer();
        EXPECT_EQ(popup->IsListShown(), c.dropDown);
        // The cell holds the text "0", but the choice popup gets the index as a long. The key b
        // then selects "beta", index 1, in place of the cell's 0.
        EXPECT_EQ(editor->seen.GetType(wxT("value")), lm::Variant::kLong);
        EXPECT_EQ(popup->GetChoice()->GetSelection(), c.selection);
        popup->Cancel();
        Flush();
        EXPECT_FALSE(grid->IsCellEditControlEnabled());
    }
    EXPECT_TRUE(gateway.writes.empty());
}

TEST_F(GridEditorTest, TheChosenEntryIsWrittenBackInTheCellsType)
{
    MemoryGateway gateway;
    gateway.Cell(1, 1).Add(wxT("value"), lm::Variant(uint32_t{0}));
    gateway.Cell(1, 1).Add(wxT("choice_list"), lm::Variant(L"off,slow,fast"));
    auto* editor = Install(new lmx::GridCellChoicePopupEditor(&gateway));
    auto* popup = wxDynamicCast(StartEdit(editor), lmx::ChoicePopupWindow);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetChoice()->GetSelection(), 0);
    // SetSelection sends no event, so the new choice takes effect only when the confirm event
    // below makes the popup read it.
    popup->GetChoice()->SetSelection(2);
    wxCommandEvent confirm(wxEVT_BUTTON, lmx::ChoicePopupWindow::ConfirmButtonId);
    confirm.SetEventObject(popup);
    popup->ProcessWindowEvent(confirm);
    Flush();
    EXPECT_FALSE(grid->IsCellEditControlEnabled());
    ASSERT_EQ(gateway.writes.size(), 1u);
    // The chosen index 2, "fast", goes back as an unsigned long because the cell held one.
    EXPECT_EQ(gateway.writes[0].value.GetType(), lm::Variant::kULong);
    EXPECT_EQ(gateway.writes[0].value.GetULong(), 2u);
}

TEST(GridEditorWithoutGrid, DoesNothingAndReportsNoChange)
{
    // Declared before both editors and so destroyed after them, as they keep a plain pointer to
    // it.
    MemoryGateway gateway;
    wxGridCellEditorPtr editor(new lmx::GridCellDoublePopupEditor(&gateway));
    // No grid has created the editor's control at this point, so the calls from here to EndEdit
    // must cope without a control or a popup.
    editor->BeginEdit(0, 0, nullptr);
    wxKeyEvent key = Char('1');
    editor->StartingKey(key);
    EXPECT_FALSE(editor->EndEdit(0, 0, nullptr, wxString(), nullptr));
    EXPECT_EQ(editor->GetValue(), wxString());
    auto* popupEditor = static_cast<GridCellPopupEditor*>(editor.get());
    EXPECT_FALSE(popupEditor->IsChanged());
    EXPECT_TRUE(popupEditor->GetPopupValue().IsNull());
    EXPECT_EQ(popupEditor->GetOpenPopup(), nullptr);

    // A clone is the same kind over the same gateway.
    wxGridCellEditorPtr clone(editor->Clone());
    auto* cloned = dynamic_cast<lmx::GridCellDoublePopupEditor*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    // The clone shares the gateway instead of cloning it, so the gateway has to outlive both
    // editors.
    EXPECT_EQ(cloned->GetGateway(), &gateway);
}

} // namespace

