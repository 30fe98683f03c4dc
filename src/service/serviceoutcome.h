// The one message a service step ends with when it failed or was broken off:
// what went wrong, then what the drive is in now, so the user knows whether
// the drive can be used as it is.
#pragma once

#include <wx/string.h>

inline wxString ServiceOutcomeMessage(const wxString& failure, const wxString& driveState)
{
    if (driveState.empty())
        return failure;
    if (failure.empty())
        return driveState;
    return failure + wxT("\n") + driveState;
}
