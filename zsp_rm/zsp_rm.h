// The device protocol library's exported C interface.
#pragma once

#if defined(ZSP_RM_BUILDING)
#define ZSP_RM_API extern "C" __attribute__((visibility("default")))
#else
#define ZSP_RM_API extern "C"
#endif
