#include "tests/support/unexpectedmessages.h"

#include "common.wx/lmxmessagehook.h"

#include <gtest/gtest.h>

namespace lmtest {

void FailOnUnexpectedMessages()
{
    lmx::SetMessageBoxHandler([](const lmx::MessageBoxRequest& request) {
        ADD_FAILURE() << "unexpected message box: " << request.message.utf8_str().data();
        return 0;
    });
}

} // namespace lmtest
