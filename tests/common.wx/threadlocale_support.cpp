/*
 * Switches the calling thread's C locale for a scope through newlocale and uselocale, and adapts
 * expected number texts, written with a point, to the locale under test.
 */
#include "tests/common.wx/threadlocale_support.h"

namespace lmtest {

const NumberLocale CLocale{"C", "."};
const NumberLocale DecimalCommaLocale{"de_DE.UTF-8", ","};

ThreadLocale::ThreadLocale(const char* name)
    : m_locale(newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0))),
      m_previous(static_cast<locale_t>(0))
{
    if (IsOk())
        m_previous = uselocale(m_locale);
}

ThreadLocale::~ThreadLocale()
{
    if (!IsOk())
        return;
    // The thread must leave m_locale before it is freed, since freeing a locale still in use is
    // undefined.
    uselocale(m_previous);
    freelocale(m_locale);
}

std::string WithDecimalPoint(const std::string& text, const NumberLocale& locale)
{
    std::string result;
    for (char ch : text) {
        if (ch == '.')
            result += locale.decimalPoint;
        else
            result += ch;
    }
    return result;
}

} // namespace lmtest
