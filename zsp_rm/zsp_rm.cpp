#include "zsp_rm/zsp_rm.h"
