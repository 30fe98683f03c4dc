#include "core/lmclocale.h"

#include <cwctype>
#include <vector>

namespace lm {

namespace {

int CategoryMask(int category)
{
    switch (category) {
    case LC_ALL: return LC_ALL_MASK;
    case LC_NUMERIC: return LC_NUMERIC_MASK;
    case LC_CTYPE: return LC_CTYPE_MASK;
    case LC_COLLATE: return LC_COLLATE_MASK;
    case LC_TIME: return LC_TIME_MASK;
    case LC_MONETARY: return LC_MONETARY_MASK;
    case LC_MESSAGES: return LC_MESSAGES_MASK;
    default: return 0;
    }
}

// Locales that a scope left in use because it was told not to restore; the
// thread may use them until it ends, so they are freed only then.
struct LocalesKeptForThread {
    std::vector<locale_t> locales;
    ~LocalesKeptForThread()
    {
        uselocale(LC_GLOBAL_LOCALE);
        for (locale_t locale : locales)
            freelocale(locale);
    }
};

thread_local LocalesKeptForThread t_keptLocales;

// A copy of the current locale with the masked categories set to "C"; null on failure.
locale_t NewCLocale(int mask, locale_t current)
{
    // With every category replaced no base is needed (glibc would not free one).
    if (mask == LC_ALL_MASK)
        return newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // The other categories keep what the thread uses now.
    const locale_t base = duplocale(current);
    if (!base)
        return static_cast<locale_t>(nullptr);
    const locale_t result = newlocale(mask, "C", base);
    if (!result)
        freelocale(base);
    return result;
}

} // namespace

ScopedCLocale::ScopedCLocale(int category)
{
    const int mask = CategoryMask(category);
    if (mask == 0)
        return;
    m_saved = uselocale(static_cast<locale_t>(nullptr));
    m_current = NewCLocale(mask, m_saved);
    if (!m_current) {
        m_saved = static_cast<locale_t>(nullptr);
        return;
    }
    uselocale(m_current);
    m_active = true;
}

ScopedCLocale::~ScopedCLocale()
{
    if (!m_current)
        return;
    if (m_active) {
        uselocale(m_saved);
        freelocale(m_current);
    } else {
        t_keptLocales.locales.push_back(m_current);
    }
}

bool ScopedCLocale::SetActive(bool active)
{
    if (!m_saved)
        return false;
    m_active = active;
    return true;
}

const wchar_t* SkipSpace(const wchar_t* text)
{
    if (!text)
        return nullptr;
    while (*text && std::iswspace(static_cast<wint_t>(*text)))
        ++text;
    return text;
}

} // namespace lm
