// An unattended run shows no box: what a box would say goes to the console,
// and a question takes its safe answer (Cancel, No, Abort, Close, then OK)
// and says so on the console.
#pragma once

#include "common.wx/lmxmessagehook.h"

// The button a person who cannot be asked is taken to press.
int GetSafeAnswer(const lmx::MessageBoxRequest& request);

// Writes the box to the console and answers it safely.
int AnswerBoxOnConsole(const lmx::MessageBoxRequest& request);

// Installs AnswerBoxOnConsole for every later box.
void InstallBatchMessageHandler();
