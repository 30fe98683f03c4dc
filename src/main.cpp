// The program's entry: the toolkit creates the application object and runs it.
#include "src/shell/dravonpc.h"

wxIMPLEMENT_APP(DRAVONpc);
