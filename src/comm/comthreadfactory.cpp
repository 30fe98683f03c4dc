/*
 * Lets callers make a communication thread for a port text and queue connects, disconnects and
 * value requests on it without knowing the drive family. The port text picks the family when the
 * thread is made; later the thread's runtime class tells it, so a thread should only be asked to
 * connect to ports of its own family. The functions that take a thread give false for null.
 */
#include "src/comm/comthreadfactory.h"

#include "src/comm/deviceport.h"
#include "src/comm/dravoncommands.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/zspvalueids.h"
#include "src/family2/solmaracommands.h"
#include "src/family2/solmaracomthread.h"

#include <memory>

namespace {

constexpr unsigned kQueueTimeoutMs = 50;

enum class Family { Neither, Dravon, Solmara };

Family FamilyOf(const InverterComThread& thread)
{
    // IsKindOf also accepts classes derived from the named one, so a specialised thread still
    // counts as its family.
    if (thread.IsKindOf(wxCLASSINFO(DravonComThread)))
        return Family::Dravon;
    if (thread.IsKindOf(wxCLASSINFO(SolmaraComThread)))
        return Family::Solmara;
    return Family::Neither;
}

bool Queue(InverterComThread* thread, std::unique_ptr<lmx::ThreadCommandProcessor> command)
{
    // The queue owns the command from here, and deletes one it could not take.
    return thread->AddCommand(command.release(), kQueueTimeoutMs);
}

bool Request(InverterComThread* thread, uint32_t id, int queue)
{
    if (thread == nullptr)
        return false;
    // Both families queue their values under the same keys.
    return thread->RequestValue(ZSP::GetValueRequestKey(id), queue, kQueueTimeoutMs);
}

} // namespace

InverterComThread* CreateComThreadForPort(const std::wstring& portText)
{
    // Only the axleassist keyword leads to the second family, and there the result is null while
    // its library is not loaded. Every other text, even one that names no port, gets a Dravon
    // thread.
    if (DevicePort(wxString(portText)).IsAxleassist())
        return Solmara::Connection::IsLibraryLoaded() ? new SolmaraComThread() : nullptr;
    return CreateDravonComThread();
}

bool SendConnect(InverterComThread* thread, const std::wstring& portText)
{
    if (thread == nullptr)
        return false;
    switch (FamilyOf(*thread)) {
    case Family::Dravon:
        return Queue(thread, std::make_unique<DravonConnectCommand>(portText, nullptr));
    case Family::Solmara:
        return Queue(thread, std::make_unique<SolmaraConnectCommand>(portText));
    case Family::Neither:
        break;
    }
    return false;
}

bool SendDisconnect(InverterComThread* thread)
{
    if (thread == nullptr)
        return false;
    switch (FamilyOf(*thread)) {
    case Family::Dravon:
        return Queue(thread, std::make_unique<DravonDisconnectCommand>());
    case Family::Solmara:
        return Queue(thread, std::make_unique<SolmaraDisconnectCommand>());
    case Family::Neither:
        break;
    }
    return false;
}

bool RequestParameterValue(InverterComThread* thread, uint32_t id)
{
    return Request(thread, id, 0);
}

bool RequestParameterValueHigh(InverterComThread* thread, uint32_t id)
{
    // Same key as the normal request; only the queue differs.
    return Request(thread, id, lmx::DeviceComThread::kHighPriority);
}
