// The toolkit tests' screenshot helper, built into this folder's test programs
// too, so that the application's windows are kept as PNGs under the build tree.
#include "tests/common.wx/screenshot_support.cpp"
