// A scoped switch of one locale category of the calling thread to "C", for
// number texts that must not depend on the user's locale.
#pragma once

#include <clocale>
#include <locale.h>

namespace lm {

// Switches only the calling thread (uselocale), so other threads formatting at
// the same moment keep their locale. Scopes nest in the usual last-in, first-out order.
class ScopedCLocale {
public:
    explicit ScopedCLocale(int category = LC_NUMERIC);
    ~ScopedCLocale();
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

    // Whether the destructor restores the previous locale; false when nothing was saved.
    bool SetActive(bool active);

private:
    locale_t m_saved = static_cast<locale_t>(nullptr);
    locale_t m_current = static_cast<locale_t>(nullptr);
    bool m_active = false;
};

// The first character that is not white space; a missing text stays missing.
const wchar_t* SkipSpace(const wchar_t* text);

} // namespace lm
