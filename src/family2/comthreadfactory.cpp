/*
 * Routes work to one of two drive families without the caller naming one. The port text decides
 * only which kind of thread is created. From then on the class of the thread itself picks the
 * connect, disconnect or value request, so no family is stored beside the pointer and the two
 * cannot disagree. The send functions only queue: true means the command was queued, not that the
 * drive answered.
 */
#include "src/family2/comthreadfactory.h"

#include "src/comm/deviceport.h"
#include "src/comm/dravoncommands.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/zspvalueids.h"
#include "src/family2/solmaracommands.h"
#include "src/family2/solmaracomthread.h"

#include <memory>

namespace {

enum class Family { Neither, Dravon, Solmara };

// IsKindOf also accepts classes derived from the two, so a subclass of either thread keeps its
// family.
Family FamilyOf(const InverterComThread& thread)
{
    if (thread.IsKindOf(wxCLASSINFO(DravonComThread)))
        return Family::Dravon;
    if (thread.IsKindOf(wxCLASSINFO(SolmaraComThread)))
        return Family::Solmara;
    return Family::Neither;
}

} // namespace

InverterComThread* CreateComThreadForPort(const std::wstring& portText)
{
    if (DevicePort(wxString(portText)).IsAxleassist())
        return CreateSolmaraComThreadIfAvailable();
    return CreateDravonComThread();
}

bool SendConnect(InverterComThread* thread, const std::wstring& portText)
{
    // This check has to come before FamilyOf, which takes a reference.
    if (thread == nullptr)
        return false;
    switch (FamilyOf(*thread)) {
    case Family::Dravon:
        return QueueCommand(thread, std::make_unique<DravonConnectCommand>(portText, nullptr));
    case Family::Solmara:
        return QueueCommand(thread, std::make_unique<SolmaraConnectCommand>(portText));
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
        return QueueCommand(thread, std::make_unique<DravonDisconnectCommand>());
    case Family::Solmara:
        return QueueCommand(thread, std::make_unique<SolmaraDisconnectCommand>());
    case Family::Neither:
        break;
    }
    return false;
}

bool RequestParameterValue(InverterComThread* thread, uint32_t id)
{
    // Each family reads a value under its own request key.
    if (thread != nullptr && FamilyOf(*thread) == Family::Solmara)
        return SolmaraRequestParameterValue(thread, id);
    // Threads of neither family and null come here too, with the id passed on unmapped.
    return QueueValueRequest(thread, id, 0);
}

bool RequestParameterValueHigh(InverterComThread* thread, uint32_t id)
{
    if (thread != nullptr && FamilyOf(*thread) == Family::Solmara)
        return SolmaraRequestParameterValueHigh(thread, id);
    return QueueValueRequest(thread, id, lmx::DeviceComThread::kHighPriority);
}
