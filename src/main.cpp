// The program's entry. Until the application object stands, it prints its version.
#include "lmbuildinfo.h"

#include <cstdio>

int main()
{
    std::printf("dravonpc %s (build %d)\n", LM_VERSION_STRING, LM_BUILD_NUMBER);
    return 0;
}
