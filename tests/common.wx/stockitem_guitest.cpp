/*
 * Checks the labels, accelerators, help texts and id ranges of the stock items, and that labels
 * come from the program's resource texts. Tests that need a translated Cancel text hold a
 * Translated object, which changes the shared text for its own scope only. The last test follows
 * the labels into a real menu and real buttons, where the shown text is read from GTK itself.
 */
#include "common.wx/lmxstandardtexts.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stockitem.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// The text the toolkit shows on the button: a stock button shows the
// toolkit's own text, whatever label the program gave it.
wxString ShownButtonText(wxButton* button)
{
    using LabelOf = const char* (*)(void*);
    using UsesStock = int (*)(void*);
    // The functions are looked up among the libraries already loaded, so the test needs no GTK
    // headers. If one is absent, the returned text matches no expected label and the test fails
    // with a readable value.
    auto labelOf = reinterpret_cast<LabelOf>(dlsym(RTLD_DEFAULT, "gtk_button_get_label"));
    auto usesStock = reinterpret_cast<UsesStock>(dlsym(RTLD_DEFAULT, "gtk_button_get_use_stock"));
    if (!labelOf || !usesStock)
        return wxT("(no toolkit button)");
    void* widget = button->GetHandle();
    const char* label = labelOf(widget);
    // The prefix keeps a button that uses a GTK stock item from ever matching a plain label. GTK
    // marks the mnemonic with an underscore, so "&Next" is read back as "_Next".
    return usesStock(widget) ? wxT("stock ") + wxString::FromUTF8(label) : wxString::FromUTF8(label ? label : "");
}

// Global because the assert handler is a plain function and can carry no state of its own.
int g_failedAsserts = 0;

void CountAssert(const wxString&, int, const wxString&, const wxString&, const wxString&)
{
    ++g_failedAsserts;
}

// Gives a resource text a translation for the life of the object. The destructor sets an empty
// translation, not the one found at the start, so two objects on the same text must not overlap.
class Translated {
public:
    Translated(lmx::ResText& text, const wxString& translation) : m_text(text) { m_text.SetTranslation(translation); }
    ~Translated() { m_text.SetTranslation(wxEmptyString); }

private:
    lmx::ResText& m_text;
};

} // namespace

TEST(StockItems, LabelsOfCommonButtonsFollowTheResourceTexts)
{
    Translated cancel(lmx::stdtext::ButtonCancel, wxT("&Abbrechen"));
    // The flags choose what is added to the bare label. For Open, both flags give the ampersand, a
    // tab and the key text; Save with the accelerator flag alone has no ampersand; Save As has no
    // accelerator, so that flag adds nothing.
    const struct {
        wxWindowID id;
        long flags;
        wxString label;
    } cases[] = {
        {wxID_CANCEL, wxSTOCK_NOFLAGS, wxT("Abbrechen")},
        {wxID_CANCEL, wxSTOCK_WITH_MNEMONIC, wxT("&Abbrechen")},
        {wxID_OK, wxSTOCK_WITH_MNEMONIC, wxT("&Ok")},
        {wxID_FORWARD, wxSTOCK_NOFLAGS, wxT("Next")},
        {wxID_OPEN, wxSTOCK_WITH_MNEMONIC | wxSTOCK_WITH_ACCELERATOR, wxT("&Open\t") + wxAcceleratorEntry(wxACCEL_CTRL, 'O').ToString()},
        {wxID_SAVE, wxSTOCK_WITH_ACCELERATOR, wxT("Save\t") + wxAcceleratorEntry(wxACCEL_CTRL, 'S').ToString()},
        {wxID_SAVEAS, wxSTOCK_WITH_MNEMONIC | wxSTOCK_WITH_ACCELERATOR, wxT("Save &As...")},
        {wxID_PREVIEW, wxSTOCK_NOFLAGS, wxT("Print preview")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wxGetStockLabel(c.id, c.flags), c.label) << c.id;
}

TEST(StockItems, UnknownIdsHaveNoLabelAndAssertOnce)
{
    g_failedAsserts = 0;
    wxAssertHandler_t previous = wxSetAssertHandler(CountAssert);
    // The enumerators are turned into int because every element of the braced list must have the
    // same type.
    for (wxWindowID id : {int{wxID_CLOSE_ALL}, 5036, int{wxID_ANY}}) {
        EXPECT_FALSE(wxIsStockID(id));
        EXPECT_EQ(wxGetStockLabel(id, wxSTOCK_WITH_MNEMONIC), wxString());
        EXPECT_FALSE(wxGetStockAccelerator(id).IsOk());
        EXPECT_EQ(wxGetStockHelpString(id, wxSTOCK_MENU), wxString());
    }
    wxSetAssertHandler(previous);
    // Three ids and one assertion each, so only one of the four calls made per id may assert.
    EXPECT_EQ(g_failedAsserts, 3);
}

TEST(StockItems, IdsAcceleratorsAndHelp)
{
    // Plain numbers pin down the ranges at their edges and gaps: 5004 and 5006 are stock ids but
    // 5005 is not, and 5140 is one while 5141 is not.
    for (wxWindowID id : {5000, 5004, 5006, 5010, 5013, 5014, 5022, 5030, 5035, 5037, 5041, 5050, 5100, 5104, 5106,
                          5107, 5118, 5140})
        EXPECT_TRUE(wxIsStockID(id)) << id;
    for (wxWindowID id : {5005, 5011, 5036, 5040, 5105, 5108, 5117, 5141})
        EXPECT_FALSE(wxIsStockID(id)) << id;

    const wxAcceleratorEntry copy = wxGetStockAccelerator(wxID_COPY);
    EXPECT_EQ(copy.GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(copy.GetKeyCode(), 'C');
    EXPECT_FALSE(wxGetStockAccelerator(wxID_SAVEAS).IsOk());

    EXPECT_EQ(wxGetStockHelpString(wxID_CUT, wxSTOCK_MENU), wxT("Cut selection"));
    EXPECT_EQ(wxGetStockHelpString(wxID_OPEN, wxSTOCK_MENU), wxString());
}

TEST(StockItems, StockLabelComparisonIsExact)
{
    // An empty label counts as the stock label. Otherwise the text must match with or without its
    // mnemonic, and case matters, so "OK" is not "Ok".
    EXPECT_TRUE(wxIsStockLabel(wxID_OK, wxEmptyString));
    EXPECT_TRUE(wxIsStockLabel(wxID_OK, wxT("&Ok")));
    EXPECT_TRUE(wxIsStockLabel(wxID_OK, wxT("Ok")));
    EXPECT_FALSE(wxIsStockLabel(wxID_OK, wxT("OK")));
    EXPECT_FALSE(wxIsStockLabel(wxID_OK, wxT("&OK")));
    EXPECT_FALSE(wxIsStockLabel(5036, wxT("x")));
}

TEST(StockItems, TheToolkitsOwnWindowsUseThem)
{
    Translated cancel(lmx::stdtext::ButtonCancel, wxT("&Abbrechen"));
    wxMenu menu;
    // Appended by id alone, so the item has to fetch its label from the stock texts.
    wxMenuItem* item = menu.Append(wxID_CANCEL);
    EXPECT_EQ(item->GetItemLabelText(), wxT("Abbrechen"));

    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("stock"));
    auto* button = new wxButton(frame, wxID_CANCEL);
    EXPECT_EQ(wxStripMenuCodes(button->GetLabel()), wxT("Abbrechen"));
    // Shown as the program labels it, not as the toolkit's own stock item.
    EXPECT_EQ(ShownButtonText(button), wxT("_Abbrechen"));
    auto* next = new wxButton(frame, wxID_FORWARD, wxT("&Next"));
    EXPECT_EQ(ShownButtonText(next), wxT("_Next"));
    // The label is moved away and back, so that the second call really changes it to the text of a
    // stock item. The button must still show it as a plain label.
    next->SetLabel(wxT("&Finish"));
    next->SetLabel(wxT("&Next"));
    EXPECT_EQ(ShownButtonText(next), wxT("_Next"));
    frame->Destroy();
}
