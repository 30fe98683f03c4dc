// How long the toolkit counts two presses as one double click, set for the
// life of the object. A test whose two presses must fall within one double
// click, with a window rebuilt between them, then does not depend on how fast
// a loaded machine gets from the first press to the second.
#pragma once

#include <wx/settings.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <dlfcn.h>

namespace lmtest {

class DoubleClickTime {
public:
    explicit DoubleClickTime(int ms) : m_before(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC)) { Set(ms); }
    ~DoubleClickTime() { Set(m_before); }
    DoubleClickTime(const DoubleClickTime&) = delete;
    DoubleClickTime& operator=(const DoubleClickTime&) = delete;

    // Waits, dispatching nothing, until a press made now can no longer be the
    // second of a double click whose first press came at `sinceMs` (wxGetLocalTimeMillis).
    static void OutlastFrom(wxLongLong sinceMs)
    {
        const long span = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
        const wxLongLong left = sinceMs + span + 50 - wxGetLocalTimeMillis();
        if (left > 0)
            wxMilliSleep(static_cast<unsigned long>(left.GetValue()));
    }

private:
    // The toolkit's settings object, reached by name: the tests are not built
    // against the toolkit's own headers.
    static void Set(int ms)
    {
        using SettingsFn = void* (*)();
        using SetFn = void (*)(void*, const char*, ...);
        auto settings = reinterpret_cast<SettingsFn>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
        auto set = reinterpret_cast<SetFn>(dlsym(RTLD_DEFAULT, "g_object_set"));
        if (settings != nullptr && set != nullptr && ms > 0)
            set(settings(), "gtk-double-click-time", ms, static_cast<const char*>(nullptr));
    }

    int m_before;
};

} // namespace lmtest
