/*
 * Tests the message box in two ways. Some tests build a MessageDialog on the stack and examine it
 * or feed it events with no modal loop. The others call the Show functions for real: RealDialogs
 * first, then a DriveModal holding the steps, then the call, which returns once the steps or the
 * watchdog have ended the box. What the steps learn goes into locals of the test and is compared
 * afterwards. Clipboard checks share one system clipboard, so they put a known text there before
 * they copy.
 */
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxwindowpos.h"
#include "tests/support/screenshot.h"
#include "tests/support/xevents.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/statbmp.h>
#include <wx/timer.h>
#include <wx/app.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Switches the message hook off, so that the real dialog opens.
class RealDialogs {
public:
    // The setter hands back the handler it replaces, so this one call both clears the hook and
    // keeps what the destructor must put back.
    RealDialogs() : m_saved(lmx::SetMessageBoxHandler({})) {}
    ~RealDialogs() { lmx::SetMessageBoxHandler(m_saved); }

private:
    lmx::MessageBoxHandler m_saved;
};

// Runs the steps inside the modal loop of the next dialog shown; a dialog the
// steps leave open is ended with -1 after five seconds, so no test hangs.
class DriveModal : public wxModalDialogHook {
public:
    // Must be constructed before the call that opens the box and outlive it: Register makes
    // wxWidgets call Enter and Exit around ShowModal, and the queued step and the timer both use
    // this object.
    explicit DriveModal(std::function<void(lmx::MessageDialog&)> steps) : m_steps(std::move(steps))
    {
        Register();
        m_watchdog.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            // EndModal is valid only while the dialog runs its modal loop, so a box that the steps
            // have already ended is left alone and keeps its own result.
            if (m_dialog && m_dialog->IsModal())
                m_dialog->EndModal(-1);
        });
    }
    ~DriveModal() override { Unregister(); }

protected:
    // Called by wxWidgets from ShowModal before the modal loop runs. The steps can't run here, as
    // there is no loop yet that they could end, so they are queued for the loop to pick up.
    int Enter(wxDialog* dialog) override
    {
        m_dialog = dialog;
        // Null when some other kind of dialog opens. The assertion in the queued call then skips
        // the steps, and the watchdog ends that dialog.
        auto* box = dynamic_cast<lmx::MessageDialog*>(dialog);
        wxTheApp->CallAfter([this, box] {
            ASSERT_NE(box, nullptr);
            m_steps(*box);
        });
        m_watchdog.StartOnce(5000);
        // wxID_NONE lets ShowModal go on and open the dialog; another value would be returned as
        // the result without showing anything.
        return wxID_NONE;
    }
    // Runs when the modal loop is over. Stopping the timer and dropping the pointer keeps the
    // watchdog from touching a dialog that may be gone.
    void Exit(wxDialog*) override
    {
        m_watchdog.Stop();
        m_dialog = nullptr;
    }

private:
    std::function<void(lmx::MessageDialog&)> m_steps;
    // Set from Enter to Exit, null at other times; not owned.
    wxDialog* m_dialog = nullptr;
    wxTimer m_watchdog;
};

// Ways to end a box. CancelCommand differs from Escape: it sends the dialog a wxID_CANCEL command
// even if no such button exists. A box with just OK answers wxID_OK to Escape but wxID_CANCEL to
// the command.
enum class Action { Press, Escape, CloseBox, CancelCommand };

// Sends the click as an event to the button itself, from where a command event travels up to the
// dialog, so no mouse or focus is needed. If the id is missing, the assertion leaves just this
// function; inside DriveModal the box then stays open until the watchdog returns -1.
void Press(wxDialog& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Hands the dialog the char hook event directly, which tests its Esc handling without the keyboard
// focus. The test that closes every kind of box sends a real key stroke instead.
void PressEscape(wxDialog& dialog)
{
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    dialog.ProcessWindowEvent(key);
}

// Runs one table row against the open box. The buttonId matters for Press alone; rows with another
// action pass 0.
void Act(lmx::MessageDialog& dialog, Action action, int buttonId)
{
    switch (action) {
    case Action::Press:
        Press(dialog, buttonId);
        break;
    case Action::Escape:
        PressEscape(dialog);
        break;
    case Action::CloseBox:
        dialog.Close();
        break;
    case Action::CancelCommand: {
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        dialog.ProcessWindowEvent(cancel);
        break;
    }
    }
}

// Looks at direct children and keeps their order, so comparing the result with a list checks the
// sequence of the buttons as well as their presence. Buttons nested in a panel would not be found.
std::vector<int> ButtonIds(const wxDialog& dialog)
{
    std::vector<int> ids;
    for (const wxWindow* child : dialog.GetChildren()) {
        if (dynamic_cast<const wxButton*>(child))
            ids.push_back(child->GetId());
    }
    return ids;
}

// A missing button gives an empty string, so a comparison with a real label fails instead of
// dereferencing null.
wxString ButtonLabel(wxDialog& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    return button ? button->GetLabel() : wxString();
}

// Searches by the default name wxWidgets gives a static bitmap, limited to this dialog's children.
// Null means the box has no picture control; an empty picture still returns a control.
wxStaticBitmap* IconOf(wxDialog& dialog)
{
    return dynamic_cast<wxStaticBitmap*>(wxWindow::FindWindowByName("staticBitmap", &dialog));
}

wxString ClipboardText()
{
    wxTextDataObject data;
    // The marker text makes a clipboard that can't be opened show up in the failure message,
    // distinct from an empty clipboard.
    if (!wxTheClipboard->Open())
        return "<closed>";
    wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    return data.GetText();
}

void SetClipboardText(const wxString& text)
{
    ASSERT_TRUE(wxTheClipboard->Open());
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
}

// The escape flag picks the button by position, not by id: with Save, Discard and Cancel, Esc
// answers for the third.
const lmx::MessageStyle kSaveQuestion = lmx::MD_ICON_QUESTION | lmx::MD_ESCAPE_BUTTON3;
const lmx::MessageStyle kNoByDefault = lmx::MD_NO_DEFAULT | lmx::MD_ICON_QUESTION | lmx::MD_YES | lmx::MD_NO;
const lmx::MessageStyle kGoOnStyle = lmx::MD_ICON_QUESTION | lmx::MD_ESCAPE_BUTTON2;
// More than one icon: the box shows an empty picture.
const lmx::MessageStyle kTwoIcons = lmx::MD_ICON_WARNING | lmx::MD_ICON_ERROR;
// Used to check both the order of the buttons and their labels in a single box.
const lmx::MessageStyle kEveryButton = lmx::MD_OK | lmx::MD_CANCEL | lmx::MD_YES | lmx::MD_NO | lmx::MD_YES_TO_ALL |
                                       lmx::MD_NO_TO_ALL | lmx::MD_ABORT | lmx::MD_RETRY | lmx::MD_IGNORE |
                                       lmx::MD_CLOSE;

} // namespace

// Builds each box without showing it and compares buttons, frame flags and icon. A style with
// details is the resizable one, and a box with nothing but Retry gets no close box, since none of
// its buttons can stand for closing.
TEST(MessageDialog, StandardButtonsFollowTheStyle)
{
    // Three states, because a picture control can exist without a valid bitmap: two icon flags at
    // once give EmptyIcon, while no icon flag gives no control at all.
    enum Picture { NoIcon, ArtIcon, EmptyIcon };
    struct Case {
        lmx::MessageStyle style;
        std::vector<int> buttons;
        bool closeBox;
        bool resizable;
        Picture icon;
    } const cases[] = {
        {lmx::MD_ICON_ERROR | lmx::MD_CLOSE, {wxID_CLOSE}, true, false, ArtIcon},
        {lmx::MD_YES | lmx::MD_NO, {wxID_YES, wxID_NO}, true, false, NoIcon},
        // A box that names no button still has a way out.
        {lmx::MessageStyle(), {wxID_OK}, true, false, NoIcon},
        {lmx::MD_ICON_WARNING | lmx::MD_OK, {wxID_OK}, true, false, ArtIcon},
        {kTwoIcons | lmx::MD_OK | lmx::MD_CANCEL, {wxID_OK, wxID_CANCEL}, true, false, EmptyIcon},
        {kEveryButton, {5100, 5101, 5103, 5104, 5113, 5114, 5115, 5116, 5117, 5001}, true, false, NoIcon},
        {lmx::MD_DETAILS | lmx::MD_ICON_INFORMATION | lmx::MD_RETRY, {wxID_RETRY}, false, true, ArtIcon},
    };
    for (const Case& c : cases) {
        lmx::MessageDialog dialog(nullptr, "message", "caption", c.style);
        // The style bits are streamed in hex so that a failure tells which row of the table it
        // came from.
        EXPECT_EQ(ButtonIds(dialog), c.buttons) << std::hex << c.style.Bits();
        EXPECT_EQ(dialog.HasFlag(wxCLOSE_BOX), c.closeBox) << std::hex << c.style.Bits();
        EXPECT_EQ(dialog.HasFlag(wxRESIZE_BORDER), c.resizable) << std::hex << c.style.Bits();
        EXPECT_EQ(dialog.GetName(), "dialog");
        EXPECT_EQ(dialog.GetTitle(), "caption");
        wxStaticBitmap* icon = IconOf(dialog);
        EXPECT_EQ(icon != nullptr, c.icon != NoIcon) << std::hex << c.style.Bits();
        if (icon) {
            // The control is known to exist here, so the bitmap's validity separates ArtIcon from
            // EmptyIcon.
            EXPECT_EQ(icon->GetBitmap().IsOk(), c.icon == ArtIcon) << std::hex << c.style.Bits();
        }
    }
}

TEST(MessageDialog, ButtonsCarryTheStandardLabels)
{
    lmx::MessageDialog dialog(nullptr, "m", "c", kEveryButton);
    const std::pair<int, const char*> labels[] = {
        {wxID_OK, "&Ok"},       {wxID_CANCEL, "&Cancel"},     {wxID_YES, "&Yes"},     {wxID_NO, "&No"},
        {wxID_YESTOALL, "&Yes to All"}, {wxID_NOTOALL, "&No to All"}, {wxID_ABORT, "&Abort"},
        {wxID_RETRY, "&Retry"}, {wxID_IGNORE, "&Ignore"},     {wxID_CLOSE, "&Close"},
    };
    // Looks each button up by id, so the order of this table doesn't matter.
    for (const auto& [id, label] : labels)
        EXPECT_EQ(ButtonLabel(dialog, id), label);
}

// Own buttons come as four pairs of id and label. A pair with id 0 or an empty label makes no
// button: of 7001, 0, 7003 and 7004 here, 7001 and 7004 remain.
TEST(MessageDialog, OwnButtonsSkipEmptyPairs)
{
    lmx::MessageDialog dialog(nullptr, "m", "c", lmx::MD_ICON_QUESTION, 7001, "First", 0, "No id", 7003, "", 7004,
                              "Fourth");
    EXPECT_EQ(ButtonIds(dialog), (std::vector<int>{7001, 7004}));
    EXPECT_EQ(ButtonLabel(dialog, 7004), "Fourth");
    // No close box, because nothing says what closing would answer: there is neither a wxID_CANCEL
    // button nor an escape flag. The two boxes below each add one of these and get the close box.
    EXPECT_FALSE(dialog.HasFlag(wxCLOSE_BOX));
    EXPECT_NE(IconOf(dialog), nullptr);

    lmx::MessageDialog withCancel(nullptr, "m", "c", lmx::MessageStyle(), 7001, "First", wxID_CANCEL, "Back", 0, "", 0,
                                  "");
    EXPECT_TRUE(withCancel.HasFlag(wxCLOSE_BOX));
    lmx::MessageDialog withEscape(nullptr, "m", "c", lmx::MD_ESCAPE_BUTTON1, 7001, "First", 0, "", 0, "", 0, "");
    EXPECT_TRUE(withEscape.HasFlag(wxCLOSE_BOX));
}

// Esc and the close box answer with a button the box really has: Close, OK, Cancel before OK, or
// No before Yes. The bare cancel command is expected to return wxID_CANCEL even from boxes without
// that button.
TEST(MessageDialog, ModalResultsOfStandardBoxes)
{
    struct Case {
        lmx::MessageStyle style;
        Action action;
        int button;
        int expected;
    } const cases[] = {
        {lmx::MD_ICON_ERROR | lmx::MD_CLOSE, Action::Press, wxID_CLOSE, wxID_CLOSE},
        {lmx::MD_ICON_ERROR | lmx::MD_CLOSE, Action::Escape, 0, wxID_CLOSE},
        {lmx::MD_ICON_ERROR | lmx::MD_CLOSE, Action::CloseBox, 0, wxID_CLOSE},
        {lmx::MD_ICON_ERROR | lmx::MD_CLOSE, Action::CancelCommand, 0, wxID_CANCEL},
        {lmx::MD_ICON_WARNING | lmx::MD_OK, Action::Escape, 0, wxID_OK},
        {lmx::MD_ICON_WARNING | lmx::MD_OK, Action::CloseBox, 0, wxID_OK},
        {lmx::MD_ICON_WARNING | lmx::MD_OK, Action::CancelCommand, 0, wxID_CANCEL},
        {lmx::MD_ICON_ERROR | lmx::MD_OK | lmx::MD_CANCEL, Action::Press, wxID_CANCEL, wxID_CANCEL},
        {lmx::MD_ICON_ERROR | lmx::MD_OK | lmx::MD_CANCEL, Action::Escape, 0, wxID_CANCEL},
        {lmx::MD_ICON_ERROR | lmx::MD_OK | lmx::MD_CANCEL, Action::CloseBox, 0, wxID_CANCEL},
        {lmx::MD_YES | lmx::MD_NO, Action::Escape, 0, wxID_NO},
        {lmx::MD_YES | lmx::MD_NO, Action::CloseBox, 0, wxID_NO},
        {lmx::MD_YES | lmx::MD_NO, Action::Press, wxID_YES, wxID_YES},
        {kNoByDefault, Action::Press, wxID_NO, wxID_NO},
    };
    RealDialogs real;
    for (const Case& c : cases) {
        // Made anew for each row, since the steps belong to one row. Capturing c by reference
        // works because the steps run inside the Show call below, while c is still alive.
        DriveModal drive([&c](lmx::MessageDialog& dialog) { Act(dialog, c.action, c.button); });
        EXPECT_EQ(lmx::ShowMessageDialog(nullptr, "Question?", "DRAVONpc", c.style), c.expected)
            << std::hex << c.style.Bits() << " action " << static_cast<int>(c.action);
    }
}

// With an escape flag, the cancel command is answered by the flagged button too: the go-on box
// returns wxID_ABORT, not wxID_CANCEL. The two-button form takes no ids; its buttons answer
// wxID_OK and wxID_ABORT.
TEST(MessageDialog, ModalResultsOfOwnButtons)
{
    RealDialogs real;
    struct Case {
        std::function<int()> show;
        Action action;
        int button;
        int expected;
    } const cases[] = {
        {[] { return lmx::ShowMessageDialogTwoButtons(nullptr, "Go on?", "c", kGoOnStyle, "Go", "Stop"); },
         Action::Escape, 0, wxID_ABORT},
        {[] { return lmx::ShowMessageDialogTwoButtons(nullptr, "Go on?", "c", kGoOnStyle, "Go", "Stop"); },
         Action::CloseBox, 0, wxID_ABORT},
        {[] { return lmx::ShowMessageDialogTwoButtons(nullptr, "Go on?", "c", kGoOnStyle, "Go", "Stop"); },
         Action::CancelCommand, 0, wxID_ABORT},
        {[] { return lmx::ShowMessageDialogTwoButtons(nullptr, "Go on?", "c", kGoOnStyle, "Go", "Stop"); },
         Action::Press, wxID_OK, wxID_OK},
        {[] {
             // The three-button form takes an id for the middle button only, here wxID_CLOSE for
             // Discard. The third answers wxID_ABORT whatever its label says.
             return lmx::ShowMessageDialogThreeButtons(nullptr, "Save?", "c", kSaveQuestion, "Save", wxID_CLOSE,
                                                        "Discard", "Cancel");
         },
         Action::Escape, 0, wxID_ABORT},
        {[] {
             return lmx::ShowMessageDialogThreeButtons(nullptr, "Save?", "c", kSaveQuestion, "Save", wxID_CLOSE,
                                                        "Discard", "Cancel");
         },
         Action::Press, wxID_CLOSE, wxID_CLOSE},
        {[] { return lmx::ShowMessageDialogOneButton(nullptr, "m", "c", lmx::MessageStyle(), 7001, "Only"); },
         Action::Press, 7001,
         7001},
        {[] {
             // The four-button form takes all ids from the caller, so Esc returns the plain id 4
             // of the flagged last button.
             return lmx::ShowMessageDialogFourButtons(nullptr, "m", "c", lmx::MD_ESCAPE_BUTTON4, 1, "a", 2, "b", 3,
                                                       "c", 4, "d");
         },
         Action::Escape, 0, 4},
    };
    for (const Case& c : cases) {
        DriveModal drive([&c](lmx::MessageDialog& dialog) { Act(dialog, c.action, c.button); });
        EXPECT_EQ(c.show(), c.expected) << static_cast<int>(c.action);
    }
}

// Every kind of box the program shows, opened for real and closed with the
// Esc key from the keyboard: each closes, and a question takes the answer
// that keeps everything as it was (Cancel, No, Abort), never Yes or Save.
TEST(MessageDialog, EveryKindOfBoxTheProgramShowsClosesWithEscWithTheCautiousAnswer)
{
    // Must stay in scope for the whole loop; with a handler installed, the hook could answer in
    // place of the box and Esc would not be tested.
    RealDialogs real;
    wxArrayString details;
    details.Add(wxT("E1501 Motor speed Language text is missing!"));
    struct Case {
        const char* kind;
        std::function<int()> show;
        // The answer expected after Esc. With Yes, No and Cancel together it is Cancel, not No;
        // with Abort, Retry and Ignore it is Abort.
        int expected;
    } const cases[] = {
        {"information",
         [] { return lmx::ShowMessageDialog(nullptr, "No language", "c", lmx::MD_OK | lmx::MD_ICON_INFORMATION); },
         wxID_OK},
        {"warning", [] { return lmx::ShowMessageDialog(nullptr, "No thread", "c", lmx::MD_ICON_WARNING | lmx::MD_OK); },
         wxID_OK},
        {"error", [] { return lmx::ShowErrorMessage(nullptr, "E1401 The file could not be written."); }, wxID_CLOSE},
        {"error with details", [&] { return lmx::ShowErrorMessage(nullptr, "Text missing", &details); }, wxID_CLOSE},
        {"error, OK or Cancel",
         [] {
             return lmx::ShowMessageDialog(nullptr, "Go on?", "c", lmx::MD_ICON_ERROR | lmx::MD_OK | lmx::MD_CANCEL);
         },
         wxID_CANCEL},
        {"yes/no", [] { return lmx::ShowMessageDialog(nullptr, "Reset?", "c", lmx::MD_YES | lmx::MD_NO); }, wxID_NO},
        {"replace? (no by default)",
         [] {
             return lmx::ShowMessageDialog(nullptr, "Replace 'a.drv'?", "Save as",
                                           lmx::MD_YES | lmx::MD_NO | lmx::MD_NO_DEFAULT | lmx::MD_ICON_QUESTION);
         },
         wxID_NO},
        {"yes/no/cancel",
         [] {
             return lmx::ShowMessageDialog(nullptr, "Save?", "c",
                                           lmx::MD_YES | lmx::MD_NO | lmx::MD_CANCEL | lmx::MD_ICON_QUESTION);
         },
         wxID_CANCEL},
        {"abort/retry/ignore",
         [] {
             return lmx::ShowMessageDialog(nullptr, "No answer", "c",
                                           lmx::MD_ICON_WARNING | lmx::MD_ABORT | lmx::MD_RETRY | lmx::MD_IGNORE);
         },
         wxID_ABORT},
        {"abort/ignore",
         [] {
             return lmx::ShowMessageDialog(nullptr, "Scope", "c", lmx::MD_ICON_ERROR | lmx::MD_ABORT | lmx::MD_IGNORE);
         },
         wxID_ABORT},
        {"save, discard or abort",
         [] {
             return lmx::ShowMessageDialogThreeButtons(nullptr, "Save changes?", "c",
                                                       lmx::MD_ICON_QUESTION | lmx::MD_ESCAPE_BUTTON3, "&Save and exit",
                                                       wxID_CLOSE, "&Discard and exit", "&Abort");
         },
         wxID_ABORT},
        {"go on or stop",
         [] {
             return lmx::ShowMessageDialogTwoButtons(nullptr, "Factory settings?", "c",
                                                     lmx::MD_ICON_QUESTION | lmx::MD_ESCAPE_BUTTON2, "&Ok", "&Abort");
         },
         wxID_ABORT},
    };
    for (const Case& c : cases) {
        // Adds the kind of box to failures reported in this round, including those raised inside
        // the steps.
        SCOPED_TRACE(c.kind);
        DriveModal drive([](lmx::MessageDialog& dialog) {
            // The steps start as soon as the modal loop does, which can be before the window is on
            // the screen, so they wait for that first.
            lmtest::DispatchXEventsUntil([&dialog] { return dialog.IsShownOnScreen(); });
            dialog.Raise();
            // A simulated key goes to whatever window holds the keyboard focus. Sent before the
            // focus is inside this dialog, the Esc would land elsewhere and the box would stay
            // open.
            lmtest::DispatchXEventsUntil([&dialog] {
                const wxWindow* focus = wxWindow::FindFocus();
                return focus && wxGetTopLevelParent(const_cast<wxWindow*>(focus)) == &dialog;
            });
            wxUIActionSimulator().Char(WXK_ESCAPE);
            // The key comes back as an event from the window system, not as a direct call, so the
            // result has to be waited for.
            lmtest::DispatchXEventsUntil([&dialog] { return !dialog.IsModal(); });
        });
        EXPECT_EQ(c.show(), c.expected) << "-1: Esc left the box open";
    }
}

// Reads the focus inside the modal loop, as the box must be open for it to count. Yes then ends
// the box; its result isn't of interest here.
TEST(MessageDialog, NoDefaultPutsTheFocusOnNo)
{
    RealDialogs real;
    wxWindow* focused = nullptr;
    wxWindow* noButton = nullptr;
    DriveModal drive([&](lmx::MessageDialog& dialog) {
        noButton = dialog.FindWindow(wxID_NO);
        focused = wxWindow::FindFocus();
        Press(dialog, wxID_YES);
    });
    lmx::ShowMessageDialog(nullptr, "Delete?", "c", kNoByDefault);
    ASSERT_NE(noButton, nullptr);
    // The box is gone by now. Both pointers are compared as addresses and must not be
    // dereferenced.
    EXPECT_EQ(focused, noButton);
}

// Everything is read while the box is open and checked once ShowErrorMessage has returned. The
// wxID_CLOSE result also shows that the steps ran to their end, since an assertion failing among
// them would leave the box to the watchdog and give -1.
TEST(MessageDialog, ErrorBoxWithDetailsListsThemAndCopiesEverything)
{
    RealDialogs real;
    wxArrayString details;
    details.Add("a");
    details.Add("b");
    wxString copied;
    wxString caption;
    std::vector<wxString> rows;
    bool resizable = false;
    DriveModal drive([&](lmx::MessageDialog& dialog) {
        caption = dialog.GetTitle();
        resizable = dialog.HasFlag(wxRESIZE_BORDER);
        auto* list = dynamic_cast<wxListCtrl*>(wxWindow::FindWindowByName("listCtrl", &dialog));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->GetItemCount(); ++i)
            rows.push_back(list->GetItemText(i));
        // A known text first, so that a copy that does nothing shows as "untouched" and not as a
        // leftover from another test.
        SetClipboardText("untouched");
        wxKeyEvent key(wxEVT_KEY_UP);
        key.m_keyCode = 'C';
        key.SetControlDown(true);
        // Sent to the Close button rather than the dialog: the shortcut has to work while a child
        // of the box has the focus.
        dialog.FindWindow(wxID_CLOSE)->ProcessWindowEvent(key);
        copied = ClipboardText();
        Press(dialog, wxID_CLOSE);
    });
    EXPECT_EQ(lmx::ShowErrorMessage(nullptr, "boom", &details), wxID_CLOSE);
    EXPECT_EQ(caption, "Error - DRAVONpc");
    EXPECT_TRUE(resizable);
    EXPECT_EQ(rows, (std::vector<wxString>{"a", "b"}));
    // The message, an empty line, then each detail on a line of its own, the last one also ended
    // by a line break.
    EXPECT_EQ(copied, "boom\n\na\nb\n");
}

// An empty array and a null pointer are both accepted and add no rows. The copied text keeps the
// blank line after the message, because the details style is set even though nothing is listed.
TEST(MessageDialog, EmptyDetailsLeaveAnEmptyList)
{
    lmx::MessageDialog dialog(nullptr, "boom", "c", lmx::MD_CLOSE | lmx::MD_DETAILS);
    wxArrayString none;
    dialog.AddDetails(&none);
    EXPECT_EQ(dialog.GetCopyText(), "boom\n\n");
    auto* list = dynamic_cast<wxListCtrl*>(wxWindow::FindWindowByName("listCtrl", &dialog));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemCount(), 0);
    dialog.AddDetails(nullptr);
    EXPECT_EQ(dialog.GetCopyText(), "boom\n\n");
}

// Letter case doesn't matter, but Shift or Alt held with Ctrl, a missing Ctrl or another letter
// must leave the clipboard alone. The box has no details, so the copied text is the bare message
// without line breaks.
TEST(MessageDialog, OnlyPlainCtrlCCopies)
{
    struct Case {
        int key;
        bool ctrl;
        bool shift;
        bool alt;
        bool copies;
    } const cases[] = {
        {'C', true, false, false, true},  {'c', true, false, false, true},  {'C', true, true, false, false},
        {'C', true, false, true, false},  {'C', false, false, false, false}, {'V', true, false, false, false},
    };
    lmx::MessageDialog dialog(nullptr, "copy me", "c", lmx::MD_OK);
    dialog.Show();
    for (const Case& c : cases) {
        SetClipboardText("untouched");
        wxKeyEvent key(wxEVT_KEY_UP);
        key.m_keyCode = c.key;
        key.SetControlDown(c.ctrl);
        key.SetShiftDown(c.shift);
        key.SetAltDown(c.alt);
        dialog.ProcessWindowEvent(key);
        EXPECT_EQ(ClipboardText(), c.copies ? "copy me" : "untouched") << c.key << c.ctrl << c.shift << c.alt;
        // A key the box doesn't use must be skipped so that other handlers still get it; the one
        // that copies is consumed.
        EXPECT_EQ(key.GetSkipped(), !c.copies);
    }
    // A disabled box copies nothing.
    SetClipboardText("untouched");
    dialog.Disable();
    wxKeyEvent key(wxEVT_KEY_UP);
    key.m_keyCode = 'C';
    key.SetControlDown(true);
    dialog.ProcessWindowEvent(key);
    EXPECT_EQ(ClipboardText(), "untouched");
}

TEST(MessageDialog, CopyCommandOfTheContextMenu)
{
    lmx::MessageDialog dialog(nullptr, "from the menu", "c", lmx::MD_OK);
    SetClipboardText("untouched");
    // Sends the menu's command directly, so no popup has to be opened, which would block until it
    // is dismissed.
    wxCommandEvent copy(wxEVT_MENU, wxID_COPY);
    dialog.ProcessWindowEvent(copy);
    EXPECT_EQ(ClipboardText(), "from the menu");
}

// Ten short lines make a box that is taller than wide, which is the case where widening shows.
TEST(MessageDialog, OpensNearItsParentAndIsWidened)
{
    auto* parent = new wxFrame(nullptr, wxID_ANY, "parent", wxPoint(100, 100), wxSize(500, 400));
    parent->Show();
    lmx::MessageDialog dialog(parent, "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten", "c",
                              lmx::MD_OK);
    EXPECT_EQ(dialog.GetPosition(), lmx::GetPositionNearParent(parent));
    // Halfway from the natural width towards one and a half times the height.
    const wxSize size = dialog.GetSize();
    const wxSize natural = dialog.GetBestSize();
    // Guards the formula below: a box already wider than one and a half times its height would
    // make the expected width smaller than the natural one.
    ASSERT_LT(natural.x, natural.y * 3 / 2);
    // For a natural size of 200 by 240: 240 * 3 / 2 is 360, and (360 + 200) / 2 gives a width of
    // 280. The divisions are in whole pixels.
    EXPECT_EQ(size.x, (natural.y * 3 / 2 + natural.x) / 2);
    parent->Destroy();
}

// Each text must appear in the registry exactly once: a missing one counts 0 and a duplicate 2,
// and both fail.
TEST(MessageDialog, ErrorCaptionAndTextsAreRegisteredOnce)
{
    EXPECT_EQ(lmx::GetErrorCaption(), "Error - DRAVONpc");
    struct Key {
        const char* group;
        const char* key;
    } const keys[] = {{"ErrorMessage", "Title"}, {"Application", "SW.DefaultCase"}, {"Application", "SW.Internal"}};
    for (const Key& k : keys) {
        int count = 0;
        // The comparison adds 1 for an entry whose group and key both match, otherwise 0.
        for (const lmx::ResText* text : lmx::GetResTextRegistry())
            count += text->GetGroup() == k.group && text->GetKey() == k.key;
        EXPECT_EQ(count, 1) << k.group << "/" << k.key;
    }
}

// Opens three typical boxes over a parent frame and saves a picture of each. The images must be
// taken inside the steps, as the window exists on the screen only during the modal loop.
TEST(MessageDialog, Screenshots)
{
    RealDialogs real;
    auto* parent = new wxFrame(nullptr, wxID_ANY, "parent", wxPoint(100, 100), wxSize(500, 400));
    parent->Show();
    wxArrayString details;
    details.Add("Parameter 1.2: value too large");
    details.Add("Parameter 3.4: unknown id");
    struct Shot {
        const char* name;
        std::function<int()> show;
    } const shots[] = {
        {"messagedialog_question",
         [&] { return lmx::ShowMessageDialog(parent, "Save changes?\nThe drive keeps its values.", "DRAVONpc",
                                              kNoByDefault); }},
        {"messagedialog_error_details",
         [&] { return lmx::ShowErrorMessage(parent, "E10102 File 'drive.dpf' not found!", &details); }},
        {"messagedialog_three_buttons",
         [&] {
             return lmx::ShowMessageDialogThreeButtons(parent, "Save the parameter file?", "DRAVONpc", kSaveQuestion,
                                                        "&Save", wxID_CLOSE, "&Discard", "&Cancel");
         }},
    };
    for (const Shot& shot : shots) {
        wxString saved;
        wxImage grabbed;
        DriveModal drive([&](lmx::MessageDialog& dialog) {
            grabbed = lmtest::GrabWindow(&dialog);
            saved = lmtest::SaveScreenshot(&dialog, shot.name);
            const std::vector<int> buttons = ButtonIds(dialog);
            ASSERT_FALSE(buttons.empty());
            // Closes the box with its first button, whichever that is, so the same steps serve all
            // shots. The result is ignored.
            Press(dialog, buttons.front());
        });
        shot.show();
        // The string also stays empty when the steps never ran, so this catches a box that didn't
        // open as well as a picture that wasn't saved.
        EXPECT_FALSE(saved.empty()) << shot.name;
        ASSERT_TRUE(grabbed.IsOk());
        // Something was drawn: more than a plain background.
        EXPECT_GT(lmtest::CountColours(grabbed), 2u) << shot.name;
    }
    parent->Destroy();
}
