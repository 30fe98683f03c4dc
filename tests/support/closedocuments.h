// The end of a test that opened documents through a manager: every document
// closes without a question, every document frame goes, and the events of
// their going are delivered, so nothing reaches the next test.
#pragma once

#include "tests/support/eventpump.h"

#include "common.wx/lmxdocview.h"

#include <vector>

namespace lmtest {

inline void CloseAllDocuments(lmx::DocManager& manager)
{
    manager.CloseDocuments(true);
    for (lmx::DocFrame* frame : std::vector<lmx::DocFrame*>(lmx::DocFrame::GetFrames()))
        frame->Destroy();
    Settle();
}

// The same, with every document's changes dropped first: none asks whether
// to save them.
inline void DiscardAndCloseAllDocuments(lmx::DocManager& manager)
{
    for (wxDocument* doc : manager.GetDocumentsVector())
        doc->Modify(false);
    CloseAllDocuments(manager);
}

} // namespace lmtest
