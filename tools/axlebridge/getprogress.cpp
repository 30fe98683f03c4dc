// GetProgress lives in a file of its own: the incomplete build of the library
// leaves it out, so the program can be tested against a library that lacks one
// of its functions.
#include "src/family2/axlebridgeapi.h"

#include "tools/axlebridge/simbus.h"

extern "C" int32_t GetProgress(void)
{
    axlebridge::Bus& bus = axlebridge::Bus::Instance();
    if (const auto forced = bus.Enter(axlebridge::Function::GetProgress, std::string()))
        return *forced;
    return bus.Progress();
}
