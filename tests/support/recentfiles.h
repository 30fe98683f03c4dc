// The document manager stores its recent files when it goes: a test that
// opened files through it forgets them, so that they never reach later tests.
#pragma once

#include "common.wx/lmxdocview.h"

#include <wx/filehistory.h>

namespace lmtest {

inline void ForgetRecentFiles(lmx::DocManager& manager)
{
    if (wxFileHistory* history = manager.GetFileHistory())
        while (history->GetCount() > 0)
            history->RemoveFileFromHistory(0);
}

} // namespace lmtest
