#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxwindowpos.h"
#include "tests/support/screenshot.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/statbmp.h>
#include <wx/timer.h>
#include <wx/app.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Switches the message hook off, so that the real dialog opens.
class RealDialogs {
public:
    RealDialogs() : m_saved(lmx::SetMessageBoxHandler({})) {}
    ~RealDialogs() { lmx::SetMessageBoxHandler(m_saved); }

private:
    lmx::MessageBoxHandler m_saved;
};

// Runs the steps inside the modal loop of the next dialog shown; a dialog the
// steps leave open is ended with -1 after five seconds, so no test hangs.
class DriveModal : public wxModalDialogHook {
public:
    explicit DriveModal(std::function<void(lmx::MessageDialog&)> steps) : m_steps(std::move(steps))
    {
        Register();
        m_watchdog.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (m_dialog && m_dialog->IsModal())
                m_dialog->EndModal(-1);
        });
    }
    ~DriveModal() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        m_dialog = dialog;
        auto* box = dynamic_cast<lmx::MessageDialog*>(dialog);
        wxTheApp->CallAfter([this, box] {
            ASSERT_NE(box, nullptr);
            m_steps(*box);
        });
        m_watchdog.StartOnce(5000);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        m_watchdog.Stop();
        m_dialog = nullptr;
    }

private:
    std::function<void(lmx::MessageDialog&)> m_steps;
    wxDialog* m_dialog = nullptr;
    wxTimer m_watchdog;
};

enum class Action { Press, Escape, CloseBox, CancelCommand, EscapeThenPress };

void Press(wxDialog& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

void PressEscape(wxDialog& dialog)
{
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    dialog.ProcessWindowEvent(key);
}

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
    case Action::EscapeThenPress:
        PressEscape(dialog);
        EXPECT_TRUE(dialog.IsModal()) << "Esc must not end this box";
        Press(dialog, buttonId);
        break;
    }
}

std::vector<int> ButtonIds(const wxDialog& dialog)
{
    std::vector<int> ids;
    for (const wxWindow* child : dialog.GetChildren()) {
        if (dynamic_cast<const wxButton*>(child))
            ids.push_back(child->GetId());
    }
    return ids;
}

wxString ButtonLabel(wxDialog& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    return button ? button->GetLabel() : wxString();
}

wxStaticBitmap* IconOf(wxDialog& dialog)
{
    return dynamic_cast<wxStaticBitmap*>(wxWindow::FindWindowByName("staticBitmap", &dialog));
}

wxString ClipboardText()
{
    wxTextDataObject data;
    if (!wxTheClipboard->Open())
        return "<closed>";
    wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    return data.GetText();
}

void SetClipboardText(const wxString& text)
{
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
}

} // namespace

TEST(MessageDialog, StandardButtonsFollowTheStyle)
{
    enum Picture { NoIcon, ArtIcon, EmptyIcon };
    struct Case {
        long style;
        std::vector<int> buttons;
        bool closeBox;
        bool resizable;
        Picture icon;
    } const cases[] = {
        {0x20400, {wxID_CLOSE}, true, false, ArtIcon},
        {0x18, {wxID_YES, wxID_NO}, false, false, NoIcon},
        {0x4, {}, false, false, NoIcon},
        {0x10001, {wxID_OK}, true, false, ArtIcon},
        {0x30003, {wxID_OK, wxID_CANCEL}, true, false, EmptyIcon},
        {0x7FB, {5100, 5101, 5103, 5104, 5113, 5114, 5115, 5116, 5117, 5001}, true, false, NoIcon},
        {0x10080000 | lmx::MD_RETRY, {wxID_RETRY}, false, true, ArtIcon},
    };
    for (const Case& c : cases) {
        lmx::MessageDialog dialog(nullptr, "message", "caption", c.style);
        EXPECT_EQ(ButtonIds(dialog), c.buttons) << std::hex << c.style;
        EXPECT_EQ(dialog.HasFlag(wxCLOSE_BOX), c.closeBox) << std::hex << c.style;
        EXPECT_EQ(dialog.HasFlag(wxRESIZE_BORDER), c.resizable) << std::hex << c.style;
        EXPECT_EQ(dialog.GetName(), "dialog");
        EXPECT_EQ(dialog.GetTitle(), "caption");
        wxStaticBitmap* icon = IconOf(dialog);
        EXPECT_EQ(icon != nullptr, c.icon != NoIcon) << std::hex << c.style;
        if (icon) {
            EXPECT_EQ(icon->GetBitmap().IsOk(), c.icon == ArtIcon) << std::hex << c.style;
        }
    }
}

TEST(MessageDialog, ButtonsCarryTheStandardLabels)
{
    lmx::MessageDialog dialog(nullptr, "m", "c", 0x7FB);
    const std::pair<int, const char*> labels[] = {
        {wxID_OK, "&Ok"},       {wxID_CANCEL, "&Cancel"},     {wxID_YES, "&Yes"},     {wxID_NO, "&No"},
        {wxID_YESTOALL, "&Yes to All"}, {wxID_NOTOALL, "&No to All"}, {wxID_ABORT, "&Abort"},
        {wxID_RETRY, "&Retry"}, {wxID_IGNORE, "&Ignore"},     {wxID_CLOSE, "&Close"},
    };
    for (const auto& [id, label] : labels)
        EXPECT_EQ(ButtonLabel(dialog, id), label);
}

TEST(MessageDialog, OwnButtonsSkipEmptyPairs)
{
    lmx::MessageDialog dialog(nullptr, "m", "c", 0x40000, 7001, "First", 0, "No id", 7003, "", 7004, "Fourth");
    EXPECT_EQ(ButtonIds(dialog), (std::vector<int>{7001, 7004}));
    EXPECT_EQ(ButtonLabel(dialog, 7004), "Fourth");
    EXPECT_FALSE(dialog.HasFlag(wxCLOSE_BOX));
    EXPECT_NE(IconOf(dialog), nullptr);

    lmx::MessageDialog withCancel(nullptr, "m", "c", 0, 7001, "First", wxID_CANCEL, "Back", 0, "", 0, "");
    EXPECT_TRUE(withCancel.HasFlag(wxCLOSE_BOX));
    lmx::MessageDialog withEscape(nullptr, "m", "c", lmx::MD_ESCAPE_BUTTON1, 7001, "First", 0, "", 0, "", 0, "");
    EXPECT_TRUE(withEscape.HasFlag(wxCLOSE_BOX));
}

TEST(MessageDialog, ModalResultsOfStandardBoxes)
{
    struct Case {
        long style;
        Action action;
        int button;
        int expected;
    } const cases[] = {
        {0x20400, Action::Press, wxID_CLOSE, wxID_CLOSE},
        {0x20400, Action::Escape, 0, wxID_CLOSE},
        {0x20400, Action::CloseBox, 0, wxID_CLOSE},
        {0x20400, Action::CancelCommand, 0, wxID_CANCEL},
        {0x10001, Action::Escape, 0, wxID_OK},
        {0x10001, Action::CloseBox, 0, wxID_OK},
        {0x10001, Action::CancelCommand, 0, wxID_CANCEL},
        {0x20003, Action::Press, wxID_CANCEL, wxID_CANCEL},
        {0x20003, Action::Escape, 0, wxID_CANCEL},
        {0x20003, Action::CloseBox, 0, wxID_CANCEL},
        {0x18, Action::EscapeThenPress, wxID_NO, wxID_NO},
        {0x18, Action::Press, wxID_YES, wxID_YES},
        {0x2040018, Action::Press, wxID_NO, wxID_NO},
    };
    RealDialogs real;
    for (const Case& c : cases) {
        DriveModal drive([&c](lmx::MessageDialog& dialog) { Act(dialog, c.action, c.button); });
        EXPECT_EQ(lmx::ShowMessageDialog(nullptr, "Question?", "DRAVONpc", c.style), c.expected)
            << std::hex << c.style << " action " << static_cast<int>(c.action);
    }
}

TEST(MessageDialog, ModalResultsOfOwnButtons)
{
    RealDialogs real;
    struct Case {
        std::function<int()> show;
        Action action;
        int button;
        int expected;
    } const cases[] = {
        {[] { return lmx::ShowMessageDialogTwoButtons(nullptr, "Go on?", "c", 0x240000, "Go", "Stop"); },
         Action::Escape, 0, wxID_ABORT},
        {[] { return lmx::ShowMessageDialogTwoButtons(nullptr, "Go on?", "c", 0x240000, "Go", "Stop"); },
         Action::CloseBox, 0, wxID_ABORT},
        {[] { return lmx::ShowMessageDialogTwoButtons(nullptr, "Go on?", "c", 0x240000, "Go", "Stop"); },
         Action::CancelCommand, 0, wxID_ABORT},
        {[] { return lmx::ShowMessageDialogTwoButtons(nullptr, "Go on?", "c", 0x240000, "Go", "Stop"); },
         Action::Press, wxID_OK, wxID_OK},
        {[] {
             return lmx::ShowMessageDialogThreeButtons(nullptr, "Save?", "c", 0x440000, "Save", wxID_CLOSE,
                                                        "Discard", "Cancel");
         },
         Action::Escape, 0, wxID_ABORT},
        {[] {
             return lmx::ShowMessageDialogThreeButtons(nullptr, "Save?", "c", 0x440000, "Save", wxID_CLOSE,
                                                        "Discard", "Cancel");
         },
         Action::Press, wxID_CLOSE, wxID_CLOSE},
        {[] { return lmx::ShowMessageDialogOneButton(nullptr, "m", "c", 0, 7001, "Only"); }, Action::Press, 7001,
         7001},
        {[] {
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
    lmx::ShowMessageDialog(nullptr, "Delete?", "c", 0x2040018);
    ASSERT_NE(noButton, nullptr);
    EXPECT_EQ(focused, noButton);
}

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
        SetClipboardText("untouched");
        wxKeyEvent key(wxEVT_KEY_UP);
        key.m_keyCode = 'C';
        key.SetControlDown(true);
        dialog.FindWindow(wxID_CLOSE)->ProcessWindowEvent(key);
        copied = ClipboardText();
        Press(dialog, wxID_CLOSE);
    });
    EXPECT_EQ(lmx::ShowErrorMessage(nullptr, "boom", &details), wxID_CLOSE);
    EXPECT_EQ(caption, "Error - DRAVONpc");
    EXPECT_TRUE(resizable);
    EXPECT_EQ(rows, (std::vector<wxString>{"a", "b"}));
    EXPECT_EQ(copied, "boom\n\na\nb\n");
}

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
    wxCommandEvent copy(wxEVT_MENU, wxID_COPY);
    dialog.ProcessWindowEvent(copy);
    EXPECT_EQ(ClipboardText(), "from the menu");
}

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
    ASSERT_LT(natural.x, natural.y * 3 / 2);
    EXPECT_EQ(size.x, (natural.y * 3 / 2 + natural.x) / 2);
    parent->Destroy();
}

TEST(MessageDialog, ErrorCaptionAndTextsAreRegisteredOnce)
{
    EXPECT_EQ(lmx::GetErrorCaption(), "Error - DRAVONpc");
    struct Key {
        const char* group;
        const char* key;
    } const keys[] = {{"ErrorMessage", "Title"}, {"Application", "SW.DefaultCase"}, {"Application", "SW.Internal"}};
    for (const Key& k : keys) {
        int count = 0;
        for (const lmx::ResText* text : lmx::GetResTextRegistry())
            count += text->GetGroup() == k.group && text->GetKey() == k.key;
        EXPECT_EQ(count, 1) << k.group << "/" << k.key;
    }
}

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
                                              0x2040018); }},
        {"messagedialog_error_details",
         [&] { return lmx::ShowErrorMessage(parent, "E10102 File 'drive.dpf' not found!", &details); }},
        {"messagedialog_three_buttons",
         [&] {
             return lmx::ShowMessageDialogThreeButtons(parent, "Save the parameter file?", "DRAVONpc", 0x440000,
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
            Press(dialog, buttons.front());
        });
        shot.show();
        EXPECT_FALSE(saved.empty()) << shot.name;
        ASSERT_TRUE(grabbed.IsOk());
        // Something was drawn: more than a plain background.
        EXPECT_GT(lmtest::CountColours(grabbed), 2u) << shot.name;
    }
    parent->Destroy();
}
