#include "src/service/selfcommissioning.h"

bool RunSelfCommissioning(InverterDocument* /*document*/, wxWindow* /*parent*/)
{
    return false;
}
