// A second-family drive reached through the outside drive-support library.
// That library is not available on this machine, so no connection ever opens:
// every attempt answers that no library copy can be loaded, and no port or bus
// address is ever in use.
#pragma once

#include "src/comm/commresults.h"
#include "src/comm/connection.h"

#include <wx/string.h>

#include <vector>

namespace Solmara {

class Connection : public ::Connection {
public:
    // No copy of the drive-support library could be loaded.
    static constexpr int kResultNoLibrary = CommResult::kNoDriveSupportLibrary;

    int Open() override;
    int Connect() override;
    int Close() override;
    int GetProgress() override { return 0; }

    // Whether a further second-family port can be opened.
    static bool IsLibraryLoaded();
    // The port names of all open second-family connections, each once.
    static std::vector<wxString> GetPortsInUse();
    // The bus addresses of the open second-family connections on that port.
    static std::vector<unsigned> GetAddressesInUse(const wxString& port);
};

} // namespace Solmara
