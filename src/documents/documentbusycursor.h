// The busy cursor of long document work; only a windowed program shows one.
#pragma once

#include <wx/app.h>
#include <wx/utils.h>

#include <optional>

class DocumentBusyCursor {
public:
    DocumentBusyCursor()
    {
        if (wxAppConsole* app = wxAppConsole::GetInstance(); app != nullptr && app->IsGUI())
            m_cursor.emplace();
    }

private:
    std::optional<wxBusyCursor> m_cursor;
};
