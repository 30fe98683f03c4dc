// A test that shows a message box without recording it fails: no box ever
// waits for a person, and no message goes unnoticed. A failed toolkit
// assertion fails the test too.
#pragma once

namespace lmtest {
void FailOnUnexpectedMessages();
}
