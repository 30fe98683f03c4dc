// The modal loops of the program's dialogs, as far as a dialog's own end needs
// to know them. Every dialog that runs modally runs a loop of its own inside
// the loop of whatever was running when it opened; a
// dialog's end only ends its loop while that loop is the innermost one, so a
// dialog that ends while a box opened above it is still open waits for that
// box, and ends its own loop when it runs again.
#pragma once

#include "src/base/backgroundreport.h"

class wxDialog;

// Whether a dialog runs modally, or one that ended has not yet left its loop:
// what waits for the user's dialogs to be over waits for that too.
bool AnyDialogLoopRuns();

// Ends one dialog's modal loop from inside that loop. Made with the dialog,
// before it is shown, so that every dialog opened above it is known.
class ModalLoopEnd {
public:
    explicit ModalLoopEnd(wxDialog* dialog);

    // Ends the dialog with result: at once when its loop is the innermost
    // one, else as soon as the dialogs opened above it have ended. A dialog
    // that is not modal is hidden with the result as its return code.
    void End(int result);
    // Called on every idle of the dialog: ends a loop that waited.
    void OnIdle();

private:
    void EndNow();

    wxDialog* m_dialog;
    int m_result = 0;
    bool m_waiting = false;
};
