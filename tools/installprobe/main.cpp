// Stands in for the program after an install: finds the protocol library the
// way the program does (from its own path), starts a communication thread,
// connects it to the built-in simulator and reads one value. Prints the
// library it found; exits 0 when all of that worked.
#include "src/comm/dravoncomthread.h"
#include "src/comm/zsprm.h"

#include <wx/init.h>
#include <wx/stdpaths.h>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk())
        return 2;
    const wxFileName library = ZSP::ZSP_RM::FindLibraryFile(wxStandardPaths::Get().GetExecutablePath());
    std::printf("library: %s\n", static_cast<const char*>(library.GetFullPath().utf8_str()));

    std::unique_ptr<DravonComThread> thread(CreateDravonComThread());
    if (!thread) {
        std::printf("no copy of the protocol library could be loaded\n");
        return 1;
    }
    const int connected = thread->OpenConnection(wxT("simulator.zsp:"));
    ZSP::TransferBuffer value;
    const int read = connected == 0 ? thread->GetConnection().ReadTable(73, value) : connected;
    std::printf("connect: %d, read: %d\n", connected, read);
    return connected == 0 && read == 0 ? 0 : 1;
}
