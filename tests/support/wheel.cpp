/*
 * Sends wheel steps to the X server as button presses over a connection of its own, separate from
 * the toolkit's. The functions are looked up by name at run time, and one static object keeps them
 * and the connection for later calls.
 */
#include "tests/support/wheel.h"

#include <dlfcn.h>

#include <cstdlib>

namespace lmtest {

namespace {

// The X libraries are loaded with the toolkit; their headers are not part of the build.
struct XTest {
    using OpenDisplay = void* (*)(const char*);
    using FakeMotion = int (*)(void*, int, int, int, unsigned long);
    using FakeButton = int (*)(void*, unsigned int, int, unsigned long);
    using Flush = int (*)(void*);

    OpenDisplay openDisplay = reinterpret_cast<OpenDisplay>(dlsym(RTLD_DEFAULT, "XOpenDisplay"));
    FakeMotion fakeMotion = reinterpret_cast<FakeMotion>(dlsym(RTLD_DEFAULT, "XTestFakeMotionEvent"));
    FakeButton fakeButton = reinterpret_cast<FakeButton>(dlsym(RTLD_DEFAULT, "XTestFakeButtonEvent"));
    Flush flush = reinterpret_cast<Flush>(dlsym(RTLD_DEFAULT, "XFlush"));
    // Opened just when all four functions were found; otherwise it stays null and TurnWheelAt
    // returns false.
    void* display = openDisplay && fakeMotion && fakeButton && flush ? openDisplay(std::getenv("DISPLAY")) : nullptr;
};

XTest& TheXTest()
{
    static XTest xtest;
    return xtest;
}

constexpr unsigned int kWheelUp = 4;
constexpr unsigned int kWheelDown = 5;

} // namespace

bool TurnWheelAt(const wxPoint& at, int notches)
{
    XTest& x = TheXTest();
    if (!x.display)
        return false;
    // Screen -1 means the one the pointer is on.
    x.fakeMotion(x.display, -1, at.x, at.y, 0);
    const unsigned int button = notches > 0 ? kWheelUp : kWheelDown;
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
        // One step is a press and a release, so -3 notches send three pairs of button 5.
        x.fakeButton(x.display, button, 1, 0);
        x.fakeButton(x.display, button, 0, 0);
    }
    x.flush(x.display);
    return true;
}

} // namespace lmtest
