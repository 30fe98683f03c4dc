#include "tests/support/unexpectedmessages.h"

#include "common.wx/lmxmessagehook.h"

#include <wx/debug.h>

#include <gtest/gtest.h>

namespace lmtest {

namespace {
// A failed toolkit assertion would open a modal box and hang the run: fail the test instead.
void FailOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assertion failed in " << function.utf8_str().data() << ": " << condition.utf8_str().data() << " "
        << message.utf8_str().data();
}
} // namespace

void FailOnUnexpectedMessages()
{
    lmx::SetMessageBoxHandler([](const lmx::MessageBoxRequest& request) {
        ADD_FAILURE() << "unexpected message box: " << request.message.utf8_str().data();
        return 0;
    });
    wxSetAssertHandler(FailOnAssert);
}

} // namespace lmtest
