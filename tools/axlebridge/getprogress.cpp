// GetProgress lives in a file of its own: the incomplete build of the library
// leaves it out, so the program can be tested against a library that lacks one
// of its functions.
#include "src/family2/axlebridgeapi.h"

#include "tools/axlebridge/callargs.h"
#include "tools/axlebridge/simbus.h"

extern "C" int32_t GetProgress(void)
{
    return axlebridge::Call(axlebridge::Function::GetProgress, axlebridge::CallArgs(),
                            [](axlebridge::Bus& bus) { return bus.Progress(); });
}
