// A data folder of its own for cockpit screen tests: screens and pictures
// that a test writes into its "schematics" folder, and a frame to show them in.
#pragma once

#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"

#include "common.wx/lmxrestext.h"

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <gtest/gtest.h>

#include <string>

namespace lmtest {

class SchematicFolderTest : public testing::Test {
protected:
    SchematicFolderTest()
    {
        lmx::SetProgramDataDir(wxString(data.Path()));
        wxFileName::Mkdir(Screens());
        frame = new wxFrame(nullptr, wxID_ANY, wxT("screens"), wxPoint(20, 20), wxDefaultSize);
        frame->SetClientSize(800, 600);
        frame->Show();
        Settle();
    }
    ~SchematicFolderTest() override
    {
        frame->Destroy();
        Settle();
        lmx::SetProgramDataDir(wxString());
    }

    wxString Screens() const { return wxString(data.Path()) + wxT("/schematics"); }
    wxString ScreenPath(const wxString& name) const { return Screens() + wxT("/") + name; }

    void WriteScreen(const wxString& name, const std::string& text) const
    {
        ASSERT_TRUE(WriteFileBytes(std::string(ScreenPath(name).utf8_str()), text));
    }
    // A picture of stripes in two colours, so that scaling shows.
    void WritePicture(const wxString& name, int width, int height, wxBitmapType type = wxBITMAP_TYPE_PNG) const
    {
        wxImage image(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool band = (x / 50 + y / 50) % 2 == 0;
                image.SetRGB(x, y, band ? 200 : 150, band ? 220 : 180, band ? 240 : 210);
            }
        }
        ASSERT_TRUE(image.SaveFile(ScreenPath(name), type));
    }

    // The mouse events of a click on the window: over it, pressed, released.
    static void Click(wxWindow* window)
    {
        for (const wxEventType type : {wxEVT_ENTER_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.SetPosition(wxPoint(window->GetSize().x / 2, window->GetSize().y / 2));
            event.SetEventObject(window);
            window->ProcessWindowEvent(event);
        }
        Settle();
    }

    TempDir data;
    MessageRecorder messages;
    wxFrame* frame = nullptr;
};

} // namespace lmtest
