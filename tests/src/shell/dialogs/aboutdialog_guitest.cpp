/*
 * Checks the About box: its texts, the copy key, the two logos with their links, and the ways to
 * close it. The fixture gives the box an empty resources folder and a launcher that only records
 * its arguments, so each test decides which logos exist and no browser starts. Most checks use a
 * box shown without a modal loop and send it events made by hand; the last test runs ShowModal
 * with a driver that ends it.
 */
#include "src/shell/dialogs/aboutdialog.h"

#include "src/base/brandtexts.h"
#include "src/kit/externalopen.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"

#include "common.wx/lmxrestext.h"
#include "common.wx/lmxversion.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/generic/statbmpg.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Gives an empty text both when the clipboard can't be opened and when it holds no text.
wxString ClipboardText()
{
    wxString text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText();
        wxTheClipboard->Close();
    }
    return text;
}

void PutOnClipboard(const wxString& text)
{
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it is created with new and not
        // deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
}

void WriteImage(const std::string& path, wxBitmapType type)
{
    // One plain colour is enough, as only the presence of the file matters. SaveFile needs the wx
    // image handler for the type to be registered, otherwise the assertion fails.
    wxImage image(40, 20);
    image.SetRGB(wxRect(0, 0, 40, 20), 30, 90, 160);
    ASSERT_TRUE(image.SaveFile(wxString(path), type));
}

// Resources of the test's own: logos as a test case needs them, and a
// launcher that records instead of starting a browser.
class AboutDialogTest : public testing::Test {
protected:
    AboutDialogTest()
    {
        wxFileName::Mkdir(wxString(m_dir.File("resources")));
        lmx::SetResourcesDir(wxString(m_dir.File("resources")));
        // The launcher is global and captures this object, so it must be replaced before the
        // fixture goes away.
        external::SetLauncher([this](const std::vector<wxString>& arguments) {
            launched.push_back(arguments);
            return true;
        });
    }
    ~AboutDialogTest() override
    {
        // The box is destroyed first, while the launcher and the resources folder it was opened
        // with are still in place.
        m_dialog.reset();
        external::SetLauncher({});
        lmx::SetResourcesDir(wxString());
    }

    AboutDialog* Open()
    {
        // A second call builds the new box before the old one is destroyed, and pointers from an
        // earlier Open are invalid afterwards.
        m_dialog = std::make_unique<AboutDialog>(nullptr, 0, wxT("ignored"), wxDefaultPosition, wxDefaultSize,
                                                 wxT("frame"));
        m_dialog->Show();
        lmtest::Settle();
        return m_dialog.get();
    }

    std::string Resource(const std::string& name) const { return m_dir.File("resources/" + name); }

    static void KeyUp(wxWindow* window, int modifiers)
    {
        // Only Control and Shift are taken from the modifiers; any other flag is ignored.
        wxKeyEvent key(wxEVT_KEY_UP);
        key.m_keyCode = 'C';
        key.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
        key.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
        key.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(key);
    }

    static void Mouse(wxWindow* window, wxEventType type)
    {
        wxMouseEvent event(type);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }

    lmtest::TempDir m_dir;
    lmtest::BrandOverride brand;
    std::vector<std::vector<wxString>> launched;
    std::unique_ptr<AboutDialog> m_dialog;
};

TEST_F(AboutDialogTest, ShowsNameVersionAndDescriptionAndCopiesThem)
{
    AboutDialog* dialog = Open();
    const wxString name = wxTheApp->GetAppDisplayName();
    const wxString version =
        name + wxT("\nVersion ") + lmx::GetProgramVersion() + wxT(" (Build ") + lmx::GetBuildNumber() + wxT(")");
    EXPECT_EQ(dialog->GetTitle(), wxT("About ") + name);
    EXPECT_TRUE(dialog->GetCopyText().StartsWith(version + wxT("\n\nThis is the PC user interface for ")));
    // The resources folder is empty in this test, so neither logo can be found and both getters
    // return null.
    EXPECT_EQ(dialog->GetProductLogo(), nullptr);
    EXPECT_EQ(dialog->GetMakerLogo(), nullptr);
    // The one button is OK.
    ASSERT_NE(dialog->FindWindow(wxID_OK), nullptr);
    EXPECT_EQ(dialog->FindWindow(wxID_OK)->GetLabel(), wxT("&Ok"));
    EXPECT_EQ(dialog->FindWindow(wxID_CANCEL), nullptr);

    // Ctrl+Shift+C copies nothing; Ctrl+C copies, wherever the focus is.
    PutOnClipboard(wxT("before"));
    // The text put on the clipboard beforehand tells an ignored key from one that copied.
    KeyUp(dialog, wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(ClipboardText(), wxT("before"));
    // wx does not pass key-up events on to the parent window. Sending this one to the button shows
    // that the box also catches keys pressed in its children.
    KeyUp(dialog->FindWindow(wxID_OK), wxMOD_CONTROL);
    EXPECT_EQ(ClipboardText(), dialog->GetCopyText());
}

TEST_F(AboutDialogTest, TheProductLogoFallsBackToJpegAndLinksOnlyToWebAddresses)
{
    WriteImage(Resource("logo.jpg"), wxBITMAP_TYPE_JPEG);
    WriteImage(Resource("tarnweller.png"), wxBITMAP_TYPE_PNG);
    // With no logo.png in the folder the JPEG is taken. Once a PNG is written at the end of the
    // test it wins, although the JPEG is still there.
    EXPECT_TRUE(AboutDialog::FindProductLogoFile().EndsWith(wxT("logo.jpg")));

    struct Row {
        const wchar_t* url;
        bool opens;
    };
    // The three rows separate showing an address from opening it: the file address appears as
    // tooltip but a click starts nothing, and only the https address reaches the launcher.
    for (const Row& row : {Row{L"", false}, Row{L"file:///etc/passwd", false}, Row{L"https://vendor.example", true}}) {
        SCOPED_TRACE(row.url);
        launched.clear();
        // The address is set before the box is opened, so the new box finds it from its
        // construction on.
        brand.Set(brand::kVendorUrl, row.url);
        AboutDialog* dialog = Open();
        wxGenericStaticBitmap* logo = dialog->GetProductLogo();
        ASSERT_NE(logo, nullptr);
        Mouse(logo, wxEVT_ENTER_WINDOW);
        // The tooltip exists only while the mouse is over the logo: entering sets it and leaving
        // clears it again.
        EXPECT_EQ(logo->GetToolTipText(), wxString(row.url).empty() ? wxString() : wxString(row.url));
        Mouse(logo, wxEVT_LEFT_UP);
        Mouse(logo, wxEVT_LEAVE_WINDOW);
        EXPECT_EQ(logo->GetToolTipText(), wxString());
        EXPECT_EQ(launched.size(), row.opens ? 1u : 0u);
        if (row.opens) {
            EXPECT_EQ(launched[0], (std::vector<wxString>{wxT("xdg-open"), wxString(row.url)}));
        }
    }
    // The maker's logo links to the maker.
    launched.clear();
    // The box of the last row is still open. Its click had been recorded, hence the clearing
    // above, so that exactly one launch can be expected here.
    ASSERT_NE(m_dialog->GetMakerLogo(), nullptr);
    Mouse(m_dialog->GetMakerLogo(), wxEVT_LEFT_UP);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0][1], AboutDialog::kMakerAddress);
    lmtest::SaveScreenshot(m_dialog.get(), wxT("aboutdialog"));

    WriteImage(Resource("logo.png"), wxBITMAP_TYPE_PNG);
    EXPECT_TRUE(AboutDialog::FindProductLogoFile().EndsWith(wxT("logo.png")));
}

// Shown as the Help menu shows it, the box ends with its OK button, with Esc
// and with the close box, each as OK: the box asks nothing.
TEST_F(AboutDialogTest, OkEscAndTheCloseBoxEndTheBox)
{
    struct Case {
        const char* what;
        std::function<void(wxDialog*)> end;
        int result;
    };
    const Case cases[] = {
        {"OK", [](wxDialog* dialog) { lmtest::PressButton(dialog, wxID_OK); }, wxID_OK},
        {"Esc",
         [](wxDialog* dialog) {
             // The box has no Cancel button, so Esc has to end it with the result of OK.
             wxKeyEvent escape(wxEVT_CHAR_HOOK);
             escape.m_keyCode = WXK_ESCAPE;
             escape.SetEventObject(dialog);
             dialog->GetEventHandler()->ProcessEvent(escape);
         },
         wxID_OK},
        {"close box", [](wxDialog* dialog) { dialog->Close(); }, wxID_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The driver must exist before ShowModal, which returns only once the box has been ended
        // by the step given here.
        lmtest::ModalDriver driver({c.end});
        AboutDialog dialog(nullptr, 0, wxString(), wxDefaultPosition, wxDefaultSize, wxT("frame"));
        EXPECT_EQ(dialog.ShowModal(), c.result);
        // Exactly one window may have opened, so closing the box raises no question of its own.
        EXPECT_EQ(driver.Opened(), std::vector<wxString>{wxT("AboutDialog")});
    }
}

} // namespace
